import QtQuick
import QtTest
import Launcher

Item {
    id: scene
    width: 800
    height: 600

    // Whatever the page under the dialog does with keys, clicks and the wheel.
    property int escapesBelow: 0

    Keys.onEscapePressed: scene.escapesBelow += 1

    Flickable {
        id: list
        anchors.fill: parent
        contentHeight: 3000

        MouseArea {
            id: under
            width: parent.width
            height: 3000
        }
    }

    LButton {
        id: opener
        x: 10
        y: 10
        text: "Restore"
    }

    Item {
        id: overlay
        anchors.fill: parent
        z: 50
    }

    // A control of the window that comes after the dialog layer in the focus chain, as the
    // toasts do.
    LButton {
        id: after
        x: 10
        y: 540
        text: "Later"
    }

    SignalSpy {
        id: clicksBelow
        target: under
        signalName: "clicked"
    }

    Component {
        id: dialogComponent
        ModalDialog {
            parent: overlay
            title: "Restore this backup?"
            text: "The current saves are copied first."
        }
    }

    Component {
        id: withContent
        ModalDialog {
            parent: overlay
            title: "Launcher log"
            Rectangle {
                objectName: "box"
                width: parent.width
                height: 120
            }
        }
    }

    Component {
        id: withOwnText
        ModalDialog {
            parent: overlay
            title: "Log"
            property alias text: box.text
            Text {
                id: box
                objectName: "box"
                width: parent.width
            }
        }
    }

    Component {
        id: withButton
        ModalDialog {
            parent: overlay
            title: "Launcher log"
            rejectText: "Cancel"
            LButton {
                objectName: "contentButton"
                text: "Copy"
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ModalDialog"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            scene.escapesBelow = 0
            clicksBelow.clear()
            list.contentY = 0
        }

        function create(properties, component) {
            const dialog = createTemporaryObject(component || dialogComponent, scene, properties || {})
            verify(dialog)
            return dialog
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, scene, { target: target, signalName: signalName })
        }

        function openFrom(dialog, item) {
            item.forceActiveFocus()
            dialog.open()
        }

        function test_fadeAndScale() {
            Theme.reduced = false
            const dialog = create()
            const card = findChild(dialog, "card")
            verify(!dialog.visible)
            compare(card.scale, 0.96)
            dialog.open()
            verify(dialog.visible)
            verify(dialog.opacity < 1)
            verify(card.scale < 1)
            tryCompare(dialog, "opacity", 1, Harness.timeout)
            tryCompare(card, "scale", 1, Harness.timeout)
            dialog.close()
            verify(dialog.visible, "visible while it fades out")
            tryCompare(dialog, "visible", false, Harness.timeout)
            compare(card.scale, 0.96)
        }

        function test_atOnceWhenReduced() {
            const dialog = create()
            dialog.open()
            compare(dialog.opacity, 1)
            compare(findChild(dialog, "card").scale, 1)
            dialog.close()
            compare(dialog.opacity, 0)
            compare(findChild(dialog, "card").scale, 0.96)
            // Gone once the answer's handlers have run.
            tryVerify(() => !dialog.visible, Harness.timeout)
        }

        function test_escape_data() {
            return [
                { tag: "focus on the dialog", onButton: false, reduced: true },
                { tag: "focus on a button of the dialog", onButton: true, reduced: true },
                { tag: "while it fades in", onButton: false, reduced: false },
            ]
        }

        // Escape rejects exactly once; afterwards it belongs to the page again and the focus is
        // back where it was before the dialog opened.
        function test_escape(data) {
            Theme.reduced = data.reduced
            const dialog = create({ rejectText: "Cancel" })
            const rejected = spy(dialog, "rejected")
            const accepted = spy(dialog, "accepted")
            openFrom(dialog, opener)
            verify(!opener.activeFocus)
            if (data.onButton) {
                findChild(dialog, "acceptButton").forceActiveFocus()
                verify(findChild(dialog, "acceptButton").activeFocus)
            }
            keyClick(Qt.Key_Escape)
            compare(rejected.count, 1)
            compare(accepted.count, 0)
            verify(!dialog.opened)
            tryVerify(() => opener.activeFocus, Harness.timeout)
            keyClick(Qt.Key_Escape)
            compare(rejected.count, 1)
        }

        function test_tabStaysInside_data() {
            const both = { rejectText: "Cancel" }
            const busy = { rejectText: "Cancel" }
            return [
                { tag: "Tab from the dialog", properties: both, from: "", key: Qt.Key_Tab, to: "rejectButton" },
                { tag: "Shift+Tab from the dialog", properties: both, from: "", key: Qt.Key_Backtab, to: "acceptButton" },
                { tag: "Tab from reject", properties: both, from: "rejectButton", key: Qt.Key_Tab, to: "acceptButton" },
                { tag: "Tab from accept", properties: both, from: "acceptButton", key: Qt.Key_Tab, to: "rejectButton" },
                { tag: "Shift+Tab from reject", properties: both, from: "rejectButton", key: Qt.Key_Backtab, to: "acceptButton" },
                { tag: "Shift+Tab from accept", properties: both, from: "acceptButton", key: Qt.Key_Backtab, to: "rejectButton" },
                { tag: "Tab from the only button", properties: {}, from: "acceptButton", key: Qt.Key_Tab, to: "acceptButton" },
                { tag: "Shift+Tab from the only button", properties: {}, from: "acceptButton", key: Qt.Key_Backtab, to: "acceptButton" },
                { tag: "Tab past a disabled accept", properties: busy, acceptDisabled: true, from: "rejectButton", key: Qt.Key_Tab, to: "rejectButton" },
                { tag: "nothing to reach", properties: {}, acceptDisabled: true, from: "", key: Qt.Key_Tab, to: "" },
                { tag: "Tab from content", content: true, from: "contentButton", key: Qt.Key_Tab, to: "rejectButton" },
                { tag: "Shift+Tab from content", content: true, from: "contentButton", key: Qt.Key_Backtab, to: "acceptButton" },
                { tag: "Tab from accept to content", content: true, from: "acceptButton", key: Qt.Key_Tab, to: "contentButton" },
                { tag: "Shift+Tab from reject to content", content: true, from: "rejectButton", key: Qt.Key_Backtab, to: "contentButton" },
            ]
        }

        // The keyboard goes round the dialog's own controls and never reaches the page under it,
        // so Space cannot act there; closing still gives the focus back.
        function test_tabStaysInside(data) {
            const dialog = data.content ? create({}, withButton) : create(data.properties)
            if (data.acceptDisabled)
                findChild(dialog, "acceptButton").enabled = false
            const pageClicks = [spy(opener, "clicked"), spy(after, "clicked")]
            openFrom(dialog, opener)
            if (data.from)
                findChild(dialog, data.from).forceActiveFocus()
            keyClick(data.key, data.key === Qt.Key_Backtab ? Qt.ShiftModifier : Qt.NoModifier)
            const to = data.to ? findChild(dialog, data.to) : dialog
            verify(to.activeFocus, "focus on " + (data.to || "the dialog"))
            if (data.to && data.to !== data.from)
                verify(to.visualFocus, "the focus ring shows")
            keyClick(Qt.Key_Space)
            compare(pageClicks[0].count + pageClicks[1].count, 0)
            if (dialog.opened)
                keyClick(Qt.Key_Escape)
            verify(!dialog.opened)
            tryVerify(() => opener.activeFocus, Harness.timeout)
        }

        // Return and Enter press the dialog's button that has the focus, and nothing while the
        // dialog itself has it; the page's button that gets the focus back is not pressed too.
        function test_enterPressesTheFocusedButton_data() {
            return [
                { tag: "Return on the dialog", from: "", key: Qt.Key_Return, signal: "" },
                { tag: "Enter on the dialog", from: "", key: Qt.Key_Enter, signal: "" },
                { tag: "Return on accept", from: "acceptButton", key: Qt.Key_Return, signal: "accepted" },
                { tag: "Enter on accept", from: "acceptButton", key: Qt.Key_Enter, signal: "accepted" },
                { tag: "Return on reject", from: "rejectButton", key: Qt.Key_Return, signal: "rejected" },
            ]
        }
        function test_enterPressesTheFocusedButton(data) {
            const dialog = create({ rejectText: "Cancel" })
            const accepted = spy(dialog, "accepted")
            const rejected = spy(dialog, "rejected")
            const pageClicks = spy(opener, "clicked")
            openFrom(dialog, opener)
            if (data.from)
                findChild(dialog, data.from).forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key, data.key === Qt.Key_Enter ? Qt.KeypadModifier : Qt.NoModifier)
            compare(accepted.count, data.signal === "accepted" ? 1 : 0)
            compare(rejected.count, data.signal === "rejected" ? 1 : 0)
            compare(dialog.opened, data.signal === "")
            compare(pageClicks.count, 0)
            if (dialog.opened) {
                keyClick(Qt.Key_Escape)
                compare(rejected.count, 1, "Escape still rejects")
            }
            tryVerify(() => opener.activeFocus, Harness.timeout)
            compare(pageClicks.count, 0)
        }

        // An answer is given once. From it until the dialog has faded out and the answer's
        // handlers have run, the keys go nowhere: not to the dialog's buttons, which are no stops
        // any more, nor to the control under it that opened it, nor to the page. Then the focus
        // is back on that control and the keys belong to the page again.
        function test_keysWhileItClosesGoNowhere_data() {
            return [
                { tag: "Return, fading out", reduced: false, key: Qt.Key_Return },
                { tag: "Space, fading out", reduced: false, key: Qt.Key_Space },
                { tag: "Escape, fading out", reduced: false, key: Qt.Key_Escape },
            ]
        }
        function test_keysWhileItClosesGoNowhere(data) {
            Theme.reduced = data.reduced
            const dialog = create({ rejectText: "Cancel" })
            const accepted = spy(dialog, "accepted")
            const rejected = spy(dialog, "rejected")
            const pageClicks = [spy(opener, "clicked"), spy(after, "clicked")]
            openFrom(dialog, opener)
            tryCompare(dialog, "opacity", 1, Harness.timeout)
            // The fade out lasts until the test ends it, however long the keys take on a busy
            // machine.
            const fade = findChild(dialog, "fade")
            fade.duration = 3600 * 1000
            findChild(dialog, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            const answered = data.key === Qt.Key_Escape ? rejected : accepted
            compare(answered.count, 1)
            verify(!dialog.opened)
            for (const key of [Qt.Key_Return, Qt.Key_Space, Qt.Key_Escape, Qt.Key_Tab, Qt.Key_Backtab])
                keyClick(key)
            mouseClick(findChild(dialog, "acceptButton"))
            verify(dialog.visible && fade.running, "still fading out")
            compare(accepted.count + rejected.count, 1, "one answer")
            compare(pageClicks[0].count + pageClicks[1].count, 0, "nothing under the dialog pressed")
            compare(scene.escapesBelow, 0)
            verify(!dialog.opened)
            verify(dialog.holdsFocus(), "Tab found no stop: the keys stay with the dialog while it closes")

            fade.complete()
            tryVerify(() => opener.activeFocus, Harness.timeout, "the focus back where it was")
            verify(!dialog.visible)
            keyClick(Qt.Key_Escape)
            compare(scene.escapesBelow, 1, "Escape belongs to the page again")
            compare(answered.count, 1)
        }

        // A dialog opened from another's answer stands in for it: when it closes, the focus goes
        // back to the control that opened the first, not to the first dialog's button, gone by
        // then, nor to the top of the window.
        function test_aChainGoesBackToTheFirstOpener_data() {
            return [
                { tag: "fading out", reduced: false },
                { tag: "reduced effects", reduced: true },
            ]
        }
        function test_aChainGoesBackToTheFirstOpener(data) {
            Theme.reduced = data.reduced
            const first = create({ rejectText: "Close" })
            const second = create()
            first.accepted.connect(() => second.open())
            openFrom(first, opener)
            findChild(first, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(second.opened)
            verify(second.holdsFocus())
            tryVerify(() => !first.visible, Harness.timeout)
            verify(second.holdsFocus(), "the first, gone, left the keyboard to the second")
            keyClick(Qt.Key_Escape)
            tryVerify(() => opener.activeFocus, Harness.timeout, "the control that opened the first")
        }

        function test_buttonsCloseThenSignal_data() {
            return [
                { tag: "accept", button: "acceptButton", signal: "accepted" },
                { tag: "reject", button: "rejectButton", signal: "rejected" },
                { tag: "alternative", button: "alternativeButton", signal: "alternativeChosen" },
            ]
        }

        function test_buttonsCloseThenSignal(data) {
            const dialog = create({ rejectText: "Cancel", alternativeText: "Don't save" })
            const signals = ["accepted", "rejected", "alternativeChosen"]
            const spies = signals.map(name => spy(dialog, name))
            let openedInHandler = true
            dialog[data.signal].connect(() => openedInHandler = dialog.opened)
            openFrom(dialog, opener)
            mouseClick(findChild(dialog, data.button))
            compare(spies.map(s => s.count), signals.map(name => name === data.signal ? 1 : 0))
            verify(!openedInHandler, "closed before the signal")
            tryVerify(() => opener.activeFocus, Harness.timeout)
        }

        function test_reopenFromAcceptedHandler() {
            const dialog = create()
            dialog.accepted.connect(() => dialog.open())
            openFrom(dialog, opener)
            mouseClick(findChild(dialog, "acceptButton"))
            verify(dialog.opened)
            verify(dialog.holdsFocus())
            wait(0)
            verify(dialog.holdsFocus(), "the dialog asked again keeps the keyboard")
            keyClick(Qt.Key_Escape)
            verify(!dialog.opened)
            tryVerify(() => opener.activeFocus, Harness.timeout)
        }

        function test_closeWithoutFocusLeavesFocus() {
            const dialog = create()
            dialog.opened = true
            opener.forceActiveFocus()
            dialog.close()
            verify(opener.activeFocus)
        }

        function test_dimTakesClicksHoverAndWheel() {
            const dialog = create()
            const accepted = spy(dialog, "accepted")
            const rejected = spy(dialog, "rejected")
            openFrom(dialog, opener)
            mouseClick(scene, 20, 580)
            compare(clicksBelow.count, 0)
            verify(dialog.opened)
            compare(accepted.count + rejected.count, 0)
            const card = findChild(dialog, "card")
            mouseClick(card, 4, 4)
            verify(dialog.opened)
            compare(clicksBelow.count, 0)

            mouseWheel(scene, 400, 580, 0, -360)
            // A flick that the wheel started moves the list at the next frames' animation steps.
            verify(Harness.waitForFrame(list))
            verify(Harness.waitForFrame(list))
            compare(list.contentY, 0)

            dialog.close()
            tryVerify(() => !dialog.visible, Harness.timeout)
            mouseWheel(scene, 400, 580, 0, -360)
            tryVerify(() => list.contentY > 0, Harness.timeout)
        }

        function test_buttonRow() {
            const single = create()
            single.open()
            const accept = findChild(single, "acceptButton")
            verify(!findChild(single, "rejectButton").visible)
            verify(accept.visible)
            compare(accept.kind, "primary")
            verify(!accept.compact)
            verify(!findChild(single, "alternativeButton"), "no third button unless asked")
            const card = findChild(single, "card")
            tryVerify(() => Math.abs(accept.mapToItem(card, accept.width, 0).x - (card.width - Theme.px(24))) < 1,
                      Harness.timeout, "the accept button at the right end")

            const three = create({ rejectText: "Cancel", alternativeText: "Don't save", acceptText: "Save" })
            three.open()
            const alternative = findChild(three, "alternativeButton")
            compare(alternative.kind, "danger")
            const rejectOfThree = findChild(three, "rejectButton")
            tryVerify(() => Math.abs(alternative.mapToItem(three, 0, 0).x + alternative.width + Theme.px(10)
                                     - rejectOfThree.mapToItem(three, 0, 0).x) < 1,
                      Harness.timeout, "the third answer left of reject")

            const both = create({ rejectText: "Cancel", acceptText: "Clear", acceptKind: "danger" })
            both.open()
            const reject = findChild(both, "rejectButton")
            verify(reject.visible)
            compare(reject.kind, "ghost")
            compare(findChild(both, "acceptButton").kind, "danger")
            tryVerify(() => Math.abs(reject.mapToItem(both, 0, 0).x + reject.width + Theme.px(10)
                                     - findChild(both, "acceptButton").mapToItem(both, 0, 0).x) < 1,
                      Harness.timeout, "reject left of accept")
        }

        function test_acceptText_data() {
            return [
                { tag: "en", language: "en", text: "OK" },
                { tag: "ru", language: "ru", text: "ОК" },
            ]
        }

        function test_acceptText(data) {
            verify(Harness.setLanguage(data.language))
            const dialog = create()
            compare(dialog.acceptText, data.text)
            compare(findChild(dialog, "acceptButton").text, data.text)
        }

        function test_cardSize_data() {
            return [
                { tag: "k 0.85", k: 0.85, width: 476, margins: 20, badge: 31, title: 19 },
                { tag: "k 1", k: 1, width: 560, margins: 24, badge: 36, title: 22 },
                { tag: "k 1.75", k: 1.75, width: 980, margins: 42, badge: 63, title: 39 },
            ]
        }

        function test_cardSize(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const dialog = create()
            dialog.open()
            const card = findChild(dialog, "card")
            compare(card.width, Math.min(data.width, scene.width - 2 * data.margins))
            compare(findChild(dialog, "badge").width, data.badge)
            compare(findChild(dialog, "title").font.pixelSize, data.title)
            compare(findChild(dialog, "badge").mapToItem(card, 0, 0).x, data.margins)
        }

        function test_narrowAndTallWindow() {
            const dialog = create({}, withContent)
            findChild(dialog, "box").height = 2000
            dialog.cardWidth = 1000
            dialog.open()
            const card = findChild(dialog, "card")
            compare(card.width, scene.width - Theme.px(48))
            tryCompare(card, "height", scene.height - Theme.px(48), Harness.timeout)
            compare(card.mapToItem(dialog, 0, 0).x, Theme.px(24))
            compare(card.mapToItem(dialog, 0, 0).y, Theme.px(24))
        }

        // A dialog without text and content has no gaps for them.
        function test_hiddenPartsTakeNoRoom() {
            const plain = create({ text: "", title: "Log" })
            const withText = create({ title: "Log" })
            const withBox = create({}, withContent)
            withBox.title = "Log"
            for (const d of [plain, withText, withBox])
                d.open()
            const card = d => findChild(d, "card")
            verify(!findChild(plain, "text").visible)
            verify(!findChild(plain, "contentArea").visible)
            verify(findChild(withBox, "contentArea").visible)
            const textLine = findChild(withText, "text")
            tryVerify(() => card(withText).height === card(plain).height + textLine.height + Theme.px(14),
                      Harness.timeout, "a text line and one gap")
            tryVerify(() => card(withBox).height === card(plain).height + 120 + Theme.px(14),
                      Harness.timeout, "the content and one gap")
            compare(findChild(withBox, "box").width, card(withBox).width - 2 * Theme.px(24))
        }

        function test_callerOwnTextStaysInItsBox() {
            const dialog = create({}, withOwnText)
            dialog.text = "line one\nline two"
            dialog.open()
            compare(findChild(dialog, "box").text, "line one\nline two")
            verify(!findChild(dialog, "text").visible)
        }

        function test_dataShownAsPlainText() {
            const dialog = create({ title: "<b>C:\\Games</b>", text: "<i>x</i>" })
            compare(findChild(dialog, "title").textFormat, Text.PlainText)
            compare(findChild(dialog, "text").textFormat, Text.PlainText)
        }
    }
}
