import QtQuick
import QtQuick.Layouts
import Launcher

// The launch's status line under the Play button: progress, the running game, a failure with
// its details and actions, or, while nothing runs, why Play waits for the saves and the files an
// incomplete game is missing.
ColumnLayout {
    id: status

    property bool compact: false
    readonly property string st: Game.state

    readonly property bool failed: st === States.Launch.error
    // Play is dimmed while the saves are repaired, copied or checked: the reason is the
    // application's, wherever Play is.
    readonly property bool waitShown: st === States.Launch.idle && App.playWaitReason !== ""
    readonly property bool missingFilesShown: st === States.Launch.idle && !waitShown && App.status === States.Detection.incomplete

    visible: st !== States.Launch.idle || App.status === States.Detection.incomplete || waitShown
    spacing: Theme.px(6)

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.px(8)

        AppIcon {
            objectName: "statusIcon"
            Layout.alignment: Qt.AlignVCenter
            size: Theme.px(16)
            name: status.failed ? "error"
                : status.st === States.Launch.running ? "check"
                : status.waitShown ? "clock"
                : status.missingFilesShown ? "alert"
                : "info"
            color: status.failed ? Theme.danger
                : status.st === States.Launch.running ? Theme.ok
                : status.missingFilesShown ? Theme.warn
                : Theme.info
        }

        Text {
            objectName: "statusMessage"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            // The reason may name a lock file, its computer and program.
            text: status.waitShown ? Texts.wrapping(App.playWaitReason)
                : status.missingFilesShown
                ? qsTr("Some of the game's files are missing: %1").arg(App.missingFiles.join(", "))
                : Texts.wrapping(Game.message)
            color: status.failed ? Theme.danger : Theme.text
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }

    Text {
        objectName: "statusDetails"
        Layout.fillWidth: true
        visible: Game.details !== "" && !status.compact
        textFormat: Text.PlainText
        text: Texts.wrapping(Game.details)
        color: Theme.textDim
        font.family: Theme.mono
        font.pixelSize: Theme.px(11)
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }

    // A narrow caller (the desktop sidebar, long translations) would push the second button past
    // the line's edge, so the buttons wrap onto the next line instead.
    Flow {
        objectName: "statusActions"
        Layout.fillWidth: true
        visible: status.failed
        spacing: Theme.px(8)

        LButton {
            objectName: "openLogButton"
            compact: true
            kind: "secondary"
            iconName: "file-text"
            text: qsTr("Open the log")
            onClicked: App.openGameLog()
        }
        LButton {
            objectName: "dismissButton"
            compact: true
            kind: "ghost"
            text: qsTr("Dismiss")
            onClicked: Game.acknowledge()
        }
    }
}
