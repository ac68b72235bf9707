import QtQuick
import QtQuick.Shapes
import Launcher

Item {
    id: spinner

    property color color: Theme.text
    property int size: Theme.px(16)

    width: size
    height: size

    SmoothShape {
        id: ring
        anchors.fill: parent

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: Math.max(2, spinner.size / 8)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            strokeStyle: ShapePath.SolidLine

            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: spinner.size / 2 - 2
                radiusY: spinner.size / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }
    }

    // A fixed period: the turn says "busy", so it keeps going with reduced effects. It turns on the
    // window's thread, not as an Animator on the render thread: Qt 6.4's render thread crashed now
    // and then under a busy machine where spinners came and went in a page's first second. It
    // turns only where it can be seen: hidden, or in a window that is hidden or minimised (a game
    // running for hours), it costs the window's thread nothing.
    NumberAnimation {
        objectName: "turn"
        target: ring
        property: "rotation"
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible && spinner.Window.visibility !== Window.Hidden
                 && spinner.Window.visibility !== Window.Minimized
    }
}
