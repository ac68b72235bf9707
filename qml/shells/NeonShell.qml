import QtQuick
import Launcher

// Stand-in for the neon shell: a rail at the left, the title bar and the pages beside it.
Item {
    id: shell

    property string page: "home"
    signal navigate(string page)

    Rectangle {
        id: rail
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.px(88)
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.82)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: rail.width
        visible: shell.page !== "home"
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.82)
    }

    PageStack {
        anchors.fill: parent
        anchors.leftMargin: rail.width
        page: shell.page
        topInset: bar.height
    }

    TitleBar {
        id: bar
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        showBrand: shell.page !== "home"
    }
}
