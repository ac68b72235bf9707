import QtQuick
import QtQuick.Layouts
import Launcher

// A notice line of the settings page: an icon and a wrapped text on a band of one tone.
Rectangle {
    id: notice

    property color tone: Theme.warn
    property real borderAlpha: 0.4
    property string icon: "info"
    property string text: ""
    // Says why the settings cannot be saved or what changed them: no toast stands over it.
    ToastObstacle {}

    implicitHeight: label.implicitHeight + Theme.px(20)
    radius: Theme.radiusM
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, borderAlpha)

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(10)
        spacing: Theme.px(10)

        AppIcon {
            name: notice.icon
            color: notice.tone
        }

        Text {
            id: label
            objectName: "noticeText"
            Layout.fillWidth: true
            text: Texts.wrapping(notice.text)
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
            wrapMode: Text.Wrap
        }
    }
}
