import QtQuick
import Launcher

// Stand-in for the desktop shell: a sidebar, a title bar without the brand, the pages below it
// and a constant veil over the art.
Item {
    id: shell

    property string page: "home"
    signal navigate(string page)

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.86)
    }

    Rectangle {
        id: sidebar
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.px(260)
        color: Qt.rgba(Theme.surfaceSolid.r, Theme.surfaceSolid.g, Theme.surfaceSolid.b, 0.92)
    }

    TitleBar {
        id: bar
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        showBrand: false
    }

    PageStack {
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        page: shell.page
    }
}
