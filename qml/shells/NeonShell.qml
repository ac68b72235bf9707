import QtQuick
import QtQuick.Layouts
import Launcher

// The neon concept: a narrow rail with a glowing edge at the left, the title bar and the pages
// beside it. On the home page only the rail and the bar cover the art; the home screen paints
// its own panel. The shell never sets its page: it asks the window through navigate().
Shell {
    id: shell

    shownPage: pages.shownPage
    shownEntry: Keyboard.selectedIn(navEntries)

    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.82)
        opacity: shell.page === States.Page.home ? 0 : 1
        Behavior on opacity {
            NumberAnimation { duration: Theme.slow; easing.type: Theme.easing }
        }
    }

    PageStack {
        id: pages
        objectName: "pages"
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        page: shell.page
        home: Component {
            HomeNeon {
                onNavigate: (p) => shell.navigate(p)
            }
        }
        topInset: titleBar.height + Theme.px(6)
        bottomInset: Theme.px(26)
        leftInset: Theme.px(28)
        rightInset: Theme.px(28)
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        showBrand: shell.page !== States.Page.home
    }

    Rectangle {
        id: rail
        objectName: "rail"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.px(92)
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.94)

        Rectangle {
            objectName: "railEdge"
            anchors.right: parent.right
            width: Theme.px(2)
            height: parent.height
            opacity: 0.8
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accent2 }
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: Theme.px(14)
            anchors.bottomMargin: Theme.px(14)
            spacing: Theme.px(6)

            Image {
                objectName: "railLogo"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Theme.px(40)
                Layout.preferredHeight: Theme.px(40)
                source: "qrc:/brand/launcher.svg"
                sourceSize: Qt.size(Theme.px(40), Theme.px(40))
            }

            Item {
                Layout.preferredHeight: Theme.px(18)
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
                    Layout.alignment: Qt.AlignHCenter
                    kind: "rail"
                    text: modelData.label
                    iconName: modelData.icon
                    selected: shell.page === modelData.page
                    onClicked: shell.navigate(modelData.page)
                }
            }

            Item {
                Layout.fillHeight: true
            }

            Text {
                objectName: "launcherVersion"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.PlainText
                text: "v" + App.launcherVersion
                color: Theme.textFaint
                font.family: Theme.body
                font.pixelSize: Theme.px(11)
            }
        }
    }
}
