import QtQuick
import QtQuick.Layouts
import QtTest
import Launcher
import "wrapping.js" as Wrapping

Item {
    id: scene
    width: 700
    height: 500

    Component {
        id: statusComponent
        // As the home screens place it: in a column, under the Play button's row.
        ColumnLayout {
            property alias status: status
            width: 520
            spacing: 0

            Rectangle {
                objectName: "above"
                Layout.preferredHeight: 40
                Layout.fillWidth: true
            }
            GameStatus {
                id: status
                Layout.fillWidth: true
            }
            Rectangle {
                objectName: "below"
                Layout.preferredHeight: 40
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    TestCase {
        name: "GameStatus"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.useGame("cindral")
        }

        function cleanup() {
            Theme.reduced = false
        }

        function colorsEqual(actual, expected) {
            const a = Qt.color(actual), e = Qt.color(expected)
            return Math.abs(a.r - e.r) < 0.003 && Math.abs(a.g - e.g) < 0.003 && Math.abs(a.b - e.b) < 0.003
                && Math.abs(a.a - e.a) < 0.003
        }

        function verifyColor(actual, expected, what) {
            verify(colorsEqual(actual, expected), what + ": " + actual + " is not " + expected)
        }

        function create(properties) {
            const column = createTemporaryObject(statusComponent, scene, {})
            verify(column)
            for (const key in properties)
                column.status[key] = properties[key]
            return column.status
        }

        // Which line shows in which launch state, with its icon, message and colours.
        function test_states_data() {
            const missing = "Some of the game's files are missing: eboot.bin, sce_module"
            const lockWait = "Saves work that was cut short waits, and any saves it set aside stay aside until then: "
                + "cannot create the lock file C:\\Users\\Player\\AppData\\Local\\Vantor\\savedata_backups\\.launcher-restore.lock: "
                + "C:\\Users\\Player\\AppData\\Local\\Vantor\\savedata_backups is a file, not a folder. "
                + "It is tried again every second; backups, restores and Play wait."
            return [
                { tag: "idle, complete", st: "idle", status: "detected", shown: false },
                { tag: "idle, incomplete", st: "idle", status: "incomplete", shown: true, icon: "alert",
                  tone: "warn", message: missing, red: false, actions: false },
                { tag: "preparing", st: "preparing", status: "detected", msg: "Checking the game's files…",
                  shown: true, icon: "info", tone: "info", message: "Checking the game's files…", red: false, actions: false },
                { tag: "starting, incomplete", st: "starting", status: "incomplete", msg: "Starting the game…",
                  details: "Saves copied to C:\\Games\\backup", shown: true, icon: "info", tone: "info",
                  message: "Starting the game…", red: false, actions: false },
                { tag: "running", st: "running", status: "detected", msg: "The game is running",
                  details: "Saves copied to C:\\Games\\backup", shown: true, icon: "check", tone: "ok",
                  message: "The game is running", red: false, actions: false },
                { tag: "error, incomplete", st: "error", status: "incomplete", msg: "The game could not start",
                  details: "CreateProcessW: access denied (Win32 5)", shown: true, icon: "error", tone: "danger",
                  message: "The game could not start", red: true, actions: true },
                // Play is dimmed for the saves: the line says why, a lock file's path included.
                { tag: "idle, Play waits for the saves", st: "idle", status: "detected", wait: lockWait,
                  shown: true, icon: "clock", tone: "info", message: lockWait, red: false, actions: false },
                { tag: "idle, incomplete, Play waits for the saves", st: "idle", status: "incomplete",
                  wait: lockWait, shown: true, icon: "clock", tone: "info", message: lockWait, red: false,
                  actions: false },
                // A launch under way says its own state.
                { tag: "preparing, with a reason to wait", st: "preparing", status: "detected", wait: lockWait,
                  msg: "Checking the game's files…", shown: true, icon: "info", tone: "info",
                  message: "Checking the game's files…", red: false, actions: false },
            ]
        }

        function test_states(data) {
            App.status = data.status
            App.missingFiles = ["eboot.bin", "sce_module"]
            App.playWaitReason = data.wait === undefined ? "" : data.wait
            Game.setState(data.st, data.msg, data.details)
            const status = create()
            compare(status.visible, data.shown)
            const above = findChild(status.parent, "above"), below = findChild(status.parent, "below")
            if (!data.shown) {
                // The caller's layout closes the gap.
                tryCompare(below, "y", above.height, Harness.timeout)
                return
            }
            tryVerify(() => below.y >= above.height + status.height && status.height > 0, Harness.timeout)
            const icon = findChild(status, "statusIcon")
            compare(icon.name, data.icon)
            verifyColor(icon.color, Theme[data.tone], "icon")
            const message = findChild(status, "statusMessage")
            compare(message.text, data.wait === undefined ? data.message : Texts.wrapping(data.message))
            verifyColor(message.color, data.red ? Theme.danger : Theme.text, "message")
            compare(findChild(status, "statusDetails").visible, data.details !== undefined)
            compare(findChild(status, "statusActions").visible, data.actions)
        }

        // Long details show four lines, the last one elided; a compact line shows none.
        function test_details() {
            const lines = []
            for (let i = 1; i <= 7; ++i)
                lines.push("C:\\Games\\Vantor\\Cindral\\missing-file-" + i + ".bin")
            Game.setState("error", "The game's files are incomplete", lines.join("\n"))
            const status = create()
            const details = findChild(status, "statusDetails")
            verify(details.visible)
            compare(details.text, Texts.wrapping(lines.join("\n")))
            compare(details.maximumLineCount, 4)
            compare(details.lineCount, 4)
            verify(details.truncated)
            compare(details.font.pixelSize, Theme.px(11))

            status.compact = true
            verify(!details.visible)
            verify(findChild(status, "statusActions").visible)
        }

        // Details wrap at words; only a path longer than the line breaks inside.
        function test_detailsWrapAtWords() {
            Game.setState("error", "The game failed to start", "x")
            const details = findChild(create(), "statusDetails")
            tryVerify(() => details.width > 0, Harness.timeout)
            const metrics = createTemporaryObject(metricsComponent, scene, { font: details.font })
            const advance = text => metrics.advanceWidth(text)
            const words = Wrapping.threeWideWords(advance, details.width)
            const path = Wrapping.overlongWord(advance, details.width)
            Game.setState("error", "The game failed to start", words)
            Wrapping.checkWords(this, details)
            Game.setState("error", "The game failed to start", path)
            Wrapping.checkLongWord(this, details)
        }

        // After a failure the two actions open the log and dismiss the error; dismissing brings
        // the missing-files warning back when the game is incomplete.
        function test_actions() {
            App.status = "incomplete"
            App.missingFiles = ["eboot.bin"]
            Game.setState("error", "The game ended before its window appeared", "exit code 0xC0000005")
            const status = create()
            const openLog = findChild(status, "openLogButton")
            const dismiss = findChild(status, "dismissButton")
            compare(openLog.text, "Open the log")
            compare(openLog.iconName, "file-text")
            compare(openLog.kind, "secondary")
            verify(openLog.compact)
            compare(dismiss.text, "Dismiss")
            compare(dismiss.kind, "ghost")
            compare(dismiss.iconName, "")
            // Left-aligned under the message, "Open the log" first.
            compare(openLog.mapToItem(status, 0, 0).x, 0)
            verify(dismiss.mapToItem(status, 0, 0).x > openLog.width)

            mouseClick(openLog)
            compare(App.callsTo("openGameLog").length, 1)
            compare(Game.state, "error")

            mouseClick(dismiss)
            compare(Game.callsTo("acknowledge").length, 1)
            compare(Game.state, "idle")
            verify(status.visible)
            compare(findChild(status, "statusMessage").text, "Some of the game's files are missing: eboot.bin")
            verify(!findChild(status, "statusActions").visible)

            App.status = "detected"
            verify(!status.visible)
        }

        // A file name that looks like a placeholder is shown as it is; an empty list leaves
        // nothing after the colon.
        function test_missingFilesSentence_data() {
            return [
                { tag: "placeholder-like name", lang: "en", files: ["CindralPC.toml (line %1: %2)", "eboot.bin"],
                  text: "Some of the game's files are missing: CindralPC.toml (line %1: %2), eboot.bin" },
                { tag: "empty list", lang: "en", files: [], text: "Some of the game's files are missing: " },
                { tag: "russian", lang: "ru", files: ["eboot.bin", "sce_module"],
                  text: "Не хватает части файлов игры: eboot.bin, sce_module" },
            ]
        }

        function test_missingFilesSentence(data) {
            verify(Harness.setLanguage(data.lang))
            App.status = "incomplete"
            App.missingFiles = data.files
            const status = create()
            compare(findChild(status, "statusMessage").text, data.text)
            compare(findChild(status, "statusMessage").textFormat, Text.PlainText)
        }

        // The actions wrap onto a second line rather than leave a narrow line (the desktop
        // sidebar, Russian labels); where they fit they stay side by side.
        function test_actionsWrap_data() {
            return [
                { tag: "ru, narrow", lang: "ru", width: 170, oneLine: false },
                { tag: "en, narrow", lang: "en", width: 150, oneLine: false },
                { tag: "ru, wide", lang: "ru", width: 520, oneLine: true },
                { tag: "en, wide", lang: "en", width: 520, oneLine: true },
            ]
        }

        function test_actionsWrap(data) {
            verify(Harness.setLanguage(data.lang))
            Game.setState("error", "The game could not start", "exit code 1")
            const column = createTemporaryObject(statusComponent, scene, { width: data.width })
            verify(column)
            const status = column.status
            const actions = findChild(status, "statusActions")
            const openLog = findChild(status, "openLogButton")
            const dismiss = findChild(status, "dismissButton")
            const gap = Theme.px(8)
            tryCompare(status, "width", data.width, Harness.timeout)
            verify(waitForItemPolished(actions))
            compare(openLog.width, openLog.implicitWidth)
            compare(dismiss.width, dismiss.implicitWidth)
            // Otherwise the narrow rows would not test the wrap.
            compare(openLog.width + gap + dismiss.width <= data.width, data.oneLine)

            const first = openLog.mapToItem(status, 0, 0), second = dismiss.mapToItem(status, 0, 0)
            compare(first.x, 0)
            verify(first.x + openLog.width <= status.width)
            verify(second.x + dismiss.width <= status.width)
            if (data.oneLine) {
                compare(second.x, openLog.width + gap)
                compare(second.y, first.y)
            } else {
                compare(second.x, 0)
                compare(second.y, first.y + openLog.height + gap)
            }
            // The second line takes its room in the caller's layout.
            const below = findChild(column, "below")
            tryVerify(() => below.y >= actions.mapToItem(column, 0, 0).y + actions.height, Harness.timeout)
            verify(actions.height >= (data.oneLine ? openLog.height : openLog.height + gap + dismiss.height))
        }

        function test_russianActions() {
            verify(Harness.setLanguage("ru"))
            Game.setState("error", "Игра не запустилась")
            const status = create()
            compare(findChild(status, "openLogButton").text, "Открыть журнал")
            compare(findChild(status, "dismissButton").text, "Скрыть")
        }
    }
}
