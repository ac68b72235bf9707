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
        AmbiguityView {
            anchors.fill: parent
        }
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    TestCase {
        name: "AmbiguityView"
        when: windowShown

        readonly property var cindral: ({
            id: "cindral", name: "Vantor: Cindral", root: "C:\\Games\\Both", titleId: "ZKVA40021", complete: true,
            evidence: ["+ Configuration file found: C:\\Games\\Both\\CindralPC.toml", "+ Executable found"]
        })
        readonly property var nocturn: ({
            id: "nocturn", name: "Vantor: Nocturn", root: "C:\\Games\\Both", titleId: "ZKVA40021", complete: false,
            evidence: ["+ Configuration file found: C:\\Games\\Both\\NocturnPC.toml",
                       "\u2212 param.sfo holds Title ID ZKVA40021 of another game"]
        })

        function candidate(id) {
            return id === "nocturn" ? nocturn : cindral
        }

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.dropGame("ambiguous")
            App.searchedFolder = "C:\\Games\\Both\\bin"
        }

        function cleanup() {
            Theme.reduced = false
        }

        function create() {
            const view = createTemporaryObject(viewComponent, scene)
            verify(view)
            return view
        }

        function named(item, name) {
            const found = []
            const visit = child => {
                if (child.objectName === name)
                    found.push(child)
                for (let i = 0; i < child.children.length; ++i)
                    visit(child.children[i])
            }
            visit(item)
            return found.sort((a, b) => a.mapToItem(null, 0, 0).x - b.mapToItem(null, 0, 0).x
                                        || a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
        }

        // One card per candidate, sharing the row's width equally.
        function test_oneCardPerCandidate_data() {
            return [
                { tag: "one", candidates: ["cindral"] },
                { tag: "two", candidates: ["cindral", "nocturn"] },
            ]
        }

        function test_oneCardPerCandidate(data) {
            App.detectionCandidates = data.candidates.map(id => candidate(id))
            const view = create()
            const cards = named(view, "candidateCard")
            compare(cards.length, data.candidates.length)
            const row = cards[0].parent
            tryVerify(() => cards[0].width > 0, Harness.timeout)
            const spacing = Theme.px(14) * (cards.length - 1)
            verify(cards.every(card => Math.abs(card.width - (row.width - spacing) / cards.length) <= 1))
            verify(cards.every(card => card.height === Theme.px(320)))
            compare(named(view, "useButton").map(button => button.text),
                    data.candidates.map(id => "Use " + candidate(id).name))
        }

        // "Use ..." chooses that card's game in that card's folder, as the map gave them.
        function test_useChoosesTheCandidate_data() {
            return [{ tag: "first card", index: 0 }, { tag: "second card", index: 1 }]
        }

        function test_useChoosesTheCandidate(data) {
            App.detectionCandidates = [cindral, nocturn]
            const view = create()
            const button = named(view, "useButton")[data.index]
            compare(button.kind, "primary")
            mouseClick(button)
            const calls = App.callsTo("chooseGame")
            compare(calls.length, 1)
            const chosen = [cindral, nocturn][data.index]
            compare(calls[0].args, [chosen.id, chosen.root])
        }

        // Positive lines are dim, every other line amber.
        function test_evidenceTones() {
            App.detectionCandidates = [nocturn]
            const view = create()
            const lines = named(view, "candidateEvidence")
            compare(lines.map(line => line.text), nocturn.evidence)
            verify(Qt.colorEqual(lines[0].color, Theme.textDim))
            verify(Qt.colorEqual(lines[1].color, Theme.warn))
        }

        // The folder and the evidence wrap at words; only a path longer than the line breaks
        // inside.
        function test_wrapAtWords() {
            App.detectionCandidates = [cindral]
            const view = create()
            const root = named(view, "candidateRoot")[0]
            tryVerify(() => root.width > 0, Harness.timeout)
            const metrics = createTemporaryObject(metricsComponent, scene, { font: root.font })
            const advance = text => metrics.advanceWidth(text)
            const words = Wrapping.threeWideWords(advance, root.width)
            const path = Wrapping.overlongWord(advance, root.width)
            App.detectionCandidates = [Object.assign({}, cindral, { root: path, evidence: [words] })]
            Wrapping.checkLongWord(this, named(view, "candidateRoot")[0])
            Wrapping.checkWords(this, named(view, "candidateEvidence")[0])
        }

        // A card's evidence holds no control: Shift+Tab from its button stops at it, and the
        // keys scroll it.
        function test_keysReadTheEvidence() {
            const evidence = []
            for (let i = 0; i < 40; ++i)
                evidence.push("+ Evidence line " + i)
            App.detectionCandidates = [Object.assign({}, cindral, { evidence: evidence })]
            const view = create()
            const flick = named(view, "evidenceFlick")[0]
            const keys = named(view, "evidenceKeys")[0]
            tryVerify(() => flick.contentHeight > flick.height && flick.height > 0, Harness.timeout)
            named(view, "useButton")[0].forceActiveFocus(Qt.TabFocusReason)
            // As the window keeps it once the keyboard has moved the focus.
            ViewState.keyboardFocus = true
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(keys.activeFocus)
            verify(findChild(keys, "focusRing").visible)
            keyClick(Qt.Key_Down)
            compare(flick.contentY, keys.step)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            compare(flick.contentY, flick.contentHeight - flick.height)
            keyClick(Qt.Key_PageUp)
            compare(flick.contentY, flick.contentHeight - flick.height - (flick.height - keys.step))
        }

        // The explanation names the folder the search started from, whatever it holds.
        function test_texts_data() {
            return [
                { tag: "en", lang: "en", title: "Which game is this?", use: "Use Vantor: Cindral",
                  start: "The folder C:\\Games\\%2 has signs" },
                { tag: "ru", lang: "ru", title: "Какая это игра?", use: "Выбрать Vantor: Cindral",
                  start: "В папке C:\\Games\\%2 есть признаки" },
            ]
        }

        function test_texts(data) {
            verify(Harness.setLanguage(data.lang))
            App.searchedFolder = "C:\\Games\\%2"
            App.detectionCandidates = [cindral]
            const view = create()
            verify(findChild(view, "explanation").text.startsWith(data.start))
            compare(named(view, "useButton")[0].text, data.use)
        }
    }
}
