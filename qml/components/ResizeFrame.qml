import QtQuick
import Launcher

// Eight invisible grips along the frameless window's edges and corners that hand a press to the
// window system's own resize. Grips stay a fixed pixel size at every interface scale; the top
// strip is thinner, so the band just below it still reaches the title bar's drag.
Item {
    id: frame

    property int grip: 6

    // Qt 6.4's QML compiler cannot compile "|" and "&": a binding that uses them runs in the
    // interpreter, whose first look-up of a Qt enum copies all of Qt's enums (about 4 ms on the
    // window's first frame). Each grip therefore names its cursor, and the corners add their two
    // edges, which share no bit.
    component Edge: MouseArea {
        property int edges: 0

        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: App.startSystemMoveResize(frame.Window.window, edges)
    }

    anchors.fill: parent
    z: 1000
    visible: Window.window !== null && Window.window.visibility !== Window.Maximized
             && Window.window.visibility !== Window.FullScreen

    Edge {
        objectName: "left"
        edges: Qt.LeftEdge
        cursorShape: Qt.SizeHorCursor
        x: 0
        y: frame.grip
        width: frame.grip
        height: frame.height - 2 * frame.grip
    }
    Edge {
        objectName: "right"
        edges: Qt.RightEdge
        cursorShape: Qt.SizeHorCursor
        x: frame.width - frame.grip
        y: frame.grip
        width: frame.grip
        height: frame.height - 2 * frame.grip
    }
    Edge {
        objectName: "top"
        edges: Qt.TopEdge
        cursorShape: Qt.SizeVerCursor
        x: frame.grip
        y: 0
        width: frame.width - 2 * frame.grip
        height: frame.grip - 2
    }
    Edge {
        objectName: "bottom"
        edges: Qt.BottomEdge
        cursorShape: Qt.SizeVerCursor
        x: frame.grip
        y: frame.height - frame.grip
        width: frame.width - 2 * frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "topLeft"
        edges: Qt.LeftEdge + Qt.TopEdge
        cursorShape: Qt.SizeFDiagCursor
        x: 0
        y: 0
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "topRight"
        edges: Qt.RightEdge + Qt.TopEdge
        cursorShape: Qt.SizeBDiagCursor
        x: frame.width - frame.grip
        y: 0
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "bottomLeft"
        edges: Qt.LeftEdge + Qt.BottomEdge
        cursorShape: Qt.SizeBDiagCursor
        x: 0
        y: frame.height - frame.grip
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "bottomRight"
        edges: Qt.RightEdge + Qt.BottomEdge
        cursorShape: Qt.SizeFDiagCursor
        x: frame.width - frame.grip
        y: frame.height - frame.grip
        width: frame.grip
        height: frame.grip
    }
}
