import QtQml

// Stands in for the process manager ("Game"). setState() changes state, message and details
// together, as the real manager does before its one stateChanged.
Fake {
    property string state: "idle"
    readonly property bool busy: state === "preparing" || state === "starting" || state === "running"
    property bool gameRunning: false
    property string message: ""
    property string details: ""
    property real pid: 0
    property string commandLine: ""

    function setState(newState, newMessage, newDetails) {
        message = newMessage === undefined ? "" : newMessage
        details = newDetails === undefined ? "" : newDetails
        gameRunning = newState === "starting" || newState === "running"
        state = newState
    }
    function acknowledge() {
        record("acknowledge", arguments)
        if (state === "error")
            setState("idle")
    }
}
