import QtQuick
import Launcher

// Stand-in for the cinematic shell: the art and the ambient layer show through on the home
// page, a veil covers them on the others.
Item {
    id: shell

    property string page: "home"
    signal navigate(string page)

    Rectangle {
        anchors.fill: parent
        visible: shell.page !== "home"
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.55)
    }

    PageStack {
        anchors.fill: parent
        page: shell.page
        topInset: bar.height
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
}
