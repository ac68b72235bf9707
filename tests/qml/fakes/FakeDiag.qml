import QtQml

// Stands in for the diagnostics manager ("Diag"). Methods record their calls and answer with
// the texts a test put into `answers` (by method name), else with an empty text.
Fake {
    property var items: []
    property bool loading: false
    property bool cacheKnown: false
    property string cacheSize: ""
    property real cacheBytes: 0
    property int cacheGenerations: 0
    property bool cacheClearable: false
    property string cacheClearSize: ""
    property string cacheDir: ""
    property string logPath: ""
    property string launcherLogPath: "C:\\Users\\user\\AppData\\Local\\Vantor PC Launcher\\launcher.log"
    property bool lastClearFailed: false
    property bool clearing: false
    property var answers: ({})

    signal changed()
    signal cacheChanged()
    signal clearFinished(bool ok, string message)

    function answer(name, args, otherwise) {
        record(name, args)
        return answers[name] !== undefined ? answers[name] : otherwise
    }

    function refresh() { record("refresh", arguments) }
    function refreshCache() { record("refreshCache", arguments) }
    function report() { return answer("report", arguments, "") }
    function copyReport() { record("copyReport", arguments) }
    function copyText(text) { record("copyText", arguments) }
    function logTail(lines) { return answer("logTail", arguments, "") }
    function launcherLogTail(lines) { return answer("launcherLogTail", arguments, "") }
    function revealLog() { return answer("revealLog", arguments, false) }
    function revealLogsFolder(offerLogView) { return answer("revealLogsFolder", arguments, false) }
    function revealGameFolder() { return answer("revealGameFolder", arguments, false) }
    function revealConfigFolder() { return answer("revealConfigFolder", arguments, false) }
    function revealCache() { return answer("revealCache", arguments, false) }
    function checkFiles() { return answer("checkFiles", arguments, "") }
    function checkConfig() { return answer("checkConfig", arguments, "") }
    // answers.clearShaderCache is the message of the clear's outcome, announced at once;
    // answers.clearFailed says whether it failed. Without a message the clear stays under way.
    function clearShaderCache() {
        record("clearShaderCache", arguments)
        if (answers.clearShaderCache === undefined)
            return
        lastClearFailed = answers.clearFailed === true
        clearFinished(!lastClearFailed, answers.clearShaderCache)
    }
}
