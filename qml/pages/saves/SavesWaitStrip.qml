import QtQuick
import QtQuick.Layouts
import Launcher

// Says on the saves page why backing up, restoring and playing wait: a repair that is due or
// runs, or another launcher that holds the saves.
Rectangle {
    // Says what the saves are going through: no toast stands over it.
    ToastObstacle {}
    implicitHeight: Math.max(Theme.px(40), repairText.implicitHeight + Theme.px(20))
    radius: Theme.radiusM
    color: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.4)

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(10)

        Spinner {
            id: repairSpinner
            objectName: "repairSpinner"
            size: Theme.px(14)
            // Only while it works: a wait for the game or for another launcher may be long.
            // The enum stands first, where the QML linter checks its name.
            visible: RepairWait.NotWaiting === Saves.repairWait && Saves.repairing
        }
        AppIcon {
            objectName: "waitIcon"
            name: "clock"
            color: Theme.info
            visible: !repairSpinner.visible
        }
        Text {
            id: repairText
            objectName: "repairText"
            Layout.fillWidth: true
            // Its width is what the strip leaves, never what its own text asks for.
            Layout.preferredWidth: 0
            // The application's one reason why Play, backups and restores wait for it.
            // A value in it (a lock file's computer and program) turns no word round.
            text: Texts.withoutDirectionMarks(App.playWaitReason)
            // It may name a computer and a program as a lock file wrote them.
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
            wrapMode: Text.Wrap
        }
    }
}
