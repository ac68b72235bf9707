import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Launcher

Item {
    id: scene
    width: 600
    height: 500

    Component {
        id: pageComponent
        ScrollPage {
            width: 300
            height: 200
        }
    }

    Component {
        id: blockComponent
        Rectangle {
            width: 10
            color: "grey"
        }
    }

    Component {
        id: buttonsComponent
        ScrollPage {
            width: 300
            height: 220

            Repeater {
                model: 12
                LButton {
                    required property int index
                    objectName: "button" + index
                    text: "Button " + index
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "ScrollPage"
        when: windowShown

        function init() {
            verify(Harness.reset())
        }

        function create(blockHeights) {
            const page = createTemporaryObject(pageComponent, scene)
            verify(page)
            const column = findChild(page, "column")
            for (const h of blockHeights)
                blockComponent.createObject(column, { height: h })
            waitForItemPolished(column)
            return page
        }

        // The keyboard brings the control it focuses into view, whichever way it moves; a click
        // on a control that shows only in part leaves the list where it is, under the pointer.
        function test_focusFromTheKeyboardComesIntoView() {
            const page = createTemporaryObject(buttonsComponent, scene)
            waitForItemPolished(findChild(page, "column"))
            const last = findChild(page, "button11")
            const inView = item => {
                const top = item.mapToItem(page, 0, 0).y
                return top >= 0 && top + item.height <= page.height
            }
            const partly = findChild(page, "button4")
            verify(!inView(partly) && partly.mapToItem(page, 0, 0).y < page.height, "partly shown")
            mouseClick(partly, partly.width / 2, 2)
            verify(partly.activeFocus)
            compare(page.contentY, 0)

            for (let i = 5; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                verify(findChild(page, "button" + i).activeFocus)
                verify(inView(findChild(page, "button" + i)), "button" + i)
            }
            compare(page.contentY, page.contentHeight - page.height, "at the end")
            findChild(page, "button0").forceActiveFocus()
            verify(inView(findChild(page, "button0")), "focus given by code")
            compare(page.contentY, 0)
            // The window taking the focus back leaves the list where the user scrolled it.
            page.contentY = 40
            findChild(page, "button0").forceActiveFocus(Qt.ActiveWindowFocusReason)
            compare(page.contentY, 40)
        }

        // The scroll bar shows exactly while the content is strictly taller than the area.
        function test_scrollBar_data() {
            const inner = 200 - 2 * 4
            return [
                { tag: "empty", blocks: [], content: 8, bar: false },
                { tag: "fits exactly", blocks: [inner], content: 200, bar: false },
                { tag: "one pixel taller", blocks: [inner + 1], content: 201, bar: true },
                { tag: "two blocks with spacing", blocks: [100, 100], content: 100 + 12 + 100 + 8, bar: true },
            ]
        }

        function test_scrollBar(data) {
            const page = create(data.blocks)
            compare(page.contentHeight, data.content)
            const bar = page.ScrollBar.vertical
            compare(bar.policy, data.bar ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff)
            compare(bar.visible, data.bar)
            if (data.bar) {
                compare(bar.contentItem.implicitWidth, Theme.px(5))
                compare(bar.contentItem.opacity, 1)
                compare(bar.x + bar.width, page.width)
            }
        }

        function test_scrollsByTheExtraPixelOnly() {
            const page = create([193])
            mouseWheel(page, 50, 50, 0, -120)
            tryCompare(page, "contentY", 1, Harness.timeout)
            mouseWheel(page, 50, 50, 0, 120)
            tryCompare(page, "contentY", 0, Harness.timeout)
        }

        function test_column_data() {
            return [
                { tag: "k 0.85", k: 0.85, padding: 3, gap: 7, spacing: 10 },
                { tag: "k 1", k: 1, padding: 4, gap: 8, spacing: 12 },
                { tag: "k 1.75", k: 1.75, padding: 7, gap: 14, spacing: 21 },
            ]
        }

        function test_column(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const page = create([20, 20])
            const column = findChild(page, "column")
            compare(page.padding, data.padding)
            compare(page.spacing, data.spacing)
            compare(column.x, data.padding)
            compare(column.y, data.padding)
            compare(column.width, 300 - 2 * data.padding - data.gap)
            compare(page.contentWidth, page.width)
            page.width = 420
            compare(column.width, 420 - 2 * data.padding - data.gap)
        }

        function test_noOvershoot() {
            const page = create([150, 150, 150])
            compare(page.boundsBehavior, Flickable.StopAtBounds)
            compare(page.flickableDirection, Flickable.VerticalFlick)
            compare(page.pressDelay, 0)
            verify(page.clip)
            const end = page.contentHeight - page.height
            let furthest = 0
            page.contentYChanged.connect(() => furthest = Math.max(furthest, page.contentY))
            page.flick(0, -5000)
            tryCompare(page, "moving", false, Harness.timeout)
            compare(page.contentY, end)
            compare(furthest, end)
            page.flick(0, 5000)
            tryCompare(page, "moving", false, Harness.timeout)
            compare(page.contentY, 0)
        }

        function test_thumbColour() {
            const page = create([500])
            const thumb = page.ScrollBar.vertical.contentItem
            compare(String(thumb.color), String(Qt.rgba(1, 1, 1, 0.18)))
            compare(thumb.radius, thumb.width / 2)
        }
    }
}
