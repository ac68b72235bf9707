import QtQuick
import QtQuick.Shapes

// A Shape with smooth edges at every size: the curve renderer where Qt has it (6.6 and later),
// else Qt's default shape renderer drawn into a multisampled layer.
Shape {
    id: shape

    readonly property bool hasCurveRenderer: "preferredRendererType" in shape

    layer.enabled: !hasCurveRenderer
    layer.samples: 4
    layer.smooth: true

    Component.onCompleted: {
        if (hasCurveRenderer)
            shape.preferredRendererType = Shape.CurveRenderer
    }
}
