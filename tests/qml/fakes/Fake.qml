import QtQml

// What every fake shares: a log of the calls made to its methods.
QtObject {
    property var calls: []

    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }])
    }
    function callsTo(name) {
        return calls.filter(call => call.name === name)
    }
}
