import QtQml

// What every fake shares: a log of the calls made to its methods, each with the time it came.
QtObject {
    property var calls: []

    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args), at: Date.now() }])
    }
    function callsTo(name) {
        return calls.filter(call => call.name === name)
    }
}
