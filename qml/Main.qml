import QtQuick
import QtQuick.Window
import Launcher

Window {
    id: window
    width: 1280
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.bg
    title: qsTr("Launcher")

    Binding { target: Theme; property: "themeId"; value: App.themeId }
    Binding { target: Theme; property: "reduced"; value: App.reducedEffects }
    Binding { target: Theme; property: "windowWidth"; value: content.width }
    Binding { target: Theme; property: "windowHeight"; value: content.height }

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
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.bg2 }
                GradientStop { position: 1; color: Theme.bg }
            }
        }

        Image {
            anchors.fill: parent
            visible: App.hasGame
            source: App.background
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        Column {
            anchors.centerIn: parent
            spacing: 12

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                color: Theme.text
                font.family: Theme.display
                font.pixelSize: Theme.px(28)
                text: App.hasGame ? App.gameName : qsTr("No supported game was found")
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.px(16)
                text: App.lastLaunchText
                visible: text.length > 0
            }
        }

        TitleBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
        }

        ToastHost {
            anchors.fill: parent
        }
    }

    ResizeFrame {
        visible: !App.screenshotMode && window.visibility === Window.Windowed
    }

    Timer {
        interval: 2600
        running: App.screenshotMode
        onTriggered: App.takeScreenshot(content)
    }
}
