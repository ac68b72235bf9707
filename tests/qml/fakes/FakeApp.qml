import QtQml
import QtQml.Models
import Launcher

// Stands in for the application object ("App"). Properties are writable so that a test can set
// any state; methods only record their calls in `calls`. useGame() and dropGame() change the
// game-related properties together and notify like the real object.
Fake {
    id: app

    property string status: "notfound"
    property bool hasGame: false
    property string detectionReport: ""
    property var detectionCandidates: []
    property var detectionEvidence: []
    property string searchedFolder: "C:\\Games\\Vantor"
    property string profileId: ""
    property string themeId: ""
    property string gameName: ""
    property string shortName: ""
    property string brand: ""
    property string productId: ""
    property string titleId: ""
    property string gameVersion: ""
    property string gameRoot: ""
    property string exePath: ""
    property var missingFiles: []
    property url background: ""
    property url gameIcon: ""
    property string launcherVersion: "1.0.0"
    property string language: "en"
    property string concept: "cinematic"
    property bool reducedEffects: false
    property bool minimizeOnLaunch: true
    property bool restoreAfterExit: true
    property bool minimizeOnLaunchWorks: true
    property string lastLaunchText: ""
    property string playWaitReason: ""
    // What a press of Play does is the application's to say: a test sets it with the state it
    // stands for (a launch, a game running, saves work, the saves' wait).
    property int playAction: PressAction.Off
    property bool screenshotMode: false
    property string initialPage: "home"
    property size contentSize: Qt.size(-1, -1)
    property string graphicsApi: "OpenGL"
    // The messages that wait to be seen, as the real object keeps them: every message() adds
    // one, dismissMessage() takes it out. Whether a message shown counts as seen is the real
    // object's rule: the fake records what the views tell it (messageInView, noticeInView).
    property ListModel messages: ListModel {}
    property int lastMessageId: 0

    // The real object's notify signals, where they differ from the properties' own.
    signal gameChanged()
    signal designChanged()
    signal prefsChanged()
    signal lastLaunchChanged()
    signal requestMinimize()
    signal requestRestore()
    signal message(string text, int kind)
    signal openFailed(string path, bool missing, bool gameLog)
    signal gameLogViewRequested()

    // playAction: what Play does with the game applied; it acts unless told.
    function useGame(id, playAction) {
        const nocturn = id === "nocturn"
        profileId = id
        themeId = id
        shortName = nocturn ? "Nocturn" : "Cindral"
        gameName = "Vantor: " + shortName
        brand = shortName.toUpperCase()
        productId = nocturn ? "NocturnPC" : "CindralPC"
        titleId = nocturn ? "ZKVA51873" : "ZKVA40021"
        gameVersion = "01.00"
        gameRoot = "C:\\Games\\Vantor\\" + shortName
        exePath = gameRoot + "\\" + productId + ".exe"
        status = "detected"
        // Settled before the game shows, as the real object's is.
        app.playAction = playAction === undefined ? PressAction.Acts : playAction
        hasGame = true
        lastLaunchText = "Not launched yet · from this launcher"
        gameChanged()
        lastLaunchChanged()
    }
    function dropGame(newStatus) {
        hasGame = false
        playAction = PressAction.Off
        status = newStatus === undefined ? "notfound" : newStatus
        profileId = themeId = gameName = shortName = brand = productId = titleId = ""
        gameVersion = gameRoot = exePath = lastLaunchText = ""
        missingFiles = []
        background = ""
        gameChanged()
    }

    // As the real model, the messages keep their MessageKind.
    onMessage: (text, kind) => {
        lastMessageId += 1
        messages.append({ messageId: lastMessageId, text: text, kind: kind })
    }
    function dismissMessage(id) {
        record("dismissMessage", arguments)
        for (let i = 0; i < messages.count; ++i) {
            if (messages.get(i).messageId === id) {
                messages.remove(i)
                return
            }
        }
    }

    function messageInView(view, id) { record("messageInView", arguments) }
    function noticeInView(view, notice) { record("noticeInView", arguments) }

    function play() { record("play", arguments) }
    function chooseGame(profileId, root) { record("chooseGame", arguments) }
    function redetect() { record("redetect", arguments) }
    function openGameLog() { record("openGameLog", arguments) }
    function showGameLogView() {
        record("showGameLogView", arguments)
        gameLogViewRequested()
    }
    function takeScreenshot(item) { record("takeScreenshot", arguments) }
    function reportInterfaceReady() { record("reportInterfaceReady", arguments) }
    function reportPageRead() { record("reportPageRead", arguments) }
    function reportShellBuilt(file) { record("reportShellBuilt", arguments) }
    // Formats like the real object, in the language of the moment. Bindings call it, so the
    // dates it was given are kept without a notification, which would make them run again.
    property var formattedDates: []
    function formatDate(t) {
        formattedDates.push(t)
        const english = language === "en"
        if (!(t instanceof Date) || isNaN(t))
            return english ? "Unknown" : "Не определено"
        return english ? t.toLocaleString(Qt.locale("en_US"), "MMMM d, yyyy, HH:mm")
                       : t.toLocaleString(Qt.locale("ru_RU"), "d MMMM yyyy, HH:mm")
    }
    // Under Xvfb there is no window manager to move or resize: the call is only recorded.
    function startSystemMoveResize(window, edges) {
        record("startSystemMoveResize", arguments)
        return false
    }
}
