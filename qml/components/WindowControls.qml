import QtQuick
import Launcher

// Minimise, maximise or restore, and close for the frameless window the row is shown in.
Row {
    id: controls

    property Window window: Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    component Ctl: Rectangle {
        id: ctl

        property string icon: ""
        property bool danger: false
        readonly property bool hovered: area.containsMouse

        signal clicked()

        width: Theme.px(46)
        height: Theme.px(34)
        color: hovered ? (danger ? "#d9342b" : Qt.rgba(1, 1, 1, 0.1)) : "transparent"
        Behavior on color {
            ColorAnimation { duration: Theme.fast }
        }

        Accessible.role: Accessible.Button
        Accessible.name: icon

        AppIcon {
            anchors.centerIn: parent
            name: ctl.icon
            size: Theme.px(16)
            color: Theme.text
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onClicked: ctl.clicked()
        }
    }

    spacing: 0

    Ctl {
        objectName: "minimizeButton"
        icon: "minimize"
        onClicked: if (controls.window) controls.window.showMinimized()
    }
    Ctl {
        objectName: "maximizeButton"
        icon: controls.maximized ? "restore" : "maximize"
        onClicked: {
            if (!controls.window)
                return
            if (controls.maximized)
                controls.window.showNormal()
            else
                controls.window.showMaximized()
        }
    }
    Ctl {
        objectName: "closeButton"
        icon: "close"
        danger: true
        onClicked: if (controls.window) controls.window.close()
    }
}
