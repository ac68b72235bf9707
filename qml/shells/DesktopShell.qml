import QtQuick
import QtQuick.Layouts
import Launcher

// The desktop concept: a sidebar with the launcher's name, the game's card, the navigation
// list, a compact launch status and the version line; the title bar names the current page and
// the pages sit below it. A constant veil keeps the art faint on every page. The shell never
// sets its page: it asks the window through navigate().
Shell {
    id: shell

    shownPage: pages.shownPage
    shownEntry: Keyboard.selectedIn(navEntries)

    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.86)
    }

    Rectangle {
        id: sidebar
        objectName: "sidebar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.px(250)
        color: Qt.rgba(Theme.surfaceSolid.r, Theme.surfaceSolid.g, Theme.surfaceSolid.b, 0.92)

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.stroke
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            spacing: Theme.px(6)

            RowLayout {
                spacing: Theme.px(10)

                Image {
                    Layout.preferredWidth: Theme.px(22)
                    Layout.preferredHeight: Theme.px(22)
                    source: "qrc:/brand/launcher.svg"
                    sourceSize: Qt.size(Theme.px(22), Theme.px(22))
                }
                Text {
                    text: "Vantor PC Launcher"
                    color: Theme.textDim
                    font.family: Theme.display
                    font.pixelSize: Theme.px(14)
                    font.letterSpacing: 1
                }
            }

            Item {
                Layout.preferredHeight: Theme.px(10)
            }

            Rectangle {
                objectName: "gameCard"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(84)
                radius: Theme.radiusL
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: Theme.stroke

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: Theme.px(10)
                    spacing: Theme.px(10)

                    Rectangle {
                        objectName: "iconSquare"
                        Layout.preferredWidth: Theme.px(62)
                        Layout.preferredHeight: Theme.px(62)
                        radius: Theme.radiusM
                        color: Theme.bg2
                        clip: true

                        Image {
                            objectName: "gameIcon"
                            anchors.fill: parent
                            source: App.gameIcon
                            fillMode: Image.PreserveAspectCrop
                            sourceSize: Qt.size(128, 128)
                            asynchronous: true
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.px(2)

                        Text {
                            objectName: "shortName"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: App.shortName
                            color: Theme.text
                            font.family: Theme.display
                            font.pixelSize: Theme.px(18)
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "PC Edition"
                            color: Theme.accent2
                            font.family: Theme.body
                            font.pixelSize: Theme.px(12)
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "cardIds"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: Texts.line(App.titleId) + " · " + Texts.line(App.gameVersion)
                            color: Theme.textFaint
                            font.family: Theme.body
                            font.pixelSize: Theme.px(11)
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            Item {
                Layout.preferredHeight: Theme.px(10)
            }

            Repeater {
                id: navEntries
                model: [
                    { page: States.Page.home, icon: "home", label: qsTr("Home") },
                    { page: States.Page.settings, icon: "settings", label: qsTr("Settings") },
                    { page: States.Page.saves, icon: "saves", label: qsTr("Saves") },
                    { page: States.Page.diagnostics, icon: "diagnostics", label: qsTr("Diagnostics") }
                ]

                NavButton {
                    required property var modelData

                    objectName: "nav_" + modelData.page
                    Layout.fillWidth: true
                    kind: "list"
                    text: modelData.label
                    iconName: modelData.icon
                    selected: shell.page === modelData.page
                    onClicked: shell.navigate(modelData.page)
                }
            }

            Item {
                Layout.fillHeight: true
            }

            // The home screen shows its own status under the Play button; the sidebar shows the
            // launch only on the other pages, and never the idle notice of missing files.
            GameStatus {
                objectName: "sidebarStatus"
                Layout.fillWidth: true
                compact: true
                visible: shell.page !== States.Page.home && Game.state !== States.Launch.idle
            }

            Text {
                objectName: "versionLine"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: Texts.fill(qsTr("Launcher %1 · %2"), [App.launcherVersion, App.graphicsApi])
                color: Theme.textFaint
                font.family: Theme.body
                font.pixelSize: Theme.px(11)
                elide: Text.ElideRight
            }
        }
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        showBrand: false

        Text {
            objectName: "pageTitle"
            anchors.left: parent.left
            anchors.leftMargin: Theme.px(28)
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: shell.page === States.Page.home ? App.gameName + " — PC Edition"
                : shell.page === States.Page.settings ? qsTr("Settings")
                : shell.page === States.Page.saves ? qsTr("Saves")
                : qsTr("Diagnostics")
            color: Theme.textDim
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
        }
    }

    PageStack {
        id: pages
        objectName: "pages"
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.px(24)
        anchors.rightMargin: Theme.px(24)
        anchors.bottomMargin: Theme.px(24)
        anchors.topMargin: Theme.px(4)
        page: shell.page
        home: Component {
            HomeDesktop {
                onNavigate: (p) => shell.navigate(p)
            }
        }
    }
}
