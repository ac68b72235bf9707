import QtQuick
import QtTest
import Launcher

// The title bar and its window buttons, in a frameless window of their own so that maximising,
// minimising and closing never touch the test runner's window. Under Xvfb there is no window
// manager: visibility changes at once and the system's move is only seen through App.
Item {
    id: root
    width: 100
    height: 100

    Component {
        id: hostComponent
        Window {
            property alias bar: bar
            property alias probe: probe

            width: 1280
            height: 760
            visible: true
            flags: Qt.Window | Qt.FramelessWindowHint
            color: "black"

            TitleBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top

                // An item of the bar's user with its own press handling.
                MouseArea {
                    id: probe
                    x: 700
                    width: 100
                    height: parent.height
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "TitleBar"
        when: windowShown

        property var host: null

        function init() {
            Harness.reset()
            host = createTemporaryObject(hostComponent, root)
            verify(host)
            verify(Harness.waitForFrame(host.bar))
        }

        function part(name) {
            return findChild(host.bar, name)
        }

        function moveResizeCalls() {
            return App.callsTo("startSystemMoveResize")
        }

        function test_geometry_data() {
            return [
                { tag: "k 0.85", k: 0.85, height: 39, buttonWidth: 39, buttonHeight: 29, brandX: 15 },
                { tag: "k 1", k: 1, height: 46, buttonWidth: 46, buttonHeight: 34, brandX: 18 },
                { tag: "k 1.75", k: 1.75, height: 81, buttonWidth: 81, buttonHeight: 60, brandX: 32 },
            ]
        }
        function test_geometry(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const bar = host.bar
            const controls = part("windowControls")
            waitForItemPolished(controls)
            compare(bar.height, data.height)
            compare(bar.implicitHeight, data.height)
            compare(bar.width, host.width)
            compare([controls.x, controls.y], [bar.width - 3 * data.buttonWidth, 0])
            compare([controls.width, controls.height], [3 * data.buttonWidth, data.buttonHeight])
            const buttons = ["minimizeButton", "maximizeButton", "closeButton"].map(part)
            compare(buttons.map(button => button.icon), ["minimize", "maximize", "close"])
            compare(buttons.map(button => button.x), [0, data.buttonWidth, 2 * data.buttonWidth])
            for (const button of buttons)
                compare([button.width, button.height], [data.buttonWidth, data.buttonHeight])
            const brand = part("brand")
            compare(brand.x, data.brandX)
            fuzzyCompare(brand.y + brand.height / 2, bar.height / 2, 0.5)
            const middle = part("middle")
            compare([middle.x, middle.y, middle.width, middle.height], [0, 0, controls.x, bar.height])
        }

        function test_hoverFill_data() {
            return [
                { tag: "close", button: "closeButton", fill: "#d9342b" },
                { tag: "maximise", button: "maximizeButton", fill: Qt.rgba(1, 1, 1, 0.1) },
                { tag: "minimise", button: "minimizeButton", fill: Qt.rgba(1, 1, 1, 0.1) },
            ]
        }
        // Other programs' windows on the test display can cross the real pointer over this
        // window and end the hover, so the pointer is put back until the fill settles.
        function settleWithPointerAt(item, x, y, settled) {
            tryVerify(() => {
                mouseMove(item, x, y)
                return settled()
            }, Harness.timeout)
        }

        function test_hoverFill(data) {
            const button = part(data.button)
            verify(Qt.colorEqual(button.color, "transparent"))
            settleWithPointerAt(button, button.width / 2, button.height / 2, () => Qt.colorEqual(button.color, data.fill))
            // The icon keeps the text colour on the fill.
            verify(Qt.colorEqual(button.children[0].color, Theme.text))
            settleWithPointerAt(host.bar, 400, 20, () => Qt.colorEqual(button.color, "transparent"))
        }

        function test_hoverFillIsImmediateWithReducedEffects() {
            Theme.reduced = true
            const button = part("closeButton")
            mouseMove(button, 5, 5)
            verify(Qt.colorEqual(button.color, "#d9342b"), String(button.color))
            mouseMove(host.bar, 400, 20)
            verify(Qt.colorEqual(button.color, "transparent"), String(button.color))
        }

        function test_middleButtonFollowsTheWindow_data() {
            return [
                { tag: "maximised", show: "showMaximized", visibility: Window.Maximized, icon: "restore" },
                { tag: "full screen", show: "showFullScreen", visibility: Window.FullScreen, icon: "maximize" },
                { tag: "normal", show: "showNormal", visibility: Window.Windowed, icon: "maximize" },
                { tag: "minimised", show: "showMinimized", visibility: Window.Minimized, icon: "maximize" },
            ]
        }
        function test_middleButtonFollowsTheWindow(data) {
            // Changed by the window system, not through the buttons.
            host[data.show]()
            tryCompare(host, "visibility", data.visibility, Harness.timeout)
            tryCompare(part("windowControls"), "maximized", data.visibility === Window.Maximized, Harness.timeout)
            compare(part("maximizeButton").icon, data.icon)
        }

        function test_buttonsActOnTheWindow() {
            mouseClick(part("maximizeButton"))
            tryCompare(host, "visibility", Window.Maximized, Harness.timeout)
            tryCompare(part("maximizeButton"), "icon", "restore", Harness.timeout)
            mouseClick(part("maximizeButton"))
            tryCompare(host, "visibility", Window.Windowed, Harness.timeout)
            mouseClick(part("minimizeButton"))
            tryCompare(host, "visibility", Window.Minimized, Harness.timeout)
            host.showNormal()
            tryCompare(host, "visibility", Window.Windowed, Harness.timeout)
            mouseClick(part("closeButton"))
            tryCompare(host, "visible", false, Harness.timeout)
        }

        function test_rightButtonDoesNothing() {
            mouseClick(part("maximizeButton"), 5, 5, Qt.RightButton)
            verify(Harness.waitForFrame(host.bar)) // a window state asked for would show in this frame
            compare(host.visibility, Window.Windowed)
        }

        // Synthetic clicks never form a double tap (the test library spaces them beyond the
        // double-click interval), so the double tap's handler is called as the tap handler does.
        function test_doubleTapMaximisesAndRestores() {
            host.bar.toggleMaximized()
            tryCompare(host, "visibility", Window.Maximized, Harness.timeout)
            tryCompare(part("maximizeButton"), "icon", "restore", Harness.timeout)
            host.bar.toggleMaximized()
            tryCompare(host, "visibility", Window.Windowed, Harness.timeout)
            tryCompare(part("maximizeButton"), "icon", "maximize", Harness.timeout)
            compare(moveResizeCalls().length, 0)
        }

        function test_dragStartsTheSystemMove_data() {
            return [
                { tag: "empty part", target: () => host.bar, x: 500, y: 20 },
                { tag: "brand mark", target: () => part("brand"), x: 10, y: 10 },
                { tag: "an item of the middle", target: () => host.probe, x: 50, y: 20 },
                { tag: "a window button", target: () => part("minimizeButton"), x: 20, y: 15 },
            ]
        }
        function test_dragStartsTheSystemMove(data) {
            const target = data.target()
            const step = Qt.styleHints.startDragDistance + 2
            mousePress(target, data.x, data.y)
            for (let i = 1; i <= 4; ++i)
                mouseMove(target, data.x + i * step, data.y + i)
            mouseRelease(target, data.x + 4 * step, data.y + 4)
            compare(moveResizeCalls().length, 1)
            compare(moveResizeCalls()[0].args[0], host)
            compare(moveResizeCalls()[0].args[1], 0)
            // The drag took the press over: the item under it saw no click.
            verify(!host.probe.pressed)
            compare(host.visibility, Window.Windowed)
        }

        function test_withoutBrand() {
            const narrow = createTemporaryObject(hostComponent, root)
            narrow.bar.showBrand = false
            verify(!findChild(narrow.bar, "brand").visible)
            compare(findChild(narrow.bar, "middle").x, 0)
            compare(findChild(narrow.bar, "windowControls").visible, true)
        }
    }
}
