import QtQuick
import Launcher

// Eight invisible grips along the frameless window's edges and corners that hand a press to the
// window system's own resize. Grips stay a fixed pixel size at every interface scale; the top
// strip is thinner, so the band just below it still reaches the title bar's drag.
Item {
    id: frame

    property int grip: 6

    function cursorFor(edges) {
        const left = edges & Qt.LeftEdge, right = edges & Qt.RightEdge
        const top = edges & Qt.TopEdge, bottom = edges & Qt.BottomEdge
        if ((left && top) || (right && bottom))
            return Qt.SizeFDiagCursor
        if ((right && top) || (left && bottom))
            return Qt.SizeBDiagCursor
        if (left || right)
            return Qt.SizeHorCursor
        return Qt.SizeVerCursor
    }

    component Edge: MouseArea {
        property int edges: 0

        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: frame.cursorFor(edges)
        onPressed: App.startSystemMoveResize(frame.Window.window, edges)
    }

    anchors.fill: parent
    z: 1000
    visible: Window.window !== null && Window.window.visibility !== Window.Maximized
             && Window.window.visibility !== Window.FullScreen

    Edge {
        objectName: "left"
        edges: Qt.LeftEdge
        x: 0
        y: frame.grip
        width: frame.grip
        height: frame.height - 2 * frame.grip
    }
    Edge {
        objectName: "right"
        edges: Qt.RightEdge
        x: frame.width - frame.grip
        y: frame.grip
        width: frame.grip
        height: frame.height - 2 * frame.grip
    }
    Edge {
        objectName: "top"
        edges: Qt.TopEdge
        x: frame.grip
        y: 0
        width: frame.width - 2 * frame.grip
        height: frame.grip - 2
    }
    Edge {
        objectName: "bottom"
        edges: Qt.BottomEdge
        x: frame.grip
        y: frame.height - frame.grip
        width: frame.width - 2 * frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "topLeft"
        edges: Qt.LeftEdge | Qt.TopEdge
        x: 0
        y: 0
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "topRight"
        edges: Qt.RightEdge | Qt.TopEdge
        x: frame.width - frame.grip
        y: 0
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "bottomLeft"
        edges: Qt.LeftEdge | Qt.BottomEdge
        x: 0
        y: frame.height - frame.grip
        width: frame.grip
        height: frame.grip
    }
    Edge {
        objectName: "bottomRight"
        edges: Qt.RightEdge | Qt.BottomEdge
        x: frame.width - frame.grip
        y: frame.height - frame.grip
        width: frame.grip
        height: frame.grip
    }
}
