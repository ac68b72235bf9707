import QtQml
import Launcher

// Stands in for the save manager ("Saves"). Methods only record their calls; a test sets the
// lists and emits changed() or operationFinished() itself.
Fake {
    property var saves: []
    // The backups as a listing gives them (the fake's own), applied to backupsModel by key as the
    // manager applies its listings; a test changes single rows through the model as a walk does.
    property var listedBackups: []
    // A row's "restorable" is the manager's: a test's row that does not set it has it where the
    // look found the game's saves in the backup.
    readonly property KeyedListModel backupsModel: KeyedListModel {
        keyRole: "path"
        rows: listedBackups.map(row => Object.assign(
                                    { restorable: row.hasTitle === true && row.titleKnown !== false }, row))
    }
    readonly property int backupsCount: backupsModel.count
    property bool busy: false
    property bool backupsLoading: false
    property int backupsMeasured: 0
    property int backupsToMeasure: 0
    property bool changingFiles: false
    property bool locked: false
    property bool repairing: false
    property bool heldElsewhere: false
    // What a press of Back up now and of Restore does is the manager's rule (tested with it): a
    // test sets them with the states it stands for.
    property int backupAction: PressAction.Acts
    property int restoreAction: PressAction.Acts
    property int repairWait: RepairWait.NotWaiting
    property string repairWaitReason: ""
    property string repairNotice: ""
    property bool repairNoticeOk: true
    property real repairNoticeSerial: 0
    property bool backupsListed: true
    property string savesRoot: ""
    property string backupsRoot: ""
    property string totalSize: "0 B"
    property var restoreChoice: ({})
    property bool restoreAsked: false

    signal changed()
    signal operationFinished(bool ok, string message)

    function refresh() { record("refresh", arguments) }
    function refreshIfIdle() { record("refreshIfIdle", arguments) }
    function refreshFromDisk() { record("refreshFromDisk", arguments) }
    function backupNow() { record("backupNow", arguments) }
    function restore(backupPath) { record("restore", arguments) }
    // As the manager: a listed backup's restore waits for its answer, which restores it or not.
    function askRestore(backupPath) {
        record("askRestore", arguments)
        const listed = backupsModel.rows.find(backup => backup.path === backupPath)
        if (!listed || restoreAction === PressAction.Waits)
            return false
        restoreChoice = listed
        restoreAsked = true
        return true
    }
    function confirmRestore() {
        if (!restoreAsked)
            return
        restoreAsked = false
        restore(restoreChoice.path)
    }
    function cancelRestore() {
        if (!restoreAsked)
            return
        restoreAsked = false
    }
    function dismissRepairNotice() {
        record("dismissRepairNotice", arguments)
        repairNotice = ""
        repairNoticeSerial = 0
    }
    function reveal(path) {
        record("reveal", arguments)
        return true
    }
}
