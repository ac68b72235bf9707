import QtQuick
import QtQuick.Layouts
import Launcher

// Says on the saves page that the game runs, so its saves are not restored under it.
Rectangle {
    // Says what the saves are going through: no toast stands over it.
    ToastObstacle {}
    implicitHeight: Math.max(Theme.px(40), lockText.implicitHeight + Theme.px(20))
    radius: Theme.radiusM
    color: Qt.rgba(Theme.warn.r, Theme.warn.g, Theme.warn.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(Theme.warn.r, Theme.warn.g, Theme.warn.b, 0.4)

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(10)

        AppIcon {
            name: "lock"
            color: Theme.warn
        }
        Text {
            id: lockText
            objectName: "lockText"
            Layout.fillWidth: true
            text: qsTr("The game is running: saves can be viewed and backed up, not restored.")
            color: Theme.text
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
            wrapMode: Text.Wrap
        }
    }
}
