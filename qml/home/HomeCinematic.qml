import QtQuick
import QtQuick.Layouts
import Launcher

// The cinematic concept's home page: the game's art (drawn by the window behind the shell),
// shaded at the left and the bottom, with the game's title, the Play button, the launch status
// and three facts in a column at the lower left.
Item {
    id: home

    signal navigate(string page)

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.86) }
            GradientStop { position: 0.42; color: Qt.rgba(0, 0, 0, 0.5) }
            GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, 0.0) }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: home.height * 0.55
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.92) }
        }
    }

    ColumnLayout {
        id: hero
        objectName: "hero"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.px(64)
        anchors.bottomMargin: Theme.px(108)
        width: Math.min(parent.width - Theme.px(128), Theme.px(760))
        spacing: Theme.px(10)

        RowLayout {
            spacing: Theme.px(10)

            Rectangle {
                Layout.preferredWidth: Theme.px(36)
                Layout.preferredHeight: 2
                color: Theme.accent
            }
            Text {
                text: "Vantor"
                color: Theme.textDim
                font.family: Theme.display
                font.pixelSize: Theme.px(16)
                font.weight: Font.DemiBold
                font.letterSpacing: 4
            }
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: App.brand
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Math.floor(Math.min(Theme.fontHero * 1.15, home.width / 9))
            font.weight: Font.Black
            font.letterSpacing: 3
            lineHeight: 0.9
            lineHeightMode: Text.ProportionalHeight
            wrapMode: Text.Wrap
            style: Text.Normal
        }

        RowLayout {
            spacing: Theme.px(12)

            Text {
                text: "PC EDITION"
                color: Theme.accent2
                font.family: Theme.display
                font.pixelSize: Theme.px(22)
                font.weight: Font.Bold
                font.letterSpacing: 5
            }
            Rectangle {
                Layout.preferredWidth: 1
                Layout.preferredHeight: Theme.px(18)
                color: Theme.strokeStrong
            }
            Text {
                objectName: "edition"
                textFormat: Text.PlainText
                // Version and Title ID come from the game's files: filled in one pass.
                text: Texts.fillLine(qsTr("Version %1 · %2"), [App.gameVersion, App.titleId])
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.px(13)
            }
        }

        Item {
            Layout.preferredHeight: Theme.px(14)
        }

        RowLayout {
            spacing: Theme.px(14)

            PlayButton {
                objectName: "playButton"
                heightPx: Theme.px(66)
            }
            LButton {
                objectName: "settingsButton"
                Layout.preferredWidth: Theme.px(66)
                Layout.preferredHeight: Theme.px(66)
                iconName: "settings"
                Accessible.name: qsTr("Settings")
                onClicked: home.navigate(States.Page.settings)
            }
        }

        GameStatus {
            objectName: "gameStatus"
            Layout.fillWidth: true
            Layout.topMargin: Theme.px(4)
        }

        Flow {
            objectName: "chips"
            Layout.fillWidth: true
            Layout.topMargin: Theme.px(10)
            spacing: Theme.px(10)

            InfoChip {
                objectName: "lastLaunchChip"
                icon: "clock"
                label: qsTr("Last launch")
                value: App.lastLaunchText
            }
            InfoChip {
                readonly property bool experimental: GameSettings.launchProfile === "experimental"

                objectName: "profileChip"
                icon: "flask"
                label: qsTr("Profile")
                value: experimental ? qsTr("Experimental") : qsTr("Standard")
                tone: experimental ? Theme.warn : Theme.accent2
            }
            InfoChip {
                objectName: "cacheChip"
                icon: "database"
                label: qsTr("Shader cache")
                value: Diag.cacheKnown ? Diag.cacheSize : qsTr("counting…")
            }
        }
    }
}
