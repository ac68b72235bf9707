import QtQuick
import QtTest
import Launcher
import "wrapping.js" as Wrapping

Item {
    id: scene
    width: 1280
    height: 760

    Component {
        id: viewComponent
        NotFoundView {
            anchors.fill: parent
        }
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    SignalSpy {
        id: messageSpy
        signalName: "message"
    }

    TestCase {
        name: "NotFoundView"
        when: windowShown

        readonly property var evidence: [
            { positive: true, text: "Configuration file found: C:\\Games\\CindralPC.toml" },
            { positive: false, text: "Game file eboot.bin is missing in C:\\Games" },
            { positive: false, text: "C:\\Games holds a game with Title ID ZKVA99999 - not supported" },
        ]

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.dropGame("notfound")
            App.searchedFolder = "C:\\Games\\Vantor %1 folder"
        }

        function cleanup() {
            Theme.reduced = false
            messageSpy.clear()
        }

        function create() {
            const view = createTemporaryObject(viewComponent, scene)
            verify(view)
            messageSpy.target = App
            return view
        }

        function evidenceLines(view) {
            const lines = []
            const panel = findChild(view, "detailsPanel")
            const visit = item => {
                if (item.objectName === "evidence")
                    lines.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    visit(item.children[i])
            }
            visit(panel)
            return lines.sort((a, b) => a.y - b.y)
        }

        // Every evidence line with its sign and tone, in the list's order.
        function test_evidenceLines_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ru", lang: "ru" }]
        }

        function test_evidenceLines(data) {
            verify(Harness.setLanguage(data.lang))
            App.detectionEvidence = evidence
            const view = create()
            const lines = evidenceLines(view)
            compare(lines.map(line => line.text), [
                "+ Configuration file found: C:\\Games\\CindralPC.toml",
                "\u2212 Game file eboot.bin is missing in C:\\Games",
                "\u2212 C:\\Games holds a game with Title ID ZKVA99999 - not supported",
            ])
            verify(Qt.colorEqual(lines[0].color, Theme.textDim))
            verify(Qt.colorEqual(lines[1].color, Theme.textFaint))
            verify(lines.every(line => line.textFormat === Text.PlainText))
            verify(!findChild(view, "noEvidence").visible)
            compare(findChild(view, "origin").text,
                    (data.lang === "en" ? "Searched from: " : "Поиск от папки: ") + "C:\\Games\\Vantor %1 folder")
        }

        // With nothing seen, the panel explains what was looked for.
        function test_noEvidence() {
            App.detectionEvidence = []
            const view = create()
            compare(evidenceLines(view).length, 0)
            const explanation = findChild(view, "noEvidence")
            verify(explanation.visible)
            compare(explanation.wrapMode, Text.Wrap)
            verify(explanation.text.startsWith("Neither CindralPC.toml / CindralPC.exe"))
            const panel = findChild(view, "detailsPanel")
            tryVerify(() => panel.height > 0 && panel.height < Theme.px(300), Harness.timeout)
        }

        // The folder and the evidence wrap at words; only a path longer than the line breaks
        // inside.
        function test_wrapAtWords() {
            App.detectionEvidence = [{ positive: true, text: "x" }]
            const view = create()
            const origin = findChild(view, "origin")
            tryVerify(() => origin.width > 0, Harness.timeout)
            const metrics = createTemporaryObject(metricsComponent, scene, { font: evidenceLines(view)[0].font })
            const advance = text => metrics.advanceWidth(text)
            const words = Wrapping.threeWideWords(advance, origin.width)
            const path = Wrapping.overlongWord(advance, origin.width)
            App.detectionEvidence = [{ positive: true, text: words }, { positive: false, text: path }]
            App.searchedFolder = path
            const lines = evidenceLines(view)
            Wrapping.checkWords(this, lines[0])
            Wrapping.checkLongWord(this, lines[1])
            Wrapping.checkLongWord(this, origin)
        }

        // Many lines scroll inside a panel that stops at 300 pixels.
        function test_panelHeight() {
            const many = []
            for (let i = 0; i < 60; ++i)
                many.push({ positive: i % 2 === 0, text: "Line " + i })
            App.detectionEvidence = many
            const view = create()
            const panel = findChild(view, "detailsPanel")
            tryCompare(panel, "height", Theme.px(300), Harness.timeout)
            const flick = findChild(view, "detailsFlick")
            verify(flick.contentHeight > flick.height)
            verify(flick.clip)
            compare(flick.boundsBehavior, Flickable.StopAtBounds)
        }

        // The details hold no control: once they hold more than they show, Shift+Tab from the
        // first button stops at them, and the keys scroll them.
        function test_keysReadTheDetails() {
            App.detectionEvidence = evidence
            const view = create()
            const flick = findChild(view, "detailsFlick")
            const keys = findChild(view, "detailsKeys")
            const search = findChild(view, "searchAgainButton")
            tryVerify(() => flick.height > 0, Harness.timeout)
            search.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(!keys.activeFocus, "details that show whole are no stop")

            const many = []
            for (let i = 0; i < 60; ++i)
                many.push({ positive: i % 2 === 0, text: "Line " + i })
            App.detectionEvidence = many
            tryVerify(() => flick.contentHeight > flick.height, Harness.timeout)
            search.forceActiveFocus(Qt.TabFocusReason)
            // As the window keeps it once the keyboard has moved the focus.
            ViewState.keyboardFocus = true
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(keys.activeFocus)
            verify(findChild(keys, "focusRing").visible)
            keyClick(Qt.Key_PageDown)
            compare(flick.contentY, flick.height - keys.step)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            compare(flick.contentY, flick.contentHeight - flick.height)
            keyClick(Qt.Key_Up)
            compare(flick.contentY, flick.contentHeight - flick.height - keys.step)
            keyClick(Qt.Key_Home, Qt.ControlModifier)
            compare(flick.contentY, 0)
        }

        // "Search again" runs detection again; "Copy the details" copies the report as it is at
        // the click and says so.
        function test_actions() {
            App.detectionReport = "Result: NotFound\nLauncher folder: C:\\Games"
            const view = create()
            const search = findChild(view, "searchAgainButton")
            const copy = findChild(view, "copyButton")
            compare(search.text, "Search again")
            compare(search.kind, "primary")
            compare(search.iconName, "refresh")
            compare(copy.text, "Copy the details")
            compare(copy.iconName, "copy")

            mouseClick(search)
            compare(App.callsTo("redetect").length, 1)
            compare(Diag.callsTo("copyText").length, 0)

            App.detectionReport = "Result: NotFound\nLauncher folder: D:\\Other"
            mouseClick(copy)
            compare(Diag.callsTo("copyText").length, 1)
            compare(Diag.callsTo("copyText")[0].args[0], "Result: NotFound\nLauncher folder: D:\\Other")
            compare(messageSpy.count, 1)
            compare(messageSpy.signalArguments[0][0], "Copied.")
            compare(messageSpy.signalArguments[0][1], MessageKind.Ok)
        }

        function test_russianTexts() {
            verify(Harness.setLanguage("ru"))
            const view = create()
            compare(findChild(view, "searchAgainButton").text, "Искать снова")
            compare(findChild(view, "copyButton").text, "Скопировать подробности")
            mouseClick(findChild(view, "copyButton"))
            compare(messageSpy.signalArguments[0][0], "Скопировано.")
        }
    }
}
