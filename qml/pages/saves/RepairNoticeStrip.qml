import QtQuick
import QtQuick.Layouts
import Launcher

// What the last repair did, on the saves page until the user has read it: it may have moved
// saves aside or failed, and it may have ended before the page was ever shown.
Rectangle {
    id: repairNotice

    // Says what the saves are going through: no toast stands over it.
    ToastObstacle {}
    readonly property color tone: Saves.repairNoticeOk ? Theme.ok : Theme.danger
    // Read here, the notice counts as seen as much as its toast, by the same rule (its time in
    // frames that draw the strip, its page shown, on the screen of a window the player is at):
    // the record that keeps it for a later start may then go. The strip says which notice it
    // shows; whether it is drawn is the rule's to judge.
    readonly property real shownNotice: Saves.repairNoticeSerial
    onShownNoticeChanged: App.noticeInView(repairNotice, shownNotice)
    Component.onCompleted: App.noticeInView(repairNotice, shownNotice)
    implicitHeight: Math.max(Theme.px(40), noticeRow.implicitHeight + 2 * Theme.px(8))
    visible: Saves.repairNotice !== ""
    radius: Theme.radiusM
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)

    RowLayout {
        id: noticeRow
        anchors.fill: parent
        anchors.leftMargin: Theme.px(10)
        anchors.rightMargin: Theme.px(8)
        anchors.topMargin: Theme.px(8)
        anchors.bottomMargin: Theme.px(8)
        spacing: Theme.px(10)

        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: Saves.repairNoticeOk ? "check" : "alert"
            color: repairNotice.tone
        }
        Text {
            objectName: "repairNoticeText"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            // Paths and system errors, as the manager wrote them; a path breaks only at its
            // separators.
            text: Texts.wrapping(Saves.repairNotice)
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.body
            font.pixelSize: Theme.px(12)
            // At spaces and separators where it can, inside a long name where it must; never
            // cut, as it says where the saves are.
            wrapMode: Text.Wrap
        }
        LButton {
            objectName: "dismissNoticeButton"
            Layout.alignment: Qt.AlignTop
            compact: true
            kind: "ghost"
            text: qsTr("Dismiss")
            // The button goes with the notice: the window's focus keeper takes the focus on to
            // the control after it, where Tab would have taken it.
            onClicked: Saves.dismissRepairNotice()
        }
    }
}
