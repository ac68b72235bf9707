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

    // A fixed period: the turn says "busy", so it keeps going with reduced effects.
    RotationAnimator {
        objectName: "turn"
        target: ring
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible
    }
}
