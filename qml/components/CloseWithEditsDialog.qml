import QtQuick
import Launcher

// Asked when the window is closed while setting edits are pending: save them and close, close
// without them, or stay. It leaves only once the edits are written or given up: a save that
// fails keeps the window, and the settings manager's own error notice says why.
ModalDialog {
    id: dialog
    objectName: "closeWithEditsDialog"

    // The user chose to close the window, and nothing is left pending that they meant to keep.
    signal leave()

    icon: "alert"
    tone: Theme.warn
    title: qsTr("Save the changes before closing?")
    text: qsTr("Unsaved changes: %1. Closing without saving discards them.").arg(GameSettings.pendingCount)
    acceptText: qsTr("Save")
    rejectText: qsTr("Cancel")
    alternativeText: qsTr("Don't save")
    // The answer that keeps the edits is the one Enter gives.
    acceptByDefault: true

    onAccepted: {
        if (GameSettings.save())
            dialog.leave()
    }
    onAlternativeChosen: dialog.leave()
}
