import QtQuick
import QtTest
import Launcher
import "wrapping.js" as Wrapping
import "keywalk.js" as KeyWalk

Item {
    id: scene
    width: 1280
    height: 760

    Item {
        id: overlay
        anchors.fill: parent
        z: 50
    }

    Component {
        id: pageComponent
        DiagnosticsPage {
            anchors.fill: parent
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: metricsComponent
        FontMetrics {}
    }

    TestCase {
        name: "DiagnosticsPage"
        when: windowShown

        function init() {
            verify(Harness.reset())
            ViewState.overlay = overlay
            Theme.reduced = true
            App.useGame("cindral")
            Diag.items = [
                item("Game", "Game folder", "C:\\Games\\Cindral", "ok", "C:/Games/Cindral"),
                item("Game", "Title ID", "ZKVA40021", "ok"),
                item("PC runtime", "Executable", "CindralPC.exe", "warn", "C:/Games/Cindral/CindralPC.exe"),
                item("Computer", "Memory", "Unknown", "unknown"),
                item("Computer", "Vulkan", "vulkan-1.dll is missing", "error"),
                item("Launcher", "Version", "1.0.0", "something else"),
            ]
            Diag.logPath = "C:\\Games\\Cindral\\logs\\CindralPC.log"
            Diag.cacheDir = "C:\\Games\\Cindral\\cache\\shaders\\ZKVA40021"
        }

        function cleanup() {
            Harness.setLanguage("en")
            scene.width = 1280
            scene.height = 760
        }

        // The id as the manager makes it: the same in either language.
        function item(group, label, value, state, path, id) {
            return { id: id || group + "/" + label, group: group, label: label, value: value, state: state, path: path || "" }
        }

        function createPage() {
            const page = createTemporaryObject(pageComponent, scene)
            verify(page)
            return page
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, scene, { target: target, signalName: signalName })
        }

        function messageOf(messages, index) {
            const args = messages.signalArguments[index]
            return [args[0], args[1]]
        }

        function rows(page) {
            const list = findChild(page, "list")
            tryVerify(() => list.count > 0 && list.itemAtIndex(list.count - 1) !== null, Harness.timeout)
            const result = []
            for (let i = 0; i < list.count; ++i)
                result.push(list.itemAtIndex(i))
            return result
        }

        // The section headers the list made, top to bottom.
        function headers(page) {
            const list = findChild(page, "list")
            rows(page)
            return shownHeaders(list)
        }

        function shownHeaders(list) {
            const found = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const child = list.contentItem.children[i]
                if (child.section !== undefined && child.visible)
                    found.push(child)
            }
            return found.sort((a, b) => a.y - b.y)
        }

        function dialog(name) {
            const found = findChild(overlay, name)
            verify(found, name)
            return found
        }

        function test_refreshWhenCompleted_data() {
            return [
                { tag: "idle", loading: false, refreshes: 1 },
                { tag: "a refresh runs", loading: true, refreshes: 0 },
            ]
        }

        function test_refreshWhenCompleted(data) {
            Diag.loading = data.loading
            const page = createPage()
            compare(Diag.callsTo("refresh").length, data.refreshes)
            compare(findChild(page, "spinner").visible, data.loading)
            compare(findChild(page, "refreshButton").acts, !data.loading)
            verify(findChild(page, "copyReportButton").enabled)
            mouseClick(findChild(page, "refreshButton"))
            compare(Diag.callsTo("refresh").length, data.refreshes + (data.loading ? 0 : 1), "pressed while busy: nothing")
            Diag.loading = false
            mouseClick(findChild(page, "refreshButton"))
            compare(Diag.callsTo("refresh").length, data.refreshes + (data.loading ? 1 : 2))
        }

        // One header per run of rows of one group, shown in capitals whatever the group's case.
        function test_groups() {
            const page = createPage()
            const shown = headers(page)
            compare(shown.map(header => header.text), ["Game", "PC runtime", "Computer", "Launcher"])
            for (const header of shown)
                compare(header.font.capitalization, Font.AllUppercase)
            compare(rows(page).map(row => findChild(row, "label").text),
                    ["Game folder", "Title ID", "Executable", "Memory", "Vulkan", "Version"])
        }

        function test_states_data() {
            return [
                { tag: "ok", index: 0, dot: "ok", value: "text" },
                { tag: "warn", index: 2, dot: "warn", value: "text" },
                { tag: "unknown", index: 3, dot: "textFaint", value: "textFaint" },
                { tag: "error", index: 4, dot: "danger", value: "text" },
                { tag: "any other state", index: 5, dot: "textFaint", value: "text" },
            ]
        }

        function test_states(data) {
            Theme.themeId = "nocturn"
            const row = rows(createPage())[data.index]
            compare(findChild(row, "dot").color, Theme[data.dot])
            compare(findChild(row, "value").color, Theme[data.value])
            compare(findChild(row, "value").textFormat, Text.PlainText)
        }

        function test_rowSizes_data() {
            return [
                { tag: "960x600", width: 960, height: 600 },
                { tag: "1280x760", width: 1280, height: 760 },
                { tag: "2560x1440", width: 2560, height: 1440 },
            ]
        }

        // A short row has its fixed height; a long value wraps and the row grows.
        function test_rowSizes(data) {
            Theme.windowWidth = data.width
            Theme.windowHeight = data.height
            Diag.items = [item("Game", "Short", "x", "ok"),
                          item("Game", "Long", "C:\\" + "VeryLongFolderName".repeat(30), "ok")]
            const shown = rows(createPage())
            compare(shown[0].height, Theme.px(34))
            verify(shown[1].height > Theme.px(34) * 2)
            const value = findChild(shown[1], "value")
            compare(shown[1].height, Math.max(Theme.px(34), value.implicitHeight + Theme.px(14)))
            compare(findChild(shown[0], "dot").width, Theme.px(8))
        }

        // At the smallest window, with the room the desktop design leaves the page, labels wrap
        // rather than cut, and an identifier that would break beside its label goes under it
        // whole; an ordinary value stays beside its label.
        function test_factsAtTheSmallestWindow_data() {
            return [
                { tag: "en", language: "en", label: "Active device (from the log)", user: "User settings" },
                { tag: "ru", language: "ru", label: "Активное устройство (по журналу)", user: "Настройки пользователя" },
            ]
        }
        function test_factsAtTheSmallestWindow(data) {
            verify(Harness.setLanguage(data.language))
            Theme.windowWidth = 960
            Theme.windowHeight = 600
            const contentId = "EP0000-ZKVA40021_00-CINDRALPCEDITION"
            Diag.items = [item("Game", "Content ID", contentId, "ok"),
                          item("PC runtime", data.label, "NVIDIA GeForce RTX 4070 Ti SUPER (driver 552.44)", "ok"),
                          item("PC runtime", data.user, "C:\\Users\\Александра Преображенская\\AppData\\Local\\CindralPC\\user_settings.toml",
                               "ok", "C:/Users/x/user_settings.toml")]
            scene.width = 690
            scene.height = 520
            const page = createPage()
            const shown = rows(page)
            const id = findChild(shown[0], "value")
            tryCompare(id, "lineCount", 1, Harness.timeout)
            verify(id.contentWidth <= id.width + 0.5, id.contentWidth + " > " + id.width)
            const idLabel = findChild(shown[0], "label")
            verify(id.mapToItem(shown[0], 0, 0).y >= idLabel.mapToItem(shown[0], 0, idLabel.height).y, "under its label")
            for (const row of shown) {
                const label = findChild(row, "label")
                const value = findChild(row, "value")
                verify(!label.truncated && label.contentWidth <= label.width + 0.5, label.text)
                verify(value.contentWidth <= value.width + 0.5, value.text)
                verify(value.mapToItem(row, 0, value.height).y <= row.height, "the value inside its row")
                verify(label.mapToItem(row, 0, label.height).y <= row.height, "the label inside its row")
            }
            const device = shown[1]
            verify(findChild(device, "label").lineCount >= 2, "the long label wraps")
            verify(findChild(device, "value").mapToItem(device, 0, 0).x > findChild(device, "label").mapToItem(device, 0, 0).x,
                   "a sentence stays beside its label")
        }

        function shownWhole(item, list) {
            return item !== null && item !== undefined && KeyWalk.inView(item, list)
        }

        function manyFacts() {
            const many = []
            for (const group of ["Game", "PC runtime", "Computer", "Shader cache", "Launcher"]) {
                for (let i = 0; i < 12; ++i)
                    many.push(item(group, group + " fact " + i, "value " + i, "ok", i === 3 ? "C:/Games/Cindral/" + group : ""))
            }
            return many
        }

        // Where in the list an item stands, to tell a wrong stop of Tab: its row and the rows the
        // view has built, in the order the chain of Tab passes them.
        function whereIs(item, list) {
            let row = item
            while (row && row.parent !== list.contentItem)
                row = row.parent
            const built = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const child = list.contentItem.children[i]
                if (child.index !== undefined)
                    built.push(child.index + (child.current ? "*" : "") + (child.visible ? "" : "(hidden)"))
            }
            const place = row ? "row " + row.index + " (" + row.entry.id + (row.current ? ", current" : "") + ")"
                              : "an item outside the list"
            return place + "; current index " + list.currentIndex + "; rows built: " + built.join(" ")
        }

        // The facts are one stop of Tab: it enters at the current fact, marked, and the keys move
        // that fact down to the last group and back, each one brought into view with its mark.
        function test_keysMoveThroughTheFacts_data() {
            return [
                { tag: "Down", from: 0, keys: [[Qt.Key_Down]], to: 1 },
                { tag: "Up at the first fact", from: 0, keys: [[Qt.Key_Up]], to: 0 },
                { tag: "Down into the next group", from: 11, keys: [[Qt.Key_Down]], to: 12 },
                { tag: "Up into the group before", from: 24, keys: [[Qt.Key_Up]], to: 23 },
                { tag: "End", from: 0, keys: [[Qt.Key_End]], to: 59 },
                { tag: "Ctrl+End", from: 5, keys: [[Qt.Key_End, Qt.ControlModifier]], to: 59 },
                { tag: "Home", from: 59, keys: [[Qt.Key_Home]], to: 0 },
                { tag: "Page Down", from: 0, keys: [[Qt.Key_PageDown]], to: "page down" },
                { tag: "Page Up", from: 59, keys: [[Qt.Key_PageUp]], to: "page up" },
                { tag: "Page Down to the end", from: 0, keys: Array(20).fill([Qt.Key_PageDown]), to: 59 },
            ]
        }
        function test_keysMoveThroughTheFacts(data) {
            Theme.windowWidth = 960
            Theme.windowHeight = 600
            Diag.items = manyFacts()
            const page = createPage()
            const list = findChild(page, "list")
            tryVerify(() => list.contentHeight > 3 * list.height, Harness.timeout)
            findChild(page, "copyReportButton").forceActiveFocus(Qt.TabFocusReason)
            // As the window keeps it once Tab has moved the focus.
            ViewState.keyboardFocus = true
            list.currentIndex = data.from
            keyClick(Qt.Key_Tab)
            verify(list.currentItem.activeFocus, "Tab stops at the current fact")
            verify(findChild(list.currentItem, "focusRing").visible)
            verify(KeyWalk.inView(list.currentItem, list), "brought into view")

            for (const [key, modifiers] of data.keys)
                keyClick(key, modifiers || Qt.NoModifier)
            const current = list.currentItem
            if (typeof data.to === "number")
                compare(list.currentIndex, data.to)
            else if (data.to === "page down")
                verify(list.currentIndex > 1 && !shownWhole(list.itemAtIndex(list.currentIndex + 1), list), list.currentIndex)
            else
                verify(list.currentIndex < 58 && !shownWhole(list.itemAtIndex(list.currentIndex - 1), list), list.currentIndex)
            verify(current.activeFocus)
            verify(findChild(current, "focusRing").visible)
            verify(KeyWalk.inView(current, list), "in view: " + current.mapToItem(list, 0, 0).y)
            if (data.to === 0)
                verify(shownWhole(shownHeaders(list).find(header => header.text === "Game"), list), "the first group's heading is in view")
        }

        // Tab reaches the current fact's folder button where the fact names a folder, then the
        // tools; Shift+Tab goes back to the fact and on to the header. Facts without a folder
        // have no such stop.
        function test_tabThroughAFact_data() {
            return [
                { tag: "a fact with a folder", current: 3, button: true },
                { tag: "a fact without one", current: 4, button: false },
            ]
        }
        function test_tabThroughAFact(data) {
            Diag.items = manyFacts()
            const page = createPage()
            const list = findChild(page, "list")
            const focused = () => page.Window.activeFocusItem
            tryVerify(() => list.currentItem !== null, Harness.timeout)
            list.currentIndex = data.current
            const fact = list.currentItem
            const folder = findChild(fact, "folderButton")
            findChild(page, "copyReportButton").forceActiveFocus(Qt.TabFocusReason)
            ViewState.keyboardFocus = true
            verify(!folder.visible, "hidden until the keys or the pointer come to its fact")
            keyClick(Qt.Key_Tab)
            compare(focused(), findChild(fact, "rowFace"))
            compare(folder.visible, data.button)
            if (data.button) {
                keyClick(Qt.Key_Tab)
                compare(focused(), folder)
                verify(ViewState.marksFocus(folder))
                keyClick(Qt.Key_Space)
                compare(Saves.callsTo("reveal").map(call => call.args[0]), ["C:/Games/Cindral/Game"])
            }
            keyClick(Qt.Key_Tab)
            compare(focused(), findChild(page, "gameLogTool"), "the next Tab goes on to the tools, not to " + whereIs(focused(), list))
            verify(!folder.visible)
            verify(!findChild(fact, "focusRing").visible)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused(), findChild(fact, "rowFace"), "Shift+Tab enters at the fact")
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused(), findChild(page, "copyReportButton"))
        }

        // A refresh reads every fact anew: the keys stay on the same fact, where it is now.
        function test_refreshKeepsTheCurrentFact() {
            Diag.items = manyFacts()
            const page = createPage()
            const list = findChild(page, "list")
            tryVerify(() => list.currentItem !== null, Harness.timeout)
            list.currentIndex = 15
            list.positionViewAtIndex(15, ListView.Contain)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            const fact = list.currentItem
            Diag.items = [item("Game", "A fact read first now", "1", "ok")].concat(manyFacts())
            compare(list.currentIndex, 16)
            compare(list.currentItem, fact, "the same row")
            verify(fact.activeFocus)
        }

        // A switch of language gives every fact new texts under the same id: every row stays the
        // one it was (none is built anew), and the keys stay on the same fact.
        function test_languageSwitchKeepsEveryRow() {
            const english = manyFacts()
            Diag.items = english
            const page = createPage()
            const list = findChild(page, "list")
            tryVerify(() => list.currentItem !== null, Harness.timeout)
            list.currentIndex = 7
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            const built = []
            for (let i = 0; i < list.count; ++i) {
                if (list.itemAtIndex(i))
                    built.push([i, list.itemAtIndex(i)])
            }
            verify(built.length > 5)

            Diag.items = english.map(fact => item("Группа " + fact.group, "Факт " + fact.label, fact.value, fact.state, fact.path, fact.id))
            for (const [index, row] of built)
                compare(list.itemAtIndex(index), row, "row " + index)
            compare(list.currentIndex, 7)
            verify(list.currentItem.activeFocus)
            compare(findChild(list.currentItem, "label").text, "Факт Game fact 7")
            verify(shownHeaders(list).some(header => header.text === "Группа Game"), "the headings follow")
        }

        // The log opens at its end with the keys on it: they read it up to its start and back;
        // a click into the text leaves them scrolling, and the next showing starts at the end.
        function test_keysReadTheLog() {
            const lines = []
            for (let i = 0; i < 300; ++i)
                lines.push("[2026-06-14 09:30:00.000] [info] line " + i)
            Diag.answers = { logTail: lines.join("\n") }
            const page = createPage()
            mouseClick(findChild(page, "gameLogTool"))
            const logView = dialog("logView")
            const flick = findChild(logView, "logFlick")
            const keys = findChild(logView, "logKeys")
            const end = flick.contentHeight - flick.height
            verify(end > 0)
            tryCompare(flick, "contentY", end, Harness.timeout)
            verify(keys.activeFocus)
            verify(!findChild(keys, "focusRing").visible, "opened by a click: no mark")
            ViewState.keyboardFocus = true
            verify(findChild(keys, "focusRing").visible, "the mark while the keyboard is in use")
            verify(keys.step > 0 && keys.step < Theme.px(24))

            const cases = [
                [Qt.Key_PageUp, Qt.NoModifier, end - (flick.height - keys.step)],
                [Qt.Key_Up, Qt.NoModifier, end - flick.height],
                [Qt.Key_Home, Qt.ControlModifier, 0],
                [Qt.Key_Down, Qt.NoModifier, keys.step],
                [Qt.Key_End, Qt.NoModifier, end],
                [Qt.Key_Home, Qt.NoModifier, 0],
                [Qt.Key_PageDown, Qt.NoModifier, flick.height - keys.step],
                [Qt.Key_End, Qt.ControlModifier, end],
            ]
            for (const [key, modifiers, expected] of cases) {
                keyClick(key, modifiers)
                compare(flick.contentY, expected, key + " with " + modifiers)
            }

            const body = findChild(logView, "logBody")
            mouseClick(body, 20, body.height - 20)
            verify(body.activeFocus)
            keyClick(Qt.Key_Home)
            compare(flick.contentY, 0, "the keys scroll also from the text")

            keyClick(Qt.Key_Escape)
            tryCompare(logView, "visible", false, Harness.timeout)
            mouseClick(findChild(page, "gameLogTool"))
            tryCompare(flick, "contentY", end, Harness.timeout)
            verify(keys.activeFocus)
        }

        // A long check result opens with the keys on it, as the log does.
        function test_keysReadTheResult() {
            const lines = []
            for (let i = 0; i < 80; ++i)
                lines.push("[OK] C:\\Games\\Cindral\\file" + i + ".bin")
            Diag.answers = { checkFiles: lines.join("\n") }
            const page = createPage()
            mouseClick(findChild(page, "checkFilesTool"))
            const result = dialog("result")
            const keys = findChild(result, "resultKeys")
            const flick = keys.area
            verify(keys.activeFocus)
            compare(flick.contentY, 0)
            keyClick(Qt.Key_End)
            compare(flick.contentY, flick.contentHeight - flick.height)
            keyClick(Qt.Key_Up)
            compare(flick.contentY, flick.contentHeight - flick.height - keys.step)
            keyClick(Qt.Key_Home, Qt.ControlModifier)
            compare(flick.contentY, 0)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Escape)
            verify(!result.opened)

            // Opened again, a result reads from its first line, wherever the last one was left.
            mouseClick(findChild(page, "checkFilesTool"))
            verify(result.opened)
            compare(flick.contentY, 0)
            keyClick(Qt.Key_Escape)
        }

        // The folder button shows only while the pointer is over a row that names a path.
        function test_folderButton() {
            const page = createPage()
            const shown = rows(page)
            const withPath = findChild(shown[0], "folderButton")
            const withoutPath = findChild(shown[1], "folderButton")
            verify(!withPath.visible)
            mouseMove(shown[1], 10, 10)
            verify(!withoutPath.visible)
            mouseMove(shown[0], 10, 10)
            tryVerify(() => withPath.visible, Harness.timeout)
            mouseClick(withPath)
            compare(Saves.callsTo("reveal").map(call => call.args[0]), ["C:/Games/Cindral"])
            mouseMove(shown[1], 10, 10)
            tryVerify(() => !withPath.visible, Harness.timeout)
        }

        function test_copyReport_data() {
            return [
                { tag: "en", language: "en", text: "The report is in the clipboard." },
                { tag: "ru", language: "ru", text: "Отчёт скопирован в буфер обмена." },
            ]
        }

        function test_copyReport(data) {
            verify(Harness.setLanguage(data.language))
            const messages = spy(App, "message")
            const page = createPage()
            mouseClick(findChild(page, "copyReportButton"))
            compare(Diag.callsTo("copyReport").length, 1)
            compare(messages.count, 1)
            compare(messageOf(messages, 0), [data.text, MessageKind.Ok])
        }

        function test_logDialogs_data() {
            return [
                { tag: "game log", tool: "gameLogTool", method: "logTail", lines: 400, path: "C:\\Games\\Cindral\\logs\\CindralPC.log" },
                { tag: "launcher log", tool: "launcherLogTool", method: "launcherLogTail", lines: 300,
                  path: "C:\\Users\\user\\AppData\\Local\\Vantor PC Launcher\\launcher.log" },
            ]
        }

        // The tail is read once, shows in the box alone, scrolled to its end; Copy copies what
        // the box holds, and the folder button shows the game's log in both uses.
        function test_logDialogs(data) {
            const lines = []
            for (let i = 0; i < 200; ++i)
                lines.push("[2026-06-14 09:30:00.000] [info] line " + i + " %1 <b>")
            Diag.answers = { [data.method]: lines.join("\n") }
            const messages = spy(App, "message")
            const page = createPage()
            mouseClick(findChild(page, data.tool))
            compare(Diag.callsTo(data.method).map(call => call.args[0]), [data.lines])
            const logView = dialog("logView")
            verify(logView.opened)
            compare(logView.title, data.path)
            compare(findChild(logView, "logBody").text, lines.join("\n"))
            compare(findChild(logView, "logBody").textFormat, TextEdit.PlainText)
            verify(!findChild(logView, "text").visible)
            const flick = findChild(logView, "logFlick")
            verify(flick.contentHeight > flick.height)
            tryCompare(flick, "contentY", flick.contentHeight - flick.height, Harness.timeout)

            mouseClick(findChild(logView, "copyLogButton"))
            compare(Diag.callsTo("copyText").map(call => call.args[0]), [lines.join("\n")])
            compare(messageOf(messages, 0), ["Copied.", MessageKind.Ok])
            // The game's logs folder; the log is on show already, so a failure offers no view of it.
            mouseClick(findChild(logView, "logFolderButton"))
            compare(Diag.callsTo("revealLogsFolder").map(call => call.args[0]), [false])
            keyClick(Qt.Key_Escape)
            verify(!logView.opened)
        }

        function openAndCloseLog(page) {
            const logView = dialog("logView")
            mouseClick(findChild(page, "gameLogTool"))
            tryCompare(logView, "opacity", 1, Harness.timeout)
            // Drawn at least once while open.
            verify(Harness.waitForFrame(logView))
            keyClick(Qt.Key_Escape)
            tryCompare(logView, "visible", false, Harness.timeout)
            verify(Harness.waitForFrame(scene))
        }

        // A log that ends in one line longer than the tail (a quarter MiB of it, as the manager
        // reads it) is shown whole, copied as read, and showing it again costs nothing more.
        function test_logEndingInOneLongLine() {
            const tail = "0123456789abcdef ".repeat(15421).slice(0, 262144)
            Diag.answers = { logTail: tail }
            const page = createPage()
            openAndCloseLog(page)
            const afterFirst = Harness.memoryInUse()
            verify(afterFirst > 0)
            for (let i = 1; i < 10; ++i)
                openAndCloseLog(page)
            const afterTenth = Harness.memoryInUse()
            const growthMiB = (afterTenth - afterFirst) / 1048576
            verify(growthMiB < 12, "memory grew by " + growthMiB.toFixed(1) + " MiB over nine more showings")

            mouseClick(findChild(page, "gameLogTool"))
            const logView = dialog("logView")
            const shown = findChild(logView, "logBody").text
            compare(shown.replace(/\n/g, ""), tail)
            mouseClick(findChild(logView, "copyLogButton"))
            compare(Diag.callsTo("copyText").map(call => call.args[0]), [tail])
        }

        Component {
            id: plainBox
            TextEdit {
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
            }
        }

        function test_logParagraphs_data() {
            return [
                { tag: "ordinary lines", lengths: [3, 80, 0] },
                { tag: "a line of one paragraph", lengths: [-1, 3] },
                { tag: "one character more", lengths: [+1, 3] },
                { tag: "among short lines", lengths: [1, 5000, 1] },
            ]
        }

        // Only lines longer than a paragraph are broken for the box, and only where the box wraps
        // them anyway: it shows as many lines as it would for the lines unbroken.
        function test_logParagraphs(data) {
            const page = createPage()
            mouseClick(findChild(page, "launcherLogTool"))
            const body = findChild(dialog("logView"), "logBody")
            const paragraph = page.logParagraphLength
            verify(paragraph >= 256 && paragraph <= 512, paragraph)
            const lines = data.lengths.map((length, i) => String.fromCharCode(97 + i).repeat(
                length === -1 ? paragraph : length === +1 ? paragraph + 1 : length))
            const tail = lines.join("\n")
            keyClick(Qt.Key_Escape)
            tryCompare(dialog("logView"), "visible", false, Harness.timeout)
            compare(body.text, "")

            Diag.answers = { launcherLogTail: tail }
            mouseClick(findChild(page, "launcherLogTool"))
            const shown = body.text.split("\n")
            compare(shown.join(""), lines.join(""))
            for (const line of shown)
                verify(line.length <= paragraph, line.length)
            compare(shown.length, lines.reduce((count, line) => count + Math.max(1, Math.ceil(line.length / paragraph)), 0))
            const unbroken = createTemporaryObject(plainBox, scene, { width: body.width, font: body.font, text: tail })
            compare(body.lineCount, unbroken.lineCount)
        }

        // A line of words longer than a paragraph is broken after a space, never inside a word;
        // a run without spaces at the paragraph's full length.
        function test_logParagraphsEndAtSpaces() {
            const page = createPage()
            mouseClick(findChild(page, "launcherLogTool"))
            const paragraph = page.logParagraphLength
            keyClick(Qt.Key_Escape)
            tryCompare(dialog("logView"), "visible", false, Harness.timeout)
            const words = "[2026-06-14 09:30:00.000] [info] settings: written to C:\\Users\\user\\settings.toml; "
            const sentence = words.repeat(Math.ceil(paragraph * 3 / words.length))
            const run = "x".repeat(paragraph * 2 + 5)
            Diag.answers = { launcherLogTail: sentence + "\n" + run }
            mouseClick(findChild(page, "launcherLogTool"))
            const shown = findChild(dialog("logView"), "logBody").text.split("\n")
            compare(shown.join(""), sentence + run)
            const runStart = shown.length - 3
            compare(shown.slice(runStart).map(line => line.length), [paragraph, paragraph, 5])
            for (const line of shown.slice(0, runStart - 1)) {
                verify(line.endsWith(" ") && line.length <= paragraph && line.length >= paragraph / 2,
                       JSON.stringify(line))
            }
        }

        // Values, check results and logs wrap at words; only a path longer than the line breaks
        // inside.
        function test_wrapAtWords() {
            const page = createPage()
            const value = findChild(rows(page)[0], "value")
            let metrics = createTemporaryObject(metricsComponent, scene, { font: value.font })
            const advance = text => metrics.advanceWidth(text)
            let words = Wrapping.threeWideWords(advance, value.width)
            let path = Wrapping.overlongWord(advance, value.width)
            Diag.items = [item("Game", "Words", words, "ok"), item("Game", "Path", path, "ok")]
            const shown = rows(page)
            Wrapping.checkWords(this, findChild(shown[0], "value"))
            Wrapping.checkLongWord(this, findChild(shown[1], "value"))

            for (const [tool, name, method] of [["checkFilesTool", "resultBody", "checkFiles"],
                                                ["gameLogTool", "logBody", "logTail"]]) {
                mouseClick(findChild(page, tool))
                const box = findChild(overlay, name)
                tryVerify(() => box.width > 0, Harness.timeout)
                metrics = createTemporaryObject(metricsComponent, scene, { font: box.font })
                words = Wrapping.threeWideWords(advance, box.width)
                path = Wrapping.overlongWord(advance, box.width)
                for (const [text, check] of [[words, Wrapping.checkWords], [path, Wrapping.checkLongWord]]) {
                    keyClick(Qt.Key_Escape)
                    tryVerify(() => !box.visible, Harness.timeout)
                    Diag.answers = { [method]: text }
                    mouseClick(findChild(page, tool))
                    tryVerify(() => box.visible, Harness.timeout)
                    check(this, box)
                }
                keyClick(Qt.Key_Escape)
            }
        }

        function test_checks_data() {
            return [
                { tag: "files en", language: "en", tool: "checkFilesTool", method: "checkFiles", title: "Game files" },
                { tag: "configuration en", language: "en", tool: "checkConfigTool", method: "checkConfig", title: "Configuration" },
                { tag: "files ru", language: "ru", tool: "checkFilesTool", method: "checkFiles", title: "Файлы игры" },
                { tag: "configuration ru", language: "ru", tool: "checkConfigTool", method: "checkConfig", title: "Конфигурация" },
            ]
        }

        function test_checks(data) {
            verify(Harness.setLanguage(data.language))
            const text = "[OK] Configuration C:\\Games\\Cindral\\CindralPC.toml\n[!!] eboot.bin"
            Diag.answers = { [data.method]: text }
            const page = createPage()
            mouseClick(findChild(page, data.tool))
            compare(Diag.callsTo(data.method).length, 1)
            const result = dialog("result")
            verify(result.opened)
            compare(result.title, data.title)
            compare(findChild(result, "resultBody").text, text)
            compare(page.resultTitle, data.title)
            mouseClick(findChild(result, "acceptButton"))
            verify(!result.opened)
            compare(page.resultText, text)
        }

        function test_folderTools() {
            const page = createPage()
            for (const tool of ["logsFolderTool", "gameFolderTool", "settingsFolderTool", "cacheFolderTool"])
                mouseClick(findChild(page, tool))
            compare(Diag.calls.map(call => call.name).filter(name => name.startsWith("reveal")),
                    ["revealLogsFolder", "revealGameFolder", "revealConfigFolder", "revealCache"])
            // The folder is what was asked for; the log it holds can be offered here.
            compare(Diag.callsTo("revealLogsFolder")[0].args[0], true)
        }

        function test_cacheLine_data() {
            return [
                { tag: "not counted en", language: "en", known: false, size: "", bytes: 0, generations: 0,
                  line: "Counting…", clear: false },
                { tag: "zero bytes en", language: "en", known: true, size: "0 B", bytes: 0, generations: 0,
                  line: "0 B in 0 generations", clear: false },
                { tag: "350 MB en", language: "en", known: true, size: "350 MB", bytes: 367001600, generations: 3,
                  line: "350 MB in 3 generations", clear: true },
                { tag: "one generation en", language: "en", known: true, size: "2.0 KB", bytes: 2048, generations: 1,
                  line: "2.0 KB in 1 generation", clear: true },
                { tag: "not counted ru", language: "ru", known: false, size: "", bytes: 0, generations: 0,
                  line: "Подсчёт…", clear: false },
                { tag: "350 MB ru", language: "ru", known: true, size: "350 МБ", bytes: 367001600, generations: 3,
                  line: "350 МБ в поколениях: 3", clear: true },
            ]
        }

        function test_cacheLine(data) {
            verify(Harness.setLanguage(data.language))
            Diag.cacheKnown = data.known
            Diag.cacheSize = data.size
            Diag.cacheBytes = data.bytes
            Diag.cacheGenerations = data.generations
            Diag.cacheClearable = data.clear
            const page = createPage()
            // A size keeps its unit on its line.
            compare(findChild(page, "cacheLine").text, Texts.wrapping(data.line))
            const clear = findChild(page, "clearCacheTool")
            compare(clear.enabled, data.clear)
            mouseClick(clear)
            compare(dialog("clearConfirm").opened, data.clear)
        }

        function openClearConfirm() {
            Diag.cacheKnown = true
            Diag.cacheSize = "1.5 MB"
            Diag.cacheBytes = 1572864
            Diag.cacheGenerations = 2
            Diag.cacheClearable = true
            Diag.cacheClearSize = "1.5 MB"
            const page = createPage()
            mouseClick(findChild(page, "clearCacheTool"))
            const confirm = dialog("clearConfirm")
            verify(confirm.opened)
            return confirm
        }

        function test_clearConfirmationFollowsTheCache() {
            Diag.cacheDir = "D:\\%2\\cache"
            const confirm = openClearConfirm()
            compare(confirm.text, Texts.wrapping("Only the cache's own generation folders in D:\\%2\\cache are removed (1.5 MB). The next start prepares the shaders again, which takes a few minutes. While the game runs, the cache is cleared at its next start instead."))
            // It promises what a clear removes, which may be less than the cache's size.
            Diag.cacheSize = "2.0 MB"
            Diag.cacheClearSize = "0.5 MB"
            verify(confirm.text.indexOf("(0.5\u00a0MB)") > 0)
            compare(confirm.tone, Theme.danger)
            compare(confirm.acceptKind, "danger")
        }

        function test_escapeClearsNothing() {
            const confirm = openClearConfirm()
            keyClick(Qt.Key_Escape)
            verify(!confirm.opened)
            compare(Diag.callsTo("clearShaderCache").length, 0)
        }

        // The manager's message is shown as it comes; a clear that failed is announced as an
        // error.
        function test_clear_data() {
            return [
                { tag: "removed", message: "Cache generations removed: 2.", failed: false, kind: MessageKind.Info },
                { tag: "request for the running game", message: "The game is running: the cache is cleared at its next start.",
                  failed: false, kind: MessageKind.Info },
                { tag: "a removal failed", message: "Cache generations removed: 1. refused: x", failed: true, kind: MessageKind.Error },
                { tag: "request not written", message: "Could not write the clear request: Is a directory", failed: true,
                  kind: MessageKind.Error },
            ]
        }

        function test_clear(data) {
            Diag.answers = { clearShaderCache: data.message, clearFailed: data.failed }
            const messages = spy(App, "message")
            const confirm = openClearConfirm()
            mouseClick(findChild(confirm, "acceptButton"))
            verify(!confirm.opened)
            compare(Diag.callsTo("clearShaderCache").length, 1)
            compare(messages.count, 1)
            compare(messageOf(messages, 0), [data.message, data.kind])
        }

        // While the manager removes, the page says so and offers no second clear; the outcome is
        // announced when it comes.
        function test_clearUnderWay() {
            const messages = spy(App, "message")
            const confirm = openClearConfirm()
            mouseClick(findChild(confirm, "acceptButton"))
            Diag.clearing = true
            const tool = findChild(scene, "clearCacheTool")
            const spinner = findChild(scene, "clearSpinner")
            verify(!tool.acts)
            verify(spinner.visible)
            compare(messages.count, 0)

            Diag.clearing = false
            Diag.clearFinished(true, "Cache generations removed: 500.")
            verify(tool.acts)
            verify(!spinner.visible)
            compare(messages.count, 1)
            compare(messageOf(messages, 0), ["Cache generations removed: 500.", MessageKind.Info])
        }

        function test_toolTexts_data() {
            return [
                { tag: "en", language: "en", texts: ["Show the game log", "Open the logs folder", "Launcher log", "Game folder",
                                                     "Settings folder", "Check the game files", "Check the configuration",
                                                     "Open the cache folder", "Clear the shader cache"] },
                { tag: "ru", language: "ru", texts: ["Показать журнал игры", "Открыть папку журналов", "Журнал лаунчера",
                                                     "Папка игры", "Папка настроек", "Проверить файлы игры",
                                                     "Проверить конфигурацию", "Открыть папку кэша", "Очистить кэш шейдеров"] },
            ]
        }

        // Every tool is as wide as its column, and the column at least as wide as its widest
        // label needs.
        function test_toolTexts(data) {
            verify(Harness.setLanguage(data.language))
            const page = createPage()
            const tools = ["gameLogTool", "logsFolderTool", "launcherLogTool", "gameFolderTool", "settingsFolderTool",
                           "checkFilesTool", "checkConfigTool", "cacheFolderTool", "clearCacheTool"].map(name => findChild(page, name))
            compare(tools.map(tool => tool.text), data.texts)
            for (const tool of tools) {
                compare(tool.width, tool.parent.width - Theme.px(8))
                compare(tool.height, Theme.px(38))
                verify(tool.implicitWidth <= tool.width, tool.text)
            }
            verify(findChild(page, "toolsPanel").width >= Theme.px(290))
        }
    }
}
