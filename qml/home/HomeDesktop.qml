import QtQuick
import QtQuick.Layouts
import Launcher

// The desktop concept's home page: the game's art at full strength as a rounded banner with
// the game's name, the Play button and the launch status, and under it one row of three fact
// tiles and a panel of quick actions.
Item {
    id: home

    signal navigate(string page)

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.px(16)

        Item {
            id: bannerArea
            objectName: "banner"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Theme.px(260)

            // The card is drawn straight into the window, without a copy of its own: the fill
            // and the shade are rounded rectangles, and the art is cut to the same corners by a
            // shader that reads the picture's own texture. (A rounded mask over a composed copy
            // would hold two hidden copies of the banner, about 7 MB at 1280 x 760.)
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusL
                color: Theme.bg2
            }

            // Drawn as it is by the software scene graph, which runs no shader: with square
            // corners there rather than not at all.
            Image {
                id: bannerImage
                objectName: "bannerArt"
                anchors.fill: parent
                visible: Theme.softwareScene
                source: App.background
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 1920
                // The window's art loads the same picture at the same width and asks for
                // mipmaps, and Qt makes one texture of both: asking alike keeps the
                // mipmaps whichever of the two is drawn first.
                mipmap: true
            }

            ShaderEffect {
                objectName: "bannerEffect"
                anchors.fill: parent
                visible: !Theme.softwareScene && bannerImage.status === Image.Ready
                fragmentShader: "qrc:/roundedart.frag.qsb"

                property variant source: bannerImage
                property real radius: Math.min(Theme.radiusL, Math.min(width, height) / 2)
                property size size: Qt.size(width, height)
                // The part of the picture that covers the card, centred, as the crop fill does.
                property vector4d area: {
                    const pictureWidth = Math.max(1, bannerImage.implicitWidth)
                    const pictureHeight = Math.max(1, bannerImage.implicitHeight)
                    const scale = Math.max(width / pictureWidth, height / pictureHeight)
                    const shownWidth = width / (pictureWidth * scale)
                    const shownHeight = height / (pictureHeight * scale)
                    return Qt.vector4d((1 - shownWidth) / 2, (1 - shownHeight) / 2, shownWidth, shownHeight)
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusL
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.82) }
                    GradientStop { position: 0.55; color: Qt.rgba(0, 0, 0, 0.25) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusL
                color: "transparent"
                border.width: 1
                border.color: Theme.stroke
            }

            ColumnLayout {
                objectName: "bannerText"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.leftMargin: Theme.px(32)
                anchors.bottomMargin: Theme.px(32)
                width: Math.min(parent.width - Theme.px(64), Theme.px(620))
                spacing: Theme.px(8)

                Text {
                    objectName: "gameName"
                    textFormat: Text.PlainText
                    text: App.gameName
                    color: Theme.textDim
                    font.family: Theme.body
                    font.pixelSize: Theme.px(14)
                }
                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: App.brand
                    color: Theme.text
                    font.family: Theme.display
                    font.pixelSize: Math.min(Theme.px(68), home.width / 11)
                    font.weight: Font.Black
                    font.letterSpacing: 2
                    wrapMode: Text.Wrap
                    lineHeight: 0.9
                    lineHeightMode: Text.ProportionalHeight
                }
                Text {
                    objectName: "edition"
                    textFormat: Text.PlainText
                    // Version and Title ID come from the game's files: filled in one pass.
                    text: Texts.fillLine(qsTr("PC Edition · version %1 · %2"), [App.gameVersion, App.titleId])
                    color: Theme.accent2
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    font.weight: Font.DemiBold
                }
                Item {
                    Layout.preferredHeight: Theme.px(8)
                }
                PlayButton {
                    objectName: "playButton"
                    heightPx: Theme.px(56)
                }
                GameStatus {
                    objectName: "gameStatus"
                    Layout.fillWidth: true
                    compact: true
                }
            }
        }

        // Four equal cells, as high as the tallest of them needs.
        RowLayout {
            objectName: "cells"
            Layout.fillWidth: true
            // Its cells fill its height; the row itself keeps the height they need.
            Layout.fillHeight: false
            spacing: Theme.px(16)

            StatTile {
                objectName: "lastLaunchTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                icon: "clock"
                caption: qsTr("Last launch")
                value: LastLaunch.value(App.lastLaunchText)
                sub: LastLaunch.sub(App.lastLaunchText)
                tone: Theme.accent
            }
            StatTile {
                objectName: "profileTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                icon: "flask"
                caption: qsTr("Launch profile")
                value: GameSettings.launchProfile === "experimental" ? qsTr("Experimental") : qsTr("Standard")
                sub: qsTr("Change in Settings → Experimental")
                tone: Theme.accent2
                clickable: true
                onActivated: home.navigate(States.Page.settings)
            }
            StatTile {
                objectName: "cacheTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                icon: "database"
                caption: qsTr("Shader cache")
                value: Diag.cacheKnown ? Diag.cacheSize : "…"
                sub: Diag.cacheKnown ? qsTr("%n generation(s)", "", Diag.cacheGenerations) : qsTr("counting…")
                tone: Theme.info
                clickable: true
                onActivated: home.navigate(States.Page.diagnostics)
            }
            // Its height is what its heading and three buttons need, so the row grows to hold
            // them at every scale instead of cutting the last button at the panel's edge.
            GlassPanel {
                objectName: "quickActions"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                implicitHeight: actions.implicitHeight + 2 * Theme.px(14)

                ColumnLayout {
                    id: actions
                    anchors.fill: parent
                    anchors.margins: Theme.px(14)
                    spacing: Theme.px(6)

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Quick actions")
                        color: Theme.textDim
                        font.family: Theme.display
                        font.pixelSize: Theme.px(13)
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: 1.2
                        elide: Text.ElideRight
                    }
                    LButton {
                        objectName: "savesAction"
                        Layout.fillWidth: true
                        compact: true
                        kind: "ghost"
                        iconName: "saves"
                        text: qsTr("Saves")
                        onClicked: home.navigate(States.Page.saves)
                    }
                    LButton {
                        objectName: "logAction"
                        Layout.fillWidth: true
                        compact: true
                        kind: "ghost"
                        iconName: "file-text"
                        text: qsTr("Game log")
                        onClicked: Diag.revealLog()
                    }
                    LButton {
                        objectName: "folderAction"
                        Layout.fillWidth: true
                        compact: true
                        kind: "ghost"
                        iconName: "folder"
                        text: qsTr("Game folder")
                        onClicked: Diag.revealGameFolder()
                    }
                }
            }
        }
    }
}
