import QtQuick
import QtTest
import Launcher

// The resize grips over a frameless window of their own, above content that counts the presses
// it receives. Under Xvfb the system's resize is only seen through App.
Item {
    id: root
    width: 100
    height: 100

    Component {
        id: hostComponent
        Window {
            property alias frame: frame
            property alias content: content

            width: 1280
            height: 760
            visible: true
            flags: Qt.Window | Qt.FramelessWindowHint
            color: "black"

            MouseArea {
                id: content
                property int presses: 0
                anchors.fill: parent
                onPressed: ++presses
            }

            ResizeFrame {
                id: frame
            }
        }
    }

    TestCase {
        id: testCase
        name: "ResizeFrame"
        when: windowShown

        property var host: null

        function init() {
            Harness.reset()
            host = createTemporaryObject(hostComponent, root)
            verify(host)
            verify(Harness.waitForFrame(host.frame))
        }

        function resizeCalls() {
            return App.callsTo("startSystemMoveResize")
        }

        function grips_data() {
            return [
                { tag: "left", edges: Qt.LeftEdge, rect: [0, 6, 6, 748], cursor: Qt.SizeHorCursor },
                { tag: "right", edges: Qt.RightEdge, rect: [1274, 6, 6, 748], cursor: Qt.SizeHorCursor },
                { tag: "top", edges: Qt.TopEdge, rect: [6, 0, 1268, 4], cursor: Qt.SizeVerCursor },
                { tag: "bottom", edges: Qt.BottomEdge, rect: [6, 754, 1268, 6], cursor: Qt.SizeVerCursor },
                { tag: "topLeft", edges: Qt.LeftEdge | Qt.TopEdge, rect: [0, 0, 6, 6], cursor: Qt.SizeFDiagCursor },
                { tag: "topRight", edges: Qt.RightEdge | Qt.TopEdge, rect: [1274, 0, 6, 6], cursor: Qt.SizeBDiagCursor },
                { tag: "bottomLeft", edges: Qt.LeftEdge | Qt.BottomEdge, rect: [0, 754, 6, 6], cursor: Qt.SizeBDiagCursor },
                { tag: "bottomRight", edges: Qt.RightEdge | Qt.BottomEdge, rect: [1274, 754, 6, 6], cursor: Qt.SizeFDiagCursor },
            ]
        }

        function test_gripGeometry_data() {
            return grips_data()
        }
        function test_gripGeometry(data) {
            const grip = findChild(host.frame, data.tag)
            compare([host.frame.width, host.frame.height], [1280, 760])
            compare(grip.edges, data.edges)
            compare([grip.x, grip.y, grip.width, grip.height], data.rect)
            compare(grip.cursorShape, data.cursor)
        }

        // The grips are plain pixels: the interface scale leaves them as they are.
        function test_gripsIgnoreTheInterfaceScale() {
            Theme.windowWidth = 2560
            Theme.windowHeight = 1440
            compare(Theme.k, 1.75)
            compare(findChild(host.frame, "left").width, 6)
            compare(findChild(host.frame, "top").height, 4)
            compare(findChild(host.frame, "bottomRight").width, 6)
        }

        function test_pressStartsTheSystemResize_data() {
            return grips_data()
        }
        function test_pressStartsTheSystemResize(data) {
            const grip = findChild(host.frame, data.tag)
            // At once on the press, without waiting for a movement.
            mousePress(grip, grip.width / 2, grip.height / 2)
            compare(resizeCalls().length, 1)
            compare(resizeCalls()[0].args[0], host)
            compare(resizeCalls()[0].args[1], data.edges)
            mouseRelease(grip, grip.width / 2, grip.height / 2)
            compare(host.content.presses, 0)
        }

        function test_rightButtonDoesNothing() {
            const grip = findChild(host.frame, "bottomRight")
            mousePress(grip, 3, 3, Qt.RightButton)
            mouseRelease(grip, 3, 3, Qt.RightButton)
            compare(resizeCalls().length, 0)
        }

        // Below the thin top strip the title bar's drag is reachable.
        function test_bandBelowTheTopStrip() {
            mousePress(host.frame, 640, 3)
            compare(resizeCalls().length, 1)
            compare(resizeCalls()[0].args[1], Qt.TopEdge)
            mouseRelease(host.frame, 640, 3)
            mousePress(host.frame, 640, 5)
            mouseRelease(host.frame, 640, 5)
            compare(resizeCalls().length, 1)
            compare(host.content.presses, 1)
        }

        function test_edgesOfContent_data() {
            return [
                { tag: "7 from the left", x: 7, y: 300, reaches: true },
                { tag: "5 from the left", x: 5, y: 300, reaches: false },
                { tag: "5 from the right", x: 1274, y: 300, reaches: false },
                { tag: "7 from the bottom", x: 640, y: 752, reaches: true },
                { tag: "5 from the bottom", x: 640, y: 755, reaches: false },
            ]
        }
        function test_edgesOfContent(data) {
            mousePress(host.frame, data.x, data.y)
            mouseRelease(host.frame, data.x, data.y)
            compare(host.content.presses, data.reaches ? 1 : 0)
        }

        function test_noGripsOutsideTheNormalState_data() {
            return [
                { tag: "maximised", show: "showMaximized", visibility: Window.Maximized, shown: false },
                { tag: "full screen", show: "showFullScreen", visibility: Window.FullScreen, shown: false },
                { tag: "normal again", show: "showNormal", visibility: Window.Windowed, shown: true },
            ]
        }
        function test_noGripsOutsideTheNormalState(data) {
            host.showMaximized()
            host[data.show]()
            tryCompare(host, "visibility", data.visibility, Harness.timeout)
            tryCompare(host.frame, "visible", data.shown, Harness.timeout)
            if (data.shown)
                return
            // A press at the window's edge reaches the content.
            mousePress(host.content, 2, 300)
            mouseRelease(host.content, 2, 300)
            compare(resizeCalls().length, 0)
            compare(host.content.presses, 1)
        }
    }
}
