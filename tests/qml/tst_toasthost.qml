import QtQuick
import QtTest
import Launcher
import "wrapping.js" as Wrapping

TestCase {
    id: testCase
    name: "ToastHost"
    when: windowShown
    width: 1280
    height: 760
    visible: true

    Component {
        id: hostComponent
        ToastHost {
            width: testCase.width
            height: testCase.height
        }
    }

    function init() {
        Harness.reset()
    }

    function cards(host) {
        const found = []
        const pending = [host]
        while (pending.length > 0) {
            const item = pending.pop()
            if (item.objectName === "toast")
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                pending.push(item.children[i])
        }
        return found.sort((a, b) => topOf(a) - topOf(b))
    }

    function topOf(card) {
        return card.mapToItem(testCase, 0, 0).y
    }

    function laidOut(host, count) {
        tryVerify(() => {
            const shown = cards(host)
            if (shown.length !== count)
                return false
            for (let i = 1; i < shown.length; ++i) {
                if (topOf(shown[i]) < topOf(shown[i - 1]) + shown[i - 1].height)
                    return false
            }
            return true
        }, Harness.timeout, "laid out")
        return cards(host)
    }

    function labelOf(card) {
        for (let i = 0; i < card.children.length; ++i) {
            if (card.children[i].wrapMode !== undefined)
                return card.children[i]
        }
        return null
    }

    function test_lookByKind_data() {
        return [
            { tag: "error", kind: MessageKind.Error, stored: MessageKind.Error, border: "danger", icon: "error", tone: "danger" },
            { tag: "ok", kind: MessageKind.Ok, stored: MessageKind.Ok, border: "ok60", icon: "check", tone: "ok" },
            { tag: "info", kind: MessageKind.Info, stored: MessageKind.Info, border: "strokeStrong", icon: "info", tone: "info" },
            { tag: "no kind", kind: undefined, stored: MessageKind.Info, border: "strokeStrong", icon: "info", tone: "info" },
        ]
    }
    function test_lookByKind(data) {
        Theme.themeId = "nocturn"
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("notice", data.kind)
        const card = cards(host)[0]
        compare(card.kind, data.stored)
        const border = data.border === "ok60" ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.6) : Theme[data.border]
        verify(Qt.colorEqual(card.border.color, border), "border " + card.border.color)
        compare(card.border.width, 1)
        verify(Qt.colorEqual(card.color, Theme.surfaceSolid))
        const icon = findChild(card, "toastIcon")
        compare(icon.name, data.icon)
        verify(Qt.colorEqual(icon.color, Theme[data.tone]))
    }

    function test_sizeAndPlaceAtScaleOne() {
        const host = createTemporaryObject(hostComponent, testCase)
        App.message("first", MessageKind.Error)
        App.message("second", MessageKind.Ok)
        App.message("third", MessageKind.Info)
        const shown = laidOut(host, 3)
        compare(shown.map(card => card.text), ["first", "second", "third"])
        for (const card of shown) {
            compare(card.width, 460)
            compare(card.radius, 10)
            compare(card.height, labelOf(card).implicitHeight + 24)
            const icon = findChild(card, "toastIcon")
            compare(icon.x, 12)
            compare(icon.width, 18)
            compare(labelOf(card).font.pixelSize, 13)
        }
        // The newest sits at the bottom right, 22 pixels in from both edges, 8 apart.
        const newest = shown[2].mapToItem(host, 0, 0)
        compare(newest.x + shown[2].width, 1280 - 22)
        compare(newest.y + shown[2].height, 760 - 22)
        compare(topOf(shown[2]) - (topOf(shown[1]) + shown[1].height), 8)
        compare(topOf(shown[1]) - (topOf(shown[0]) + shown[0].height), 8)
    }

    // A page's foot controls (the settings page's save bar) lift the stack above them while they
    // show; hidden or gone, they give the corner back.
    function test_standsAboveTheFloorItem() {
        const host = createTemporaryObject(hostComponent, testCase)
        const guard = createTemporaryQmlObject("import QtQuick; import Launcher; Item { x: 100; y: 600; width: 1000; height: 54; "
                                               + "ToastObstacle { floor: true } }", testCase)
        host.show("lifted", MessageKind.Ok)
        const card = laidOut(host, 1)[0]
        const bottom = () => topOf(card) + card.height
        tryCompare(host, "floor", 760 - 600 + 8, Harness.timeout)
        tryVerify(() => bottom() === 600 - 8, Harness.timeout, "8 pixels above the item")
        guard.y = 500
        tryVerify(() => bottom() === 500 - 8, Harness.timeout, "follows the item")
        guard.visible = false
        tryVerify(() => bottom() === 760 - 22, Harness.timeout, "back in the corner")
        guard.visible = true
        tryVerify(() => bottom() === 500 - 8, Harness.timeout)
        guard.destroy()
        tryVerify(() => bottom() === 760 - 22, Harness.timeout, "the item is gone")
    }

    function rectIn(item) {
        const at = item.mapToItem(testCase, 0, 0)
        return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
    }
    function meet(a, b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
    }
    function clearOf(host, item) {
        return cards(host).every(card => !meet(rectIn(card), rectIn(item)))
    }
    function inside(card) {
        const r = rectIn(card)
        return r.left >= 0 && r.top >= 0 && r.right <= testCase.width && r.bottom <= testCase.height
    }

    // Focused by the test alone: no control the cards would keep clear of for itself, only while
    // it holds the focus.
    Component {
        id: focusTarget
        Rectangle {
            width: 300
            height: 40
        }
    }

    // The cards step around the control that holds the keyboard focus wherever it lies under
    // their column, the newest still lowest, and follow it when the focus moves on.
    function test_cardsKeepClearOfTheFocus_data() {
        return [
            { tag: "at the corner", y: 700, h: 40, count: 3, column: "right" },
            { tag: "in the column's middle", y: 560, h: 40, count: 5, column: "right" },
            { tag: "too tall to pass in the column", y: 200, h: 250, count: 10, column: "beside" },
        ]
    }
    function test_cardsKeepClearOfTheFocus(data) {
        const host = createTemporaryObject(hostComponent, testCase)
        const target = createTemporaryObject(focusTarget, testCase, { x: 1280 - 400, y: data.y, height: data.h })
        target.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < data.count; ++i)
            host.show("Backup created: C:\\Games\\Cindral\\userdata\\savedata_backups\\2026121" + i, MessageKind.Ok)
        tryVerify(() => clearOf(host, target), Harness.timeout, "no card over the focused control")
        const shown = cards(host)
        compare(shown.length, data.count)
        verify(shown.every(inside), "every card within the window")
        const x = shown[0].mapToItem(testCase, 0, 0).x
        verify(shown.every(card => card.mapToItem(testCase, 0, 0).x === x), "one column")
        if (data.column === "right")
            compare(x, 1280 - 22 - 460)
        else
            verify(x + 460 <= 1280 - 400 - 8, "beside the control: " + x)
        for (let i = 1; i < shown.length; ++i)
            verify(topOf(shown[i]) >= topOf(shown[i - 1]) + shown[i - 1].height + 8, "in order, 8 apart at least")

        // The focus moves away: the cards come back to the corner.
        testCase.forceActiveFocus()
        tryVerify(() => topOf(cards(host)[data.count - 1]) + cards(host)[data.count - 1].height === 760 - 22,
                  Harness.timeout, "back in the corner")
        // And onto a control that now lies under them: they step aside again.
        target.y = 760 - 22 - 20
        target.height = 30
        target.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => clearOf(host, target), Harness.timeout, "clear of the newly focused control")
    }

    // A focused control that scrolls under the cards without the focus moving is seen too.
    function test_cardsFollowAFocusThatScrolls() {
        const host = createTemporaryObject(hostComponent, testCase)
        const target = createTemporaryObject(focusTarget, testCase, { x: 1280 - 400, y: 100 })
        target.forceActiveFocus(Qt.TabFocusReason)
        host.show("Copied.", MessageKind.Ok)
        const card = laidOut(host, 1)[0]
        compare(topOf(card) + card.height, 760 - 22)
        target.y = 700
        tryVerify(() => clearOf(host, target), Harness.timeout)
    }

    Component {
        id: dialogComponent
        ModalDialog {
            title: "Game log"
            acceptText: "Close"
            rejectText: "Cancel"
            cardWidth: 1240
            Rectangle {
                width: 10
                height: 640
                color: "transparent"
            }
        }
    }

    // An open dialog's buttons stay in view: the cards stand above them, whatever holds the focus
    // in the dialog.
    function test_cardsKeepClearOfAnOpenDialogsButtons() {
        const layer = createTemporaryQmlObject("import QtQuick; Item { anchors.fill: parent }", testCase)
        const dialog = createTemporaryObject(dialogComponent, layer)
        const host = createTemporaryObject(hostComponent, testCase)
        dialog.open()
        verify(dialog.activeFocus, "the dialog itself holds the focus")
        const row = findChild(dialog, "buttonRow")
        verify(rectIn(row).bottom > 760 - 22 - 60, "the buttons lie where the cards would stand")
        host.show("Copied.", MessageKind.Ok)
        host.show("Copied.", MessageKind.Ok)
        tryVerify(() => clearOf(host, row), Harness.timeout, "the buttons are clear")
        findChild(dialog, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
        host.show("Copied.", MessageKind.Ok)
        tryVerify(() => cards(host).length === 3 && clearOf(host, row), Harness.timeout, "clear with the focus on a button")
        verify(cards(host).every(inside))
        dialog.close()
        tryVerify(() => topOf(cards(host)[2]) + cards(host)[2].height === 760 - 22, Harness.timeout,
                  "back in the corner once the dialog is closed")
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // A page as long as a long history, every row built (as a list that keeps all its rows
    // does): a control at its head, then `rows` rows of a text and a button in an area that
    // scrolls below it, down to the window's foot.
    Component {
        id: longPageComponent
        Item {
            id: longPage
            property int rows: 1
            anchors.fill: parent

            Rectangle {
                objectName: "headButton"
                x: 880
                y: 20
                width: 300
                height: 36
                activeFocusOnTab: true
            }
            Flickable {
                objectName: "rowList"
                y: 80
                width: parent.width
                height: parent.height - 80
                clip: true
                contentHeight: rowColumn.height

                Column {
                    id: rowColumn
                    Repeater {
                        model: longPage.rows
                        Item {
                            required property int index
                            objectName: "row" + index
                            width: 1280
                            height: 40
                            Text {
                                x: 20
                                y: 10
                                text: "16.12.2026 20:45 · 20261216_204500_launcher · saves: 3 · 246 KB"
                            }
                            Rectangle {
                                objectName: "rowButton"
                                x: 1000
                                y: 2
                                width: 120
                                height: 36
                                activeFocusOnTab: true
                            }
                        }
                    }
                }
            }
        }
    }

    // What a card's place costs is the same beside 20 rows or 2,000: the host reads the focused
    // control and nothing of the rows, stands over them at the corner, places again when the
    // focus or the cards change and not while the rows scroll or time passes, and follows a
    // focused row that scrolls under the cards.
    function test_placementWorkDoesNotGrowWithTheRows_data() {
        return [
            { tag: "20 rows", rows: 20 },
            { tag: "2,000 rows", rows: 2000 },
        ]
    }
    function test_placementWorkDoesNotGrowWithTheRows(data) {
        const page = createTemporaryObject(longPageComponent, testCase, { rows: data.rows })
        const host = createTemporaryObject(hostComponent, testCase)
        const list = findChild(page, "rowList")
        findChild(page, "headButton").forceActiveFocus(Qt.TabFocusReason)
        const placements = createTemporaryObject(spyComponent, testCase, { target: host, signalName: "placementChanged" })
        host.show("Backup created: C:\\Games\\Cindral\\userdata\\savedata_backups\\20261216_204500", MessageKind.Ok)
        const card = laidOut(host, 1)[0]
        compare(host.obstacles.length, 1, "the focused control alone")
        compare(rectIn(card).right, 1280 - 22, "at the corner, over the rows")
        compare(rectIn(card).bottom, 760 - 22)
        const cameIn = placements.count
        verify(cameIn <= 4, "placed " + cameIn + " times as the card came")

        list.contentY = 400
        verify(Harness.waitForFrame(host))
        compare(placements.count, cameIn, "the rows scrolled: no placement")

        // A second card that is seen soon: the host places for its coming and its leaving only.
        host.show("Copied.", MessageKind.Ok)
        const brief = cards(host).find(c => c.text === "Copied.")
        tryVerify(() => brief.opacity === 1, Harness.timeout, "the second card came in")
        App.dismissMessage(brief.messageId)
        tryVerify(() => cards(host).length === 1, Harness.timeout, "the short card left")
        const whileTwo = placements.count - cameIn
        verify(whileTwo <= 6, "placed " + whileTwo + " times while the second card showed")

        // The focus on a row that then scrolls under the card: it steps aside, and again.
        list.contentY = 0
        const row = findChild(page, "row17")
        findChild(row, "rowButton").forceActiveFocus(Qt.TabFocusReason)
        verify(rectIn(row).top >= 760, "the row starts below the list's view")
        compare(rectIn(card).bottom, 760 - 22, "a row out of view is no obstacle")
        list.contentY = 60
        tryVerify(() => clearOf(host, row), Harness.timeout, "clear of the row scrolled under the card")
        list.contentY = 100
        tryVerify(() => clearOf(host, row), Harness.timeout, "and as it scrolls on")
        verify(cards(host).every(inside))
    }

    Component {
        id: listComponent
        ListView {
            width: 1280
            height: 760
            model: 40
            activeFocusOnTab: true
            delegate: Rectangle {
                required property int index
                objectName: "listRow" + index
                width: 1280
                height: 40
            }
        }
    }

    // In a list the focus is on its current row: the cards keep clear of that row as the keys
    // move it.
    function test_cardsKeepClearOfAFocusedListsRow() {
        const list = createTemporaryObject(listComponent, testCase)
        const host = createTemporaryObject(hostComponent, testCase)
        list.currentIndex = 17
        list.forceActiveFocus(Qt.TabFocusReason)
        host.show("Backup created: C:\\Games\\Cindral\\userdata\\savedata_backups\\20261216_204500", MessageKind.Ok)
        laidOut(host, 1)
        tryVerify(() => clearOf(host, list.currentItem), Harness.timeout, "clear of row 17")
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 18)
        tryVerify(() => clearOf(host, list.currentItem), Harness.timeout, "clear of row 18")
        verify(cards(host).every(inside))
    }

    // Texts across the page, and a notice across its foot that marks itself.
    Component {
        id: noticePageComponent
        Item {
            id: noticePage
            property bool active: true
            anchors.fill: parent

            Repeater {
                model: 45
                Text {
                    required property int index
                    x: 10 + (index % 3) * 420
                    y: 4 + Math.floor(index / 3) * 40
                    width: 410
                    text: "16.12.2026 20:45 · 20261216_204500_launcher · saves: 3 · 246 KB"
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "notice"
                x: 20
                y: 610
                width: 1240
                height: 140
                ToastObstacle {
                    objectName: "noticeMark"
                    active: noticePage.active
                }
            }
        }
    }

    // A notice or strip is never covered, even where every other place covers a text; hidden,
    // let go or gone, it gives the corner back.
    function test_cardsKeepClearOfANotice() {
        const fixture = createTemporaryObject(noticePageComponent, testCase)
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("An interrupted restore of the saves was completed.", MessageKind.Ok)
        host.show("Backup created: C:\\Games\\Vantor\\userdata\\savedata_backups\\20261216_204500", MessageKind.Ok)
        const shown = laidOut(host, 2)
        const notice = findChild(fixture, "notice")
        const newestBottom = () => rectIn(shown[1]).bottom
        tryVerify(() => clearOf(host, notice), Harness.timeout, "the notice is clear")
        verify(shown.every(inside))
        notice.visible = false
        tryVerify(() => newestBottom() === 760 - 22, Harness.timeout, "the hidden notice gives the corner back")
        notice.visible = true
        tryVerify(() => clearOf(host, notice), Harness.timeout)
        fixture.active = false
        tryVerify(() => newestBottom() === 760 - 22, Harness.timeout, "a mark let go gives the corner back")
        fixture.active = true
        tryVerify(() => clearOf(host, notice), Harness.timeout)
        findChild(fixture, "noticeMark").destroy()
        tryVerify(() => newestBottom() === 760 - 22, Harness.timeout, "a mark gone gives the corner back")
    }

    Component {
        id: smallDialogComponent
        ModalDialog {
            title: "It could not be opened"
            acceptText: "Close"
            cardWidth: 400
        }
    }

    // A dialog opened over another leaves the first one's buttons in use: the cards keep clear of
    // the buttons of both, the top one holding the focus.
    function test_cardsKeepClearOfStackedDialogs() {
        const layer = createTemporaryQmlObject("import QtQuick; Item { anchors.fill: parent }", testCase)
        ViewState.overlay = layer
        const under = createTemporaryObject(dialogComponent, layer)
        const over = createTemporaryObject(smallDialogComponent, layer, { z: 101 })
        const host = createTemporaryObject(hostComponent, testCase)
        under.open()
        over.open()
        verify(over.activeFocus, "the top dialog holds the focus")
        const rows = [findChild(under, "buttonRow"), findChild(over, "buttonRow")]
        verify(rectIn(rows[0]).bottom > 760 - 22 - 60, "the lower dialog's buttons lie where the cards would stand")
        host.show("The path is in the clipboard.", MessageKind.Ok)
        laidOut(host, 1)
        tryVerify(() => rows.every(row => clearOf(host, row)), Harness.timeout, "the buttons of both dialogs are clear")
        verify(cards(host).every(inside))
        over.close()
        under.close()
        ViewState.overlay = null
    }

    function findChildren(root, name) {
        const found = []
        const pending = [root]
        while (pending.length > 0) {
            const item = pending.pop()
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                pending.push(item.children[i])
        }
        return found
    }

    function test_narrowHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.width = 400
        host.show("narrow", MessageKind.Ok)
        compare(cards(host)[0].width, 400 - 44)
    }

    function test_clickRemovesOnlyThatCard() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("top", MessageKind.Info)
        host.show("middle", MessageKind.Ok)
        host.show("bottom", MessageKind.Error)
        const [upper, middle, lower] = laidOut(host, 3)
        const upperY = topOf(upper)
        const lowerY = topOf(lower)
        const gap = middle.height + 8
        mouseClick(middle, middle.width / 2, middle.height / 2, Qt.RightButton)
        compare(cards(host).length, 3, "only the left button removes a card")
        mouseClick(middle, middle.width / 2, middle.height / 2)
        const left = laidOut(host, 2)
        compare(left.map(card => card.text), ["top", "bottom"])
        tryVerify(() => topOf(left[0]) === upperY + gap, Harness.timeout, "the top card drops down")
        compare(topOf(left[1]), lowerY, "the bottom card stays")
        // The removal named the clicked row and no other: both cards are the same items.
        verify(left[0] === upper && left[1] === lower)
    }

    // Each card tells the application which message it shows as it is built, once: whether it
    // is drawn (its entry done, nothing above it hidden or faded) and when that counts as seen is
    // the application's one rule, judged frame by frame, so that hiding a card tells nothing. It
    // leaves when the application takes its message out.
    function test_cardsTellTheApplicationWhatTheyShow() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("short", MessageKind.Ok)
        host.show("long", MessageKind.Error)
        const [brief, lasting] = laidOut(host, 2)
        const told = () => App.callsTo("messageInView").map(call => [call.args[0], call.args[1]])
        compare(told().length, 2, "each card told as it was built")
        verify(told().some(([view, id]) => view === brief && id === brief.messageId))
        verify(told().some(([view, id]) => view === lasting && id === lasting.messageId))

        App.dismissMessage(brief.messageId)
        compare(laidOut(host, 1)[0], lasting)
        lasting.visible = false
        lasting.opacity = 0.5
        verify(Harness.waitForFrame(host))
        compare(told().length, 2, "the card leaves what it shows to the rule")
    }

    // A message raised before the host exists (before the window's first frame, during a change
    // of shell) waits among App's messages and shows once the host does.
    function test_showsWhatWaitedBeforeIt() {
        App.message("told early", MessageKind.Ok)
        const host = createTemporaryObject(hostComponent, testCase)
        compare(laidOut(host, 1).map(card => card.text), ["told early"])
    }

    // A click counts at once, whatever the card's time.
    function test_aClickCountsAsSeen() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("stays", MessageKind.Ok)
        host.show("clicked", MessageKind.Info)
        const [stays, clicked] = laidOut(host, 2)
        mouseClick(clicked, clicked.width / 2, clicked.height / 2)
        compare(App.callsTo("dismissMessage").map(call => call.args[0]), [clicked.messageId])
        compare(laidOut(host, 1)[0], stays)
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    // Markup stays text; a sentence wraps at its words, and a long path breaks inside and stays
    // on its card.
    function test_textsArePlainAndWrapAtWords() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("<b>not bold</b><br>one line", MessageKind.Error)
        const markup = laidOut(host, 1)[0]
        const label = labelOf(markup)
        compare(label.text, "<b>not bold</b><br>one line")
        compare(label.lineCount, 1, "markup stays text, on one line")
        verify(!label.font.bold)

        const metrics = createTemporaryObject(metricsComponent, testCase, { font: label.font })
        const advance = text => metrics.advanceWidth(text)
        const words = Wrapping.threeWideWords(advance, label.width)
        const path = Wrapping.overlongWord(advance, label.width)
        host.show(words, MessageKind.Ok)
        host.show(path, MessageKind.Ok)
        const shown = laidOut(host, 3)
        const cardOf = text => shown.find(card => card.text === text)
        Wrapping.checkWords(testCase, labelOf(cardOf(words)))
        Wrapping.checkLongWord(testCase, labelOf(cardOf(path)))
        compare(cardOf(path).height, labelOf(cardOf(path)).implicitHeight + 24)
        verify(cardOf(path).height > markup.height)
    }

    function test_entryFade() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("fading", MessageKind.Ok)
        const card = cards(host)[0]
        verify(card.opacity < 1, "a new card fades in")
        tryCompare(card, "opacity", 1, Harness.timeout)
        Theme.reduced = true
        host.show("at once", MessageKind.Ok)
        compare(cards(host)[1].opacity, 1, "with reduced effects a card shows at once")
    }
}
