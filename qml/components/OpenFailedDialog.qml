import QtQuick
import Launcher

// Said when the desktop opened nothing for a folder or file button: no file manager, no
// application for the path, or nothing at the path. The path stays on show to be selected or
// copied and opened another way; the game's log can be read in the launcher's own view instead.
ModalDialog {
    id: dialog
    objectName: "openFailedDialog"

    property string path: ""
    property bool missing: false
    property bool gameLog: false
    // The launcher's own view can show the log only when it is there.
    readonly property bool offersLog: dialog.gameLog && !dialog.missing

    // The user asked for the game's log in the launcher's own view.
    signal showLog()

    function show(failedPath, isMissing, isGameLog) {
        // Shown first, then filled: the layouts of an item still hidden leave its title row as
        // it was when its texts change, the badge out of line.
        dialog.open()
        dialog.path = failedPath
        dialog.missing = isMissing
        dialog.gameLog = isGameLog
    }

    icon: "alert"
    tone: Theme.warn
    cardWidth: Theme.px(620)
    title: qsTr("It could not be opened")
    text: dialog.missing ? qsTr("Nothing is at this path yet, so there is nothing to open.")
        : dialog.offersLog
          ? qsTr("No application on this computer opened it. Copy the path to open it another way, or read the log here.")
          : qsTr("No application on this computer opened it. Copy the path to open it another way.")
    acceptText: dialog.offersLog ? qsTr("Show the log here") : qsTr("Close")
    rejectText: dialog.offersLog ? qsTr("Close") : ""

    onAccepted: if (dialog.offersLog) dialog.showLog()

    Column {
        width: parent.width
        spacing: Theme.px(10)

        Rectangle {
            width: parent.width
            height: pathText.implicitHeight + Theme.px(16)
            radius: Theme.radiusS
            color: Qt.rgba(0, 0, 0, 0.35)

            TextEdit {
                id: pathText
                objectName: "pathText"
                anchors.fill: parent
                anchors.margins: Theme.px(8)
                // Broken after its separators, never inside a name that fits a line.
                text: Texts.wrapping(dialog.path)
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: Theme.text
                font.family: Theme.mono
                font.pixelSize: Theme.px(12)
                wrapMode: TextEdit.Wrap
                // A selection is copied as the path spells it, without the marks that place the
                // breaks.
                Keys.onPressed: event => {
                    if (event.matches(StandardKey.Copy) && pathText.selectedText !== "") {
                        Diag.copyText(Texts.unwrapped(pathText.selectedText))
                        event.accepted = true
                    }
                }
            }
        }

        LButton {
            objectName: "copyPathButton"
            compact: true
            kind: "secondary"
            iconName: "copy"
            text: qsTr("Copy the path")
            onClicked: {
                Diag.copyText(dialog.path)
                App.message(qsTr("The path is in the clipboard."), MessageKind.Ok)
            }
        }
    }
}
