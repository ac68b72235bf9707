import QtQml

// Stands in for the settings manager ("GameSettings"). `settingValues` maps a setting id to the
// value that value() gives; setValue() stores into it and counts a revision, as the real manager
// does; the other answers come from the maps named after them.
Fake {
    property int revision: 0
    property bool dirty: false
    property int pendingCount: 0
    property bool editable: true
    property string lockReason: ""
    property string fileProblem: ""
    property string fileChangedNotice: ""
    property string userFile: ""
    property string productFile: ""
    property string launcherStateFile: ""
    property string lastErrorText: ""
    property var sections: []
    property string launchProfile: "standard"
    property var settingValues: ({})
    property var inactiveReasons: ({})
    property var modified: ({})
    property var pending: ({})
    property var fileIssues: ({})
    property var unavailableReasons: ({})
    property var valueTexts: ({})
    property string userFileRemarks: ""
    // What the manager keeps of a value handed to setValue(): when set, a function of the id and
    // the value that gives the value to store, or undefined for one it does not store (as the
    // real manager sets nothing for the window mode "exclusive" and rounds a slider's number).
    property var keep: null
    // What save() does beyond recording the call: when set, a function that gives its result
    // (and may clear the edits, as a save that wrote them does).
    property var saveOutcome: null

    signal structureChanged()
    signal valuesChanged()
    signal saved(bool ok, string message)

    function bumpRevision() {
        revision += 1
        valuesChanged()
    }

    function save() {
        record("save", arguments)
        return saveOutcome ? saveOutcome() : true
    }
    function value(id) {
        return id === "launch.profile" ? launchProfile : settingValues[id]
    }
    function setValue(id, value) {
        record("setValue", arguments)
        if (!editable)
            return
        if (id === "launch.profile") {
            // Written at once; the catalogue is rebuilt as a new list, as after the real write.
            const profile = String(value) === "experimental" ? "experimental" : "standard"
            if (profile === launchProfile)
                return
            launchProfile = profile
            sections = JSON.parse(JSON.stringify(sections))
            structureChanged()
            bumpRevision()
            return
        }
        const kept = keep ? keep(id, value) : value
        if (kept !== undefined) {
            const next = Object.assign({}, settingValues)
            next[id] = kept
            settingValues = next
        }
        bumpRevision()
    }
    function lastError() { return lastErrorText }
    function isActive(id) { return inactiveReason(id) === "" }
    function inactiveReason(id) { return inactiveReasons[id] || "" }
    function unavailableReason(id) { return unavailableReasons[id] || "" }
    function valueText(id) { return valueTexts[id] !== undefined ? valueTexts[id] : String(value(id)) }
    function checkUserFile() { return userFileRemarks }
    function isModified(id) { return modified[id] === true }
    function isPending(id) { return pending[id] === true }
    function fileIssue(id) { return fileIssues[id] || "" }
    function resetSection(sectionId) {
        record("resetSection", arguments)
        bumpRevision()
    }
    function followFileOnDisk() { record("followFileOnDisk", arguments) }
    function reload() {
        record("reload", arguments)
        bumpRevision()
    }
    function revert() {
        record("revert", arguments)
        bumpRevision()
    }
}
