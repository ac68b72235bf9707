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
        }, 1000, "laid out")
        return cards(host)
    }

    function timerOf(card) {
        return findChild(card, "toastTimer")
    }

    // Layout and click checks must not race the cards' own timers on a busy machine.
    function holdTimers(host) {
        for (const card of cards(host))
            timerOf(card).running = false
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
            { tag: "error", kind: "error", stored: "error", border: "danger", icon: "error", tone: "danger", life: 9000 },
            { tag: "ok", kind: "ok", stored: "ok", border: "ok60", icon: "check", tone: "ok", life: 4500 },
            { tag: "info", kind: "info", stored: "info", border: "strokeStrong", icon: "info", tone: "info", life: 4500 },
            { tag: "empty kind", kind: "", stored: "info", border: "strokeStrong", icon: "info", tone: "info", life: 4500 },
            { tag: "no kind", kind: undefined, stored: "info", border: "strokeStrong", icon: "info", tone: "info", life: 4500 },
            { tag: "warn", kind: "warn", stored: "warn", border: "strokeStrong", icon: "info", tone: "info", life: 4500 },
            { tag: "capitalised error", kind: "Error", stored: "Error", border: "strokeStrong", icon: "info", tone: "info", life: 4500 },
        ]
    }
    function test_lookByKind(data) {
        Theme.themeId = "nocturn"
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("notice", data.kind)
        const card = cards(host)[0]
        holdTimers(host)
        compare(card.kind, data.stored)
        const border = data.border === "ok60" ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.6) : Theme[data.border]
        verify(Qt.colorEqual(card.border.color, border), "border " + card.border.color)
        compare(card.border.width, 1)
        verify(Qt.colorEqual(card.color, Theme.surfaceSolid))
        const icon = findChild(card, "toastIcon")
        compare(icon.name, data.icon)
        verify(Qt.colorEqual(icon.color, Theme[data.tone]))
        compare(timerOf(card).interval, data.life)
    }

    function test_sizeAndPlaceAtScaleOne() {
        const host = createTemporaryObject(hostComponent, testCase)
        App.message("first", "error")
        App.message("second", "ok")
        App.message("third", "")
        holdTimers(host)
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
        const guard = createTemporaryQmlObject("import QtQuick; Item { x: 100; y: 600; width: 1000; height: 54 }",
                                               testCase)
        Theme.toastFloor = guard
        host.show("lifted", "ok")
        holdTimers(host)
        const card = laidOut(host, 1)[0]
        const bottom = () => topOf(card) + card.height
        tryCompare(host, "floor", 760 - 600 + 8)
        tryVerify(() => bottom() === 600 - 8, 1000, "8 pixels above the item")
        guard.y = 500
        tryVerify(() => bottom() === 500 - 8, 1000, "follows the item")
        guard.visible = false
        tryVerify(() => bottom() === 760 - 22, 1000, "back in the corner")
        guard.visible = true
        tryVerify(() => bottom() === 500 - 8, 1000)
        guard.destroy()
        tryVerify(() => bottom() === 760 - 22, 1000, "the item is gone")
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
            host.show("Backup created: C:\\Games\\Cindral\\userdata\\savedata_backups\\2026121" + i, "ok")
        holdTimers(host)
        tryVerify(() => clearOf(host, target), 2000, "no card over the focused control")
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
                  2000, "back in the corner")
        // And onto a control that now lies under them: they step aside again.
        target.y = 760 - 22 - 20
        target.height = 30
        target.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => clearOf(host, target), 2000, "clear of the newly focused control")
    }

    // A focused control that scrolls under the cards without the focus moving is seen too.
    function test_cardsFollowAFocusThatScrolls() {
        const host = createTemporaryObject(hostComponent, testCase)
        const target = createTemporaryObject(focusTarget, testCase, { x: 1280 - 400, y: 100 })
        target.forceActiveFocus(Qt.TabFocusReason)
        host.show("Copied.", "ok")
        holdTimers(host)
        const card = laidOut(host, 1)[0]
        compare(topOf(card) + card.height, 760 - 22)
        target.y = 700
        tryVerify(() => clearOf(host, target), 2000)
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
        host.show("Copied.", "ok")
        host.show("Copied.", "ok")
        holdTimers(host)
        tryVerify(() => clearOf(host, row), 2000, "the buttons are clear")
        findChild(dialog, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
        host.show("Copied.", "ok")
        holdTimers(host)
        tryVerify(() => cards(host).length === 3 && clearOf(host, row), 2000, "clear with the focus on a button")
        verify(cards(host).every(inside))
        dialog.close()
        tryVerify(() => topOf(cards(host)[2]) + cards(host)[2].height === 760 - 22, 2000,
                  "back in the corner once the dialog is closed")
    }

    // Controls laid out as a page lays them: `rows` of focusable controls (a setting's slider or
    // choice) of `h` pixels every `step` pixels down from `top`, in the columns that start at
    // `lefts`, and the window's buttons at the top right, which take clicks without the focus.
    Component {
        id: pageComponent
        Item {
            id: fixture
            property var lefts: []
            property int firstTop: 0
            property int rows: 0
            property int step: 60
            property int h: 36
            anchors.fill: parent

            Repeater {
                model: fixture.lefts.length * fixture.rows
                Rectangle {
                    required property int index
                    objectName: "pageControl"
                    x: fixture.lefts[index % fixture.lefts.length]
                    y: fixture.firstTop + Math.floor(index / fixture.lefts.length) * fixture.step
                    width: 300
                    height: fixture.h
                    activeFocusOnTab: true
                }
            }
            MouseArea {
                objectName: "windowButtons"
                x: 1280 - 138
                width: 138
                height: 34
            }
        }
    }

    // The cards stand where they cover no control when there is such a place: the page's free
    // side, or the title bar's band beside the window's buttons; with the focus on the control
    // at the corner, they keep clear of it too.
    function test_cardsCoverNoControl_data() {
        return [
            { tag: "controls down the right side", lefts: [900], top: 30, rows: 12, side: "left" },
            { tag: "controls down the right side, a band above them", lefts: [900], top: 90, rows: 12, side: "top" },
            { tag: "controls across the page", lefts: [40, 360, 680, 960], top: 56, rows: 12, side: "top" },
            { tag: "two cards, controls across the page", lefts: [40, 360, 680, 960], top: 110, rows: 11, cards: 2, side: "top" },
        ]
    }
    function test_cardsCoverNoControl(data) {
        const fixture = createTemporaryObject(pageComponent, testCase,
                                              { lefts: data.lefts, firstTop: data.top, rows: data.rows })
        const host = createTemporaryObject(hostComponent, testCase)
        const controls = findChildren(fixture, "pageControl").concat([findChild(fixture, "windowButtons")])
        const corner = { left: 1280 - 22 - 460, top: 760 - 22 - 40, right: 1280 - 22, bottom: 760 - 22 }
        verify(controls.some(control => meet(rectIn(control), corner)), "a control lies in the corner")
        controls[controls.length - 2].forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < (data.cards ?? 1); ++i)
            host.show("Settings saved: C:\\Games\\settings.toml", "ok")
        holdTimers(host)
        laidOut(host, data.cards ?? 1)
        tryVerify(() => controls.every(control => clearOf(host, control)), 2000, "no card over a control")
        const shown = cards(host)
        verify(shown.every(inside))
        if (data.side === "left")
            verify(shown.every(card => rectIn(card).right <= data.lefts[0]), "on the page's free side")
        else
            verify(shown.every(card => rectIn(card).bottom <= data.top), "in the band above the controls")
    }

    // Texts laid out as a page lays them: `rows` lines of `columns` texts, `h` pixels high every
    // `step` pixels down from `firstTop`, between `textLeft` and `textRight`; and, where `noticeTop` is set, a
    // notice across the page's foot that says the cards keep clear of it.
    Component {
        id: textPageComponent
        Item {
            id: textPage
            property int textLeft: 0
            property int textRight: 1280
            property int firstTop: 0
            property int rows: 0
            property int columns: 1
            property int step: 40
            property int h: 18
            property int noticeTop: -1
            anchors.fill: parent

            Repeater {
                model: textPage.rows * textPage.columns
                Text {
                    required property int index
                    readonly property real columnWidth: (textPage.textRight - textPage.textLeft) / textPage.columns
                    objectName: "pageText"
                    x: textPage.textLeft + (index % textPage.columns) * columnWidth
                    y: textPage.firstTop + Math.floor(index / textPage.columns) * textPage.step
                    width: columnWidth - 10
                    height: textPage.h
                    text: "16.12.2026 20:45 · 20261216_204500_launcher · saves: 3 · 246 KB"
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "notice"
                readonly property bool toastsKeepClear: true
                visible: textPage.noticeTop >= 0
                x: 20
                y: textPage.noticeTop
                width: 1240
                height: 760 - textPage.noticeTop - 10
            }
        }
    }

    // The cards stand where they cover no text when there is such a place, as they do for
    // controls: beside the texts, or in a band above them.
    function test_cardsCoverNoText_data() {
        return [
            { tag: "texts down the right side", left: 800, right: 1280, top: 40, rows: 18, columns: 1, side: "left" },
            { tag: "texts across the page, a band above them", left: 0, right: 1280, top: 120, rows: 16, columns: 3, side: "top" },
        ]
    }
    function test_cardsCoverNoText(data) {
        const fixture = createTemporaryObject(textPageComponent, testCase,
                                              { textLeft: data.left, textRight: data.right, firstTop: data.top, rows: data.rows,
                                                columns: data.columns, step: data.step ?? 40 })
        const host = createTemporaryObject(hostComponent, testCase)
        const texts = findChildren(fixture, "pageText")
        const corner = { left: 1280 - 22 - 460, top: 760 - 22 - 40, right: 1280 - 22, bottom: 760 - 22 }
        verify(texts.some(text => meet(rectIn(text), corner)) || data.side !== "left", "a text lies in the corner")
        host.show("An interrupted restore of the saves was completed.", "ok")
        holdTimers(host)
        laidOut(host, 1)
        tryVerify(() => texts.every(text => clearOf(host, text)), 2000, "no card over a text")
        const card = cards(host)[0]
        verify(inside(card))
        if (data.side === "left")
            verify(rectIn(card).right <= data.left, "beside the texts")
        else if (data.side === "top")
            verify(rectIn(card).bottom <= data.top, "in the band above the texts")
    }

    // A notice or strip is never covered, not even where every other place covers a text.
    function test_cardsKeepClearOfANotice() {
        const fixture = createTemporaryObject(textPageComponent, testCase,
                                              { textLeft: 0, textRight: 1280, firstTop: 4, rows: 15, columns: 3, step: 40, noticeTop: 610 })
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("An interrupted restore of the saves was completed.", "ok")
        host.show("Backup created: C:\\Games\\Vantor\\userdata\\savedata_backups\\20261216_204500", "ok")
        holdTimers(host)
        laidOut(host, 2)
        const notice = findChild(fixture, "notice")
        tryVerify(() => clearOf(host, notice), 2000, "the notice is clear")
        verify(cards(host).every(inside))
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
        Theme.overlay = layer
        const under = createTemporaryObject(dialogComponent, layer)
        const over = createTemporaryObject(smallDialogComponent, layer, { z: 101 })
        const host = createTemporaryObject(hostComponent, testCase)
        under.open()
        over.open()
        verify(over.activeFocus, "the top dialog holds the focus")
        const rows = [findChild(under, "buttonRow"), findChild(over, "buttonRow")]
        verify(rectIn(rows[0]).bottom > 760 - 22 - 60, "the lower dialog's buttons lie where the cards would stand")
        host.show("The path is in the clipboard.", "ok")
        holdTimers(host)
        laidOut(host, 1)
        tryVerify(() => rows.every(row => clearOf(host, row)), 2000, "the buttons of both dialogs are clear")
        verify(cards(host).every(inside))
        over.close()
        under.close()
        Theme.overlay = null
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
        host.show("narrow", "ok")
        holdTimers(host)
        compare(cards(host)[0].width, 400 - 44)
    }

    function test_clickRemovesOnlyThatCard() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("top", "info")
        host.show("middle", "ok")
        host.show("bottom", "error")
        holdTimers(host)
        const [upper, middle, lower] = laidOut(host, 3)
        const upperY = topOf(upper)
        const lowerY = topOf(lower)
        const gap = middle.height + 8
        mouseClick(middle, middle.width / 2, middle.height / 2, Qt.RightButton)
        compare(cards(host).length, 3, "only the left button removes a card")
        mouseClick(middle, middle.width / 2, middle.height / 2)
        const left = laidOut(host, 2)
        compare(left.map(card => card.text), ["top", "bottom"])
        tryVerify(() => topOf(left[0]) === upperY + gap, 1000, "the top card drops down")
        compare(topOf(left[1]), lowerY, "the bottom card stays")
        // The removal named the clicked row and no other: both cards are the same items.
        verify(left[0] === upper && left[1] === lower)
    }

    function test_leavesAfterItsLifetime() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("short", "ok")
        host.show("long", "error")
        compare(cards(host).length, 2)
        tryVerify(() => cards(host).length === 1, 8000, "the ok toast leaves after 4.5 s")
        compare(cards(host)[0].text, "long")
        const errorTimer = timerOf(cards(host)[0])
        verify(errorTimer.running, "the error toast's timer runs on")
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    // Markup stays text; a sentence wraps at its words, and a long path breaks inside and stays
    // on its card.
    function test_textsArePlainAndWrapAtWords() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("<b>not bold</b><br>one line", "error")
        holdTimers(host)
        const markup = laidOut(host, 1)[0]
        const label = labelOf(markup)
        compare(label.text, "<b>not bold</b><br>one line")
        compare(label.lineCount, 1, "markup stays text, on one line")
        verify(!label.font.bold)

        const metrics = createTemporaryObject(metricsComponent, testCase, { font: label.font })
        const advance = text => metrics.advanceWidth(text)
        const words = Wrapping.threeWideWords(advance, label.width)
        const path = Wrapping.overlongWord(advance, label.width)
        host.show(words, "ok")
        host.show(path, "ok")
        holdTimers(host)
        const shown = laidOut(host, 3)
        const cardOf = text => shown.find(card => card.text === text)
        Wrapping.checkWords(testCase, labelOf(cardOf(words)))
        Wrapping.checkLongWord(testCase, labelOf(cardOf(path)))
        compare(cardOf(path).height, labelOf(cardOf(path)).implicitHeight + 24)
        verify(cardOf(path).height > markup.height)
    }

    function test_entryFade() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.show("fading", "ok")
        const card = cards(host)[0]
        verify(card.opacity < 1, "a new card fades in")
        tryCompare(card, "opacity", 1, 1000)
        Theme.reduced = true
        host.show("at once", "ok")
        compare(cards(host)[1].opacity, 1, "with reduced effects a card shows at once")
    }
}
