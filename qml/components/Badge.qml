import QtQuick
import Launcher

Rectangle {
    id: badge

    property string text: ""
    property color tone: Theme.textDim
    property string icon: ""

    implicitHeight: Theme.px(20)
    implicitWidth: row.implicitWidth + Theme.px(14)
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.px(4)

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.icon
            size: Theme.px(12)
            color: badge.tone
            visible: badge.icon !== ""
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            textFormat: Text.PlainText
            color: badge.tone
            font.family: Theme.body
            font.pixelSize: Theme.px(11)
            font.weight: Font.DemiBold
        }
    }
}
