import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#101418"
    title: qsTr("Launcher")

    Connections {
        target: App
        function onRequestMinimize() {
            window.showMinimized()
        }
        function onRequestRestore() {
            if (window.visibility === Window.Minimized)
                window.showNormal()
            window.raise()
            window.requestActivate()
        }
    }

    // Everything the window shows; in screenshot mode it may be given a fixed size for the picture.
    Item {
        id: content
        width: App.screenshotMode && App.contentSize.width > 0 ? App.contentSize.width : window.width
        height: App.screenshotMode && App.contentSize.height > 0 ? App.contentSize.height : window.height

        Rectangle {
            anchors.fill: parent
            color: window.color
        }

        Column {
            anchors.centerIn: parent
            spacing: 12

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#e8eef4"
                font.pixelSize: 28
                text: App.hasGame ? App.gameName : qsTr("No supported game was found")
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#9aa7b4"
                font.pixelSize: 16
                text: App.lastLaunchText
                visible: text.length > 0
            }
        }

        ToastHost {
            anchors.fill: parent
        }
    }

    Timer {
        interval: 2600
        running: App.screenshotMode
        onTriggered: App.takeScreenshot(content)
    }
}
