import QtQuick
import Launcher

// The frameless window's title strip: a drag moves the window through the window system, a
// double-click maximises or restores it; brand at the left, window buttons at the right, and
// the placing item's own items in between.
Item {
    id: bar

    property bool showBrand: true
    property color fill: "transparent"
    default property alias middle: middleArea.data

    function toggleMaximized() {
        const window = bar.Window.window
        if (!window)
            return
        if (window.visibility === Window.Maximized)
            window.showNormal()
        else
            window.showMaximized()
    }

    implicitHeight: Theme.px(46)

    Rectangle {
        anchors.fill: parent
        color: bar.fill
    }

    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active)
                App.startSystemMoveResize(bar.Window.window, 0)
        }
    }

    TapHandler {
        onDoubleTapped: bar.toggleMaximized()
    }

    BrandMark {
        objectName: "brand"
        visible: bar.showBrand
        x: Theme.px(18)
        anchors.verticalCenter: parent.verticalCenter
    }

    Item {
        id: middleArea
        objectName: "middle"
        anchors.left: parent.left
        anchors.right: controls.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    WindowControls {
        id: controls
        objectName: "windowControls"
        anchors.top: parent.top
        anchors.right: parent.right
    }
}
