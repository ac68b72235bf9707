import QtQuick
import QtQuick.Window
import QtTest
import Launcher
import "clock.js" as Clock

TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown
    width: 100
    height: 100

    readonly property url picture: "qrc:/brand/launcher.svg"
    property var backdrops: []

    Connections {
        target: Theme
        function onBackdropChanged() {
            testCase.backdrops = testCase.backdrops.concat([Theme.backdrop])
        }
    }

    Component {
        id: mainComponent
        Main {}
    }

    // Item lists are not JavaScript arrays in every Qt the launcher builds with.
    function listed(list) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i])
        return out
    }

    function init() {
        Harness.reset()
    }

    function openWindow(properties) {
        const window = createTemporaryObject(mainComponent, testCase, properties || {})
        verify(window !== null)
        tryVerify(() => window.visibility !== Window.Hidden, Harness.timeout)
        tryVerify(() => window.built, Harness.timeout, "the shell or the detection screen is built")
        return window
    }

    function activate(window) {
        window.requestActivate()
        tryVerify(() => window.active, Harness.timeout, "the window takes the focus")
    }

    function part(window, name) {
        return findChild(window.contentItem, name)
    }

    function withGame(concept, page) {
        App.concept = concept
        App.initialPage = page
        App.useGame(concept === "neon" ? "nocturn" : "cindral")
        App.background = picture
    }

    function test_layersByConcept_data() {
        return [
            { tag: "cinematic home", concept: "cinematic", page: "home", opacity: 1, scale: 1.035, align: Image.AlignHCenter, ambient: true, intensity: 1, shell: "cinematic" },
            { tag: "cinematic saves", concept: "cinematic", page: "saves", opacity: 1, scale: 1, align: Image.AlignHCenter, ambient: true, intensity: 0.45, shell: "cinematic" },
            { tag: "neon home", concept: "neon", page: "home", opacity: 1, scale: 1, align: Image.AlignRight, ambient: true, intensity: 1, shell: "neon" },
            { tag: "neon settings", concept: "neon", page: "settings", opacity: 1, scale: 1, align: Image.AlignRight, ambient: false, intensity: 0.45, shell: "neon" },
            { tag: "desktop home", concept: "desktop", page: "home", opacity: 0.22, scale: 1, align: Image.AlignHCenter, ambient: false, intensity: 1, shell: "desktop" },
            { tag: "unknown concept home", concept: "retro", page: "home", opacity: 1, scale: 1, align: Image.AlignHCenter, ambient: true, intensity: 1, shell: "cinematic" },
            { tag: "unknown concept saves", concept: "retro", page: "saves", opacity: 1, scale: 1, align: Image.AlignHCenter, ambient: false, intensity: 0.45, shell: "cinematic" },
            { tag: "unknown page", concept: "cinematic", page: "credits", opacity: 1, scale: 1, align: Image.AlignHCenter, ambient: true, intensity: 0.45, shell: "cinematic" },
        ]
    }
    function test_layersByConcept(data) {
        withGame(data.concept, data.page)
        const window = openWindow()
        const art = part(window, "artBackground")
        const ambient = part(window, "ambient")
        const shell = part(window, "shell")
        verify(art.visible)
        verify(!part(window, "noGameGradient").visible)
        compare(art.artOpacity, data.opacity)
        compare(art.artScale, data.scale)
        compare(art.alignment, data.align)
        compare(ambient.visible, data.ambient)
        compare(ambient.intensity, data.intensity)
        const expectedShell = { cinematic: CinematicShell, neon: NeonShell, desktop: DesktopShell }[data.shell]
        verify(shell.item instanceof expectedShell)
        compare(shell.item.page, data.page)
        compare(part(window, "detection").item, null)
        compare(window.title, "Vantor: " + App.shortName + " \u2014 PC Launcher")
    }

    function test_reducedEffects() {
        withGame("cinematic", "home")
        App.reducedEffects = true
        const window = openWindow()
        verify(Theme.reduced)
        compare(part(window, "artBackground").artScale, 1)
        verify(!part(window, "ambient").visible)
        verify(!window.animate)
    }

    // The scene graph that the window reports decides, not the platform plugin: these tests run
    // on the display's plugin, which can draw with the software scene graph too.
    function test_effectsFollowTheSceneGraph_data() {
        return [
            { tag: "OpenGL", api: "OpenGL", effects: true },
            { tag: "software", api: "Software", effects: false },
        ]
    }
    function test_effectsFollowTheSceneGraph(data) {
        withGame("desktop", "home")
        App.graphicsApi = data.api
        const window = openWindow()
        compare(Theme.softwareScene, !data.effects)
        compare(Theme.effects, data.effects)
        const tile = findChild(window.contentItem, "lastLaunchTile")
        verify(tile !== null)
        tryVerify(() => Theme.backdrop !== null, Harness.timeout, "the blurred art is published")
        compare(tile.sampling, data.effects, "glass, or its plain surface")
        // The banner's rounded mask is an effect too: without it the art shows unmasked.
        compare(findChild(window.contentItem, "bannerEffect").visible, data.effects)
        compare(findChild(window.contentItem, "bannerArt").visible, !data.effects)

        // The report comes after the window exists, when the scene graph has started.
        App.graphicsApi = data.effects ? "Software" : "OpenGL"
        compare(Theme.effects, !data.effects)
        compare(tile.sampling, !data.effects)
    }

    function test_detectionScreens_data() {
        return [
            { tag: "not found", status: "notfound", view: "notfound" },
            { tag: "incomplete, no game", status: "incomplete", view: "notfound" },
            { tag: "ambiguous", status: "ambiguous", view: "ambiguity" },
        ]
    }
    function test_detectionScreens(data) {
        App.status = data.status
        const window = openWindow()
        const detection = part(window, "detection")
        verify(detection.item instanceof (data.view === "ambiguity" ? AmbiguityView : NotFoundView))
        compare(detection.item.width, window.width)
        verify(part(window, "noGameGradient").visible)
        verify(!part(window, "artBackground").visible)
        verify(!part(window, "ambient").visible)
        compare(part(window, "shell").item, null)
        verify(part(window, "windowTitleBar").visible)
        compare(window.title, "Vantor PC Launcher")
        verify(Qt.colorEqual(Theme.bg, "#0e0f12"), "the neutral look")
    }

    function test_choosingAGameOpensTheShellOnTheCurrentPage() {
        App.status = "ambiguous"
        const window = openWindow()
        activate(window)
        keyClick(Qt.Key_3, Qt.ControlModifier)
        compare(window.page, "saves")
        App.useGame("cindral")
        const shell = part(window, "shell")
        verify(shell.item instanceof CinematicShell)
        compare(shell.item.page, "saves")
        compare(part(window, "detection").item, null)
        verify(!part(window, "windowTitleBar").visible)
        compare(Saves.callsTo("refreshIfIdle").length, 1, "the saves page was created, once")
        App.dropGame()
        compare(part(window, "shell").item, null)
        verify(part(window, "detection").item instanceof NotFoundView)
        compare(window.page, "saves", "the page survives the loss of the game")
    }

    // The shell is built after the first frame, from its file, and still opens on the window's
    // page: no page is built and then left behind it.
    function test_shellOpensOnTheWindowsPage() {
        withGame("cinematic", "saves")
        const window = openWindow()
        const slots = listed(part(window, "pages").children).filter(child => child.name !== undefined)
        compare(slots.length, 4)
        verify(slots.find(slot => slot.name === "saves").item instanceof SavesPage)
        for (const name of ["home", "settings", "diagnostics"])
            compare(slots.find(slot => slot.name === name).item, null, name)
        compare(Saves.callsTo("refreshIfIdle").length, 1)
    }

    function test_navigationFromTheShell() {
        withGame("neon", "home")
        const window = openWindow()
        part(window, "shell").item.navigate("diagnostics")
        compare(window.page, "diagnostics")
        compare(part(window, "shell").item.page, "diagnostics")
        App.concept = "desktop"
        verify(part(window, "shell").item instanceof DesktopShell)
        compare(part(window, "shell").item.page, "diagnostics", "a new shell opens on the current page")
        // Each shell built is reported once, as it replaces the one before.
        compare(App.callsTo("reportShellBuilt").map(call => call.args[0]),
                ["shells/NeonShell.qml", "shells/DesktopShell.qml"])
    }

    function test_shortcuts() {
        const window = openWindow()
        activate(window)
        const keys = [[Qt.Key_2, "settings"], [Qt.Key_3, "saves"], [Qt.Key_4, "diagnostics"], [Qt.Key_1, "home"]]
        for (const [key, page] of keys) {
            keyClick(key, Qt.ControlModifier)
            compare(window.page, page)
        }
        window.page = "credits"
        keyClick(Qt.Key_1, Qt.ControlModifier)
        compare(window.page, "home", "Ctrl+1 leads back from an unknown page")
    }

    function test_saveShortcutOnlyWithPendingEdits() {
        withGame("cinematic", "settings")
        const window = openWindow()
        activate(window)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        compare(GameSettings.callsTo("save").length, 0, "nothing pending: the shortcut is off")
        GameSettings.dirty = true
        keyClick(Qt.Key_S, Qt.ControlModifier)
        compare(GameSettings.callsTo("save").length, 1)
    }

    // Closing the window with setting edits pending asks first, by the title bar's button as by
    // the window system's close; a close with nothing pending is immediate. The window closes
    // only once the edits are written or given up.
    function test_closingWithPendingEdits_data() {
        return [
            { tag: "nothing pending", pending: false, closed: true, saves: 0 },
            { tag: "save", pending: true, answer: "acceptButton", saveWrites: true, closed: true, saves: 1 },
            { tag: "the save fails", pending: true, answer: "acceptButton", saveWrites: false, closed: false, saves: 1 },
            { tag: "don't save", pending: true, answer: "alternativeButton", closed: true, saves: 0 },
            { tag: "cancel", pending: true, answer: "rejectButton", closed: false, saves: 0 },
            { tag: "Escape", pending: true, answer: "Escape", closed: false, saves: 0 },
            { tag: "the title bar's close button", pending: true, byButton: true, answer: "alternativeButton", closed: true, saves: 0 },
        ]
    }
    function test_closingWithPendingEdits(data) {
        withGame("cinematic", "settings")
        const window = openWindow()
        activate(window)
        GameSettings.dirty = data.pending
        GameSettings.pendingCount = data.pending ? 2 : 0
        GameSettings.saveOutcome = () => {
            if (data.saveWrites)
                GameSettings.dirty = false
            return data.saveWrites
        }
        if (data.byButton)
            mouseClick(part(window, "closeButton"))
        else
            window.close()
        const question = part(window, "closeQuestion")
        if (!data.pending) {
            verify(!window.visible, "closed at once")
            compare(question.status, Loader.Null, "nothing was asked")
            return
        }
        verify(window.visible, "the window waits for the answer")
        const dialog = question.item
        verify(dialog && dialog.opened)
        compare(findChild(dialog, "title").text, "Save the changes before closing?")
        compare(findChild(dialog, "text").text, "Unsaved changes: 2. Closing without saving discards them.")
        compare(["alternativeButton", "rejectButton", "acceptButton"].map(name => findChild(dialog, name).text),
                ["Don't save", "Cancel", "Save"])
        verify(dialog.holdsFocus(), "the keyboard is in the question")
        if (data.answer === "Escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(findChild(dialog, data.answer))
        verify(!dialog.opened)
        compare(GameSettings.callsTo("save").length, data.saves)
        tryVerify(() => window.visible === !data.closed, Harness.timeout, data.closed ? "closed" : "still open")
        if (!data.closed)
            verify(GameSettings.dirty, "the edits are still pending")
    }

    function test_aPathThatNothingOpensIsSaid_data() {
        return [
            { tag: "a folder", missing: false, gameLog: false, buttons: ["", "Close"],
              text: "No application on this computer opened it. Copy the path to open it another way." },
            { tag: "the game's log", missing: false, gameLog: true, buttons: ["Close", "Show the log here"],
              text: "No application on this computer opened it. Copy the path to open it another way, or read the log here." },
            { tag: "no log yet", missing: true, gameLog: true, buttons: ["", "Close"],
              text: "Nothing is at this path yet, so there is nothing to open." },
        ]
    }
    function test_aPathThatNothingOpensIsSaid(data) {
        withGame("desktop", "home")
        const window = openWindow()
        // A button of the shown page was pressed: the page has loaded and taken its focus.
        tryVerify(() => window.loaded, Harness.timeout, "the shown page has loaded")
        activate(window)
        const path = "C:\\Games\\Vantor\\logs\\%1 CindralPC.log"
        App.openFailed(path, data.missing, data.gameLog)
        const dialog = part(window, "openFailed").item
        verify(dialog && dialog.opened)
        // The window system may hand the window its keyboard a moment after it reads as active.
        tryVerify(() => dialog.holdsFocus(), Harness.timeout, "the keyboard is in the message")
        const title = findChild(dialog, "title")
        compare(title.text, "It could not be opened")
        compare(findChild(dialog, "text").text, data.text)
        // The badge stands beside the title's line, not where a row laid out at no width put it.
        const badge = findChild(dialog, "badge")
        const besideTitle = () => {
            const middle = badge.mapToItem(dialog, 0, badge.height / 2).y
            const top = title.mapToItem(dialog, 0, 0).y
            return middle > top && middle < top + title.implicitHeight
        }
        tryVerify(besideTitle, Harness.timeout, "the badge beside the title")
        compare(Texts.unwrapped(findChild(dialog, "pathText").text), path, "the path as it is, to select")
        compare(["rejectButton", "acceptButton"].map(name => findChild(dialog, name).visible ? findChild(dialog, name).text : ""),
                data.buttons)
        mouseClick(findChild(dialog, "copyPathButton"))
        compare(Diag.callsTo("copyText").map(call => call.args[0]), [path])
        verify(dialog.opened, "copying leaves the path on show")

        mouseClick(findChild(dialog, "acceptButton"))
        verify(!dialog.opened)
        const offered = data.gameLog && !data.missing
        compare(window.page, offered ? "diagnostics" : "home")
        compare(App.callsTo("showGameLogView").length, offered ? 1 : 0)
        if (!offered)
            return
        const logView = findChild(window.contentItem, "logView")
        tryVerify(() => logView.opened, Harness.timeout, "the log in the launcher's own view")
        keyClick(Qt.Key_Escape)
        verify(!logView.opened)
        tryVerify(() => part(window, "nav_diagnostics").activeFocus, Harness.timeout, "the focus on the page's entry")
    }

    // The focus mark shows wherever the keyboard left the focus, also where the focus came back
    // by itself (a dialog closed with Escape), and never after a click.
    function test_focusMarkFollowsTheKeyboard() {
        withGame("cinematic", "settings")
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout, "the page is there to take the keys")
        let button = null
        for (let i = 0; i < 20 && !button; ++i) {
            keyClick(Qt.Key_Tab)
            const focused = window.activeFocusItem
            if (focused && focused.focusReason !== undefined && findChild(focused, "focusRing"))
                button = focused
        }
        verify(button, "Tab reaches a button with a focus ring")
        const ring = findChild(button, "focusRing")
        verify(ViewState.keyboardFocus)
        verify(ring.visible)

        GameSettings.dirty = true
        window.close()
        const dialog = part(window, "closeQuestion").item
        verify(dialog.holdsFocus())
        keyClick(Qt.Key_Escape)
        verify(button.activeFocus, "the focus is back on the button")
        verify(!button.visualFocus, "given back, not moved by the keyboard")
        verify(ring.visible, "the mark is back too")

        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(!button.activeFocus)
        mouseClick(button)
        verify(button.activeFocus)
        verify(!ViewState.keyboardFocus)
        verify(!ring.visible, "no mark after a click")
        window.close()
        verify(part(window, "closeQuestion").item.opened)
        keyClick(Qt.Key_Escape)
        verify(button.activeFocus)
        verify(!ring.visible, "none when the focus comes back after a click either")
        keyClick(Qt.Key_Tab)
        verify(ViewState.keyboardFocus)
        GameSettings.dirty = false
    }

    // The close question opens on "Save", marked however the window was being used, and Enter
    // saves and closes.
    function test_closeQuestionOpensOnSave_data() {
        return [
            { tag: "after a click", keyboard: false },
            { tag: "while the keyboard is in use", keyboard: true },
        ]
    }
    function test_closeQuestionOpensOnSave(data) {
        withGame("cinematic", "settings")
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const entry = part(window, "nav_saves")
        if (data.keyboard)
            entry.forceActiveFocus(Qt.TabFocusReason)
        else
            mouseClick(entry)
        compare(ViewState.keyboardFocus, data.keyboard)
        GameSettings.dirty = true
        GameSettings.pendingCount = 1
        GameSettings.saveOutcome = () => {
            GameSettings.dirty = false
            return true
        }
        window.close()
        const dialog = part(window, "closeQuestion").item
        const save = findChild(dialog, "acceptButton")
        verify(save.activeFocus, "the focus is on Save")
        verify(findChild(save, "focusRing").visible, "with its mark")
        compare(ViewState.keyboardFocus, data.keyboard, "the window's way of use is left as it was")
        keyClick(Qt.Key_Return)
        compare(GameSettings.callsTo("save").length, 1)
        tryVerify(() => !window.visible, Harness.timeout, "closed once saved")
    }

    // Ctrl+1 to Ctrl+4 leave the focus, marked, on the navigation's entry of the page they show.
    function test_pageShortcutsFocusTheEntry_data() {
        return ["cinematic", "neon", "desktop"].map(concept => ({ tag: concept, concept: concept }))
    }
    function test_pageShortcutsFocusTheEntry(data) {
        withGame(data.concept, "home")
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const keys = [[Qt.Key_2, "settings"], [Qt.Key_3, "saves"], [Qt.Key_4, "diagnostics"], [Qt.Key_1, "home"]]
        for (const [key, page] of keys) {
            keyClick(key, Qt.ControlModifier)
            const entry = part(window, "nav_" + page)
            verify(entry.activeFocus, page)
            verify(findChild(entry, "focusRing").visible, page + " marked")
        }
    }

    // A change of page asked from inside a page leaves the focus where Ctrl+1 to Ctrl+4 would:
    // on the page's own navigation entry, marked when the keyboard asked, so that Enter does not
    // lead back out of it. A click leaves no mark.
    function test_pageChangeFromAPageFocusesItsEntry_data() {
        return [
            { tag: "cinematic, settings beside Play", concept: "cinematic", control: "settingsButton", page: "settings", keys: true },
            { tag: "desktop, quick action Saves", concept: "desktop", control: "savesAction", page: "saves", keys: true },
            { tag: "desktop, cache tile clicked", concept: "desktop", control: "cacheTile", page: "diagnostics", keys: false },
            { tag: "neon, profile tile clicked", concept: "neon", control: "profileTile", page: "settings", keys: false },
        ]
    }
    function test_pageChangeFromAPageFocusesItsEntry(data) {
        withGame(data.concept, "home")
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const control = part(window, data.control)
        if (data.keys) {
            control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        } else {
            mouseClick(control)
        }
        compare(window.page, data.page)
        const entry = part(window, "nav_" + data.page)
        // Past the turn in which the home page's controls were disabled under the focus.
        verify(Harness.waitForFrame(window.contentItem))
        tryVerify(() => entry.activeFocus, Harness.timeout, "the page's entry has the focus")
        compare(ViewState.marksFocus(entry), data.keys, "marked only when the keyboard asked")
        keyClick(Qt.Key_Return)
        compare(window.page, data.page, "Enter stays on the page")
    }

    // While a dialog is open the page keys do nothing; when it closes, by Escape or by one of its
    // buttons, the control that opened it has the focus again, marked, and Tab goes on from it.
    function test_dialogsKeepThePageAndGiveTheFocusBack_data() {
        const rows = []
        const dialogs = [
            { name: "a folder that nothing opened", page: "saves", opener: "savesFolderButton", dialog: "openFailedDialog", failed: true, button: "acceptButton" },
            { name: "restore", page: "saves", opener: "restoreButton", dialog: "restoreConfirm", button: "rejectButton" },
            { name: "clear the cache", page: "diagnostics", opener: "clearCacheTool", dialog: "clearConfirm", button: "rejectButton" },
            { name: "check result", page: "diagnostics", opener: "checkConfigTool", dialog: "result", button: "acceptButton" },
        ]
        for (const concept of ["cinematic", "desktop"]) {
            for (const row of dialogs) {
                for (const by of ["Escape", "button"])
                    rows.push(Object.assign({ tag: concept + ", " + row.name + ", " + by, concept: concept, by: by }, row))
            }
        }
        return rows
    }
    function test_dialogsKeepThePageAndGiveTheFocusBack(data) {
        withGame(data.concept, data.page)
        Saves.listedBackups = [{ name: "backup", path: "C:\\b\\backup", size: "2 MB", saves: 1, hasTitle: true,
                           created: new Date(2026, 5, 14, 9, 30) }]
        Diag.cacheKnown = true
        Diag.cacheClearable = true
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const opener = part(window, data.opener)
        tryVerify(() => opener && Keyboard.takesFocus(opener), Harness.timeout, "the opener is there")
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        // The desktop's answer that it opened nothing comes later, from the file manager.
        if (data.failed)
            App.openFailed("C:\\Games\\Cindral\\userdata\\home", false, false)
        const dialog = findChild(window.contentItem, data.dialog)
        verify(dialog && dialog.opened, "the dialog is open")
        tryVerify(() => dialog.holdsFocus(), Harness.timeout, "the keyboard is in the dialog")
        for (const key of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4])
            keyClick(key, Qt.ControlModifier)
        compare(window.page, data.page, "the page under the dialog stays")
        compare(ViewState.openDialogs, 1)
        verify(dialog.opened)
        verify(dialog.holdsFocus(), "the dialog keeps the keyboard")

        if (data.by === "Escape") {
            keyClick(Qt.Key_Escape)
        } else {
            findChild(dialog, data.button).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        }
        verify(!dialog.opened)
        compare(ViewState.openDialogs, 0)
        verify(Harness.waitForFrame(window.contentItem))
        focusSettlesOn(window, opener, "the control that opened the dialog")
        keyClick(Qt.Key_Tab)
        const next = window.activeFocusItem
        verify(next !== opener && Keyboard.encloses(part(window, "shell"), next), "Tab goes on from it")
        verify(next.objectName !== "playButton", "not from the top of the window")
        keyClick(Qt.Key_3, Qt.ControlModifier)
        compare(window.page, "saves", "the page keys work again")
    }

    // Dismissing the repair's notice takes its button away with it: the focus goes on, marked,
    // to the control after the notice, and the next Tab from there.
    function test_focusAfterDismissingTheRepairNotice_data() {
        return [
            { tag: "with saves", saves: 1, next: "savesList", concept: "cinematic" },
            { tag: "no saves", saves: 0, next: "backupsFolderButton", concept: "desktop" },
        ]
    }
    function test_focusAfterDismissingTheRepairNotice(data) {
        withGame(data.concept, "saves")
        const save = { user: "1000", dir: "SAVE0001", path: "C:\\saves\\SAVE0001", title: "The Ashen Road", subtitle: "",
                       detail: "", icon: "", size: "1.2 MB", modified: new Date(2026, 4, 2, 10, 0) }
        Saves.saves = data.saves ? [save] : []
        Saves.listedBackups = [{ name: "backup", path: "C:\\b\\backup", size: "2 MB", saves: 1, hasTitle: true,
                           created: new Date(2026, 5, 14, 9, 30) }]
        Saves.repairNotice = "An interrupted restore of the saves was undone, the saves are as they were: 1000/savedata/ZKVA40021."
        Saves.repairNoticeOk = true
        const window = openWindow({ width: 960, height: 600 })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const dismiss = part(window, "dismissNoticeButton")
        dismiss.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(Saves.callsTo("dismissRepairNotice").length, 1)
        verify(!part(window, "repairNotice").visible)
        verify(Harness.waitForFrame(window.contentItem))
        // A list's stop is its current row.
        const next = data.next === "savesList" ? part(window, data.next).currentItem : part(window, data.next)
        focusSettlesOn(window, next, "the control after the notice")
        keyClick(Qt.Key_Tab)
        verify(window.activeFocusItem !== next && window.activeFocusItem.activeFocusOnTab, "Tab goes on from it")
    }

    // A button that its own work makes busy keeps the focus and its mark: the next key goes to
    // it, which ignores it, and to no control beside it. Play is busy through the launch its press
    // started and the game's run.
    function test_busyButtonKeepsTheFocus_data() {
        return [
            { tag: "back up now", page: "saves", button: "backupNowButton", manager: "Saves", busy: "busy", action: "backupAction", call: "backupNow" },
            { tag: "saves, refresh", page: "saves", button: "refreshButton", manager: "Saves", busy: "busy", call: "refreshFromDisk" },
            { tag: "diagnostics, refresh", page: "diagnostics", button: "refreshButton", manager: "Diag", busy: "loading", call: "refresh" },
            { tag: "play, preparing", page: "home", button: "playButton", manager: "App", state: "preparing", call: "play" },
            { tag: "play, game running", page: "home", button: "playButton", manager: "App", state: "running", call: "play" },
        ]
    }
    function test_busyButtonKeepsTheFocus(data) {
        withGame("cinematic", data.page)
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const manager = { Saves: Saves, Diag: Diag, App: App }[data.manager]
        const work = on => {
            // The launch that the press asked for is Play's own, as the application says.
            if (data.state) {
                App.playAction = on ? PressAction.Busy : PressAction.Acts
                Game.setState(on ? data.state : "idle")
            } else {
                manager[data.busy] = on
                // And what the manager's rule makes of that for the button's press.
                if (data.action)
                    manager[data.action] = on ? PressAction.Busy : PressAction.Acts
            }
        }
        const button = part(window, data.button)
        button.forceActiveFocus(Qt.TabFocusReason)
        compare(window.keysActOn, data.button)
        const calls = manager.callsTo(data.call).length
        keyClick(Qt.Key_Space)
        compare(manager.callsTo(data.call).length, calls + 1)
        work(true)
        verify(Harness.waitForFrame(window.contentItem))
        verify(button.activeFocus, "the busy button keeps the focus")
        verify(ViewState.marksFocus(button), "marked")
        verify(button.busy && !button.acts)
        compare(window.keysActOn, "", "the next key acts on nothing")
        if (data.state)
            compare(String(findChild(button, "playLabel").color), String(Theme.textDim), "it looks as when disabled")
        else
            tryCompare(button, "opacity", 0.45, Harness.timeout, "it looks as when disabled")
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        mouseClick(button)
        compare(manager.callsTo(data.call).length, calls + 1, "pressed while busy: nothing")
        compare(Saves.callsTo("reveal").length, 0, "no other control took the keys")
        compare(window.page, data.page, "nor opened another page")
        verify(button.activeFocus)
        work(false)
        verify(button.activeFocus)
        compare(window.keysActOn, data.button)
        keyClick(Qt.Key_Space)
        compare(manager.callsTo(data.call).length, calls + 2, "pressed again once the work has ended")
    }

    // A list's row keeps no focus reason of its own: Tab onto it after a click puts the keyboard
    // in use all the same, and its ring shows.
    function test_tabOntoAPanelsKeysAfterAClick() {
        withGame("cinematic", "diagnostics")
        const facts = []
        for (let i = 0; i < 60; ++i)
            facts.push({ group: "Game", label: "Fact " + i, value: "value " + i, state: "ok", path: "" })
        Diag.items = facts
        const window = openWindow({ width: 960, height: 600 })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const list = part(window, "list")
        tryVerify(() => list.contentHeight > list.height, Harness.timeout)
        mouseClick(part(window, "copyReportButton"))
        verify(!ViewState.keyboardFocus)
        keyClick(Qt.Key_Tab)
        const row = part(window, "list").currentItem
        verify(row.activeFocus, "the facts' current row")
        verify(ViewState.keyboardFocus)
        verify(findChild(row, "focusRing").visible)
    }

    // What the focus is on, marked, once it has settled.
    function focusSettlesOn(window, control, what) {
        tryVerify(() => control.activeFocus, Harness.timeout, what)
        verify(ViewState.marksFocus(control), what + ", marked")
    }

    // Play keeps the focus through the launch it started. A game it did not start, found running,
    // disables it: the control nearest to it holds the focus until Play can take it again. Marked,
    // as the keyboard did it.
    function test_focusAfterPlay_data() {
        return ["cinematic", "neon", "desktop"].map(concept => ({ tag: concept, concept: concept }))
    }
    function test_focusAfterPlay(data) {
        withGame(data.concept, "home")
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const play = part(window, "playButton")
        play.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(App.callsTo("play").length, 1)
        App.playAction = PressAction.Busy
        Game.setState("preparing")
        Game.setState("starting")
        Game.setState("running")
        verify(play.busy)
        focusSettlesOn(window, play, "Play, through the launch it started")
        Game.setState("idle")
        App.playAction = PressAction.Acts
        verify(play.acts)
        focusSettlesOn(window, play, "Play once the game has ended")

        App.playAction = PressAction.Off
        Game.setState("running")
        verify(!play.enabled, "a game found running disables Play")
        tryVerify(() => window.activeFocusItem && window.activeFocusItem !== play
                        && window.activeFocusItem.activeFocusOnTab,
                  Harness.timeout, "a control near Play holds the focus")
        const near = window.activeFocusItem
        verify(ViewState.marksFocus(near), "marked")
        const centre = item => item.mapToItem(null, item.width / 2, item.height / 2)
        // Where the home page holds no other control beside Play, the page's entry.
        verify(near === part(window, "nav_home") || Math.abs(centre(near).y - centre(play).y) < window.height / 2,
               "near Play, not " + near)
        Game.setState("idle")
        App.playAction = PressAction.Acts
        focusSettlesOn(window, play, "Play once that game has ended")
    }

    function test_focusAfterClearingTheCache() {
        withGame("cinematic", "diagnostics")
        Diag.cacheKnown = true
        Diag.cacheClearable = true
        const facts = []
        for (let i = 0; i < 60; ++i)
            facts.push({ group: "Game", label: "Fact " + i, value: "value " + i, state: "ok", path: "" })
        Diag.items = facts
        const window = openWindow({ width: 960, height: 600 })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const list = part(window, "list")
        tryVerify(() => list.contentHeight > 2 * list.height, Harness.timeout)
        list.contentY = list.originY + list.height
        const scrolled = list.contentY
        const clear = part(window, "clearCacheTool")
        clear.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(part(window, "clearConfirm").opened)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        keyClick(Qt.Key_Space)
        compare(Diag.callsTo("clearShaderCache").length, 1)
        Diag.clearing = true
        verify(Harness.waitForFrame(window.contentItem))
        focusSettlesOn(window, clear, "Clear, busy while the cache is cleared")
        keyClick(Qt.Key_Space)
        verify(!part(window, "clearConfirm").opened, "a busy Clear asks nothing")
        Diag.clearing = false
        focusSettlesOn(window, clear, "Clear, done")
        // Measured again: nothing is left to clear, and the facts are read anew.
        Diag.cacheClearable = false
        Diag.items = facts.slice()
        focusSettlesOn(window, part(window, "cacheFolderTool"), "the tool beside Clear, with nothing left to clear")
        compare(list.contentY, scrolled, "the facts stay where they were")
    }

    // A confirmation acts once: a second Enter while it closes goes nowhere, neither to its own
    // answer nor to Clear under it, which would ask again. The focus then goes where the answer
    // left it: Clear, or the tool beside it once nothing is left to clear, never the top of the
    // window.
    function test_aConfirmationActsOnce_data() {
        return [
            { tag: "Clear left", clearable: true, focus: "clearCacheTool" },
            { tag: "nothing left to clear", clearable: false, focus: "cacheFolderTool" },
        ]
    }
    function test_aConfirmationActsOnce(data) {
        withGame("cinematic", "diagnostics")
        Diag.cacheKnown = true
        Diag.cacheClearable = true
        const window = openWindow()
        activate(window)
        // Shift+Tab inside a dialog is a window shortcut: it acts once the window is active.
        tryVerify(() => window.active, Harness.timeout)
        tryVerify(() => window.loaded, Harness.timeout)
        const clear = part(window, "clearCacheTool")
        const confirm = part(window, "clearConfirm")
        let asked = 0
        confirm.openedChanged.connect(() => asked += confirm.opened ? 1 : 0)
        clear.forceActiveFocus(Qt.TabFocusReason)
        // The window system may hand the window its keyboard a moment after it reads as active.
        tryVerify(() => clear.activeFocus, Harness.timeout, "Clear has the keys")
        keyClick(Qt.Key_Space)
        verify(confirm.opened)
        tryCompare(confirm, "opacity", 1, Harness.timeout)
        // The fade out lasts until the test ends it, however long the keys take on a busy machine.
        const fade = findChild(confirm, "fade")
        fade.duration = 3600 * 1000
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(findChild(confirm, "acceptButton").activeFocus)
        keyClick(Qt.Key_Return)
        // The clear has begun: the manager measures the cache again.
        Diag.cacheClearable = data.clearable
        for (const key of [Qt.Key_Return, Qt.Key_Space, Qt.Key_Escape, Qt.Key_Tab])
            keyClick(key)
        keyClick(Qt.Key_1, Qt.ControlModifier)
        verify(confirm.visible && fade.running, "still fading out")
        compare(Diag.callsTo("clearShaderCache").length, 1, "one clear")
        compare(asked, 1, "not asked again")
        compare(window.page, "diagnostics", "no page key went through")
        fade.complete()
        focusSettlesOn(window, part(window, data.focus), "where the answer left the focus")
        verify(!confirm.opened)
    }

    // Dialogs that follow one another hand the focus on to the control that opened the first:
    // "Open the logs folder" opened nothing, "Show the log here" showed the log, and Escape there
    // goes back to "Open the logs folder". Where the first dialog's answer changed the page, the
    // control that opened it went with that page: the focus goes to the new page's entry.
    function test_focusAfterAChainOfDialogs_data() {
        return [
            { tag: "from the logs folder", page: "diagnostics", opener: "logsFolderTool", reduced: false, focus: "logsFolderTool" },
            { tag: "from the logs folder, reduced effects", page: "diagnostics", opener: "logsFolderTool", reduced: true, focus: "logsFolderTool" },
            { tag: "from home", page: "home", opener: "playButton", reduced: false, focus: "nav_diagnostics" },
            { tag: "from home, reduced effects", page: "home", opener: "playButton", reduced: true, focus: "nav_diagnostics" },
        ]
    }
    function test_focusAfterAChainOfDialogs(data) {
        withGame("desktop", data.page)
        App.reducedEffects = data.reduced
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const opener = part(window, data.opener)
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        App.openFailed("C:\\Games\\Cindral\\logs", false, true)
        const failed = part(window, "openFailed").item
        verify(failed.opened)
        tryVerify(() => failed.holdsFocus(), Harness.timeout)
        findChild(failed, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const logView = findChild(window.contentItem, "logView")
        tryVerify(() => logView.opened && logView.holdsFocus(), Harness.timeout, "the log in the launcher's own view")
        compare(window.page, "diagnostics")
        tryVerify(() => !failed.visible, Harness.timeout, "the first dialog has gone")
        keyClick(Qt.Key_Escape)
        verify(!logView.opened)
        focusSettlesOn(window, part(window, data.focus), "back where the chain began")
    }

    // Choosing the game with the keyboard leaves the keyboard at work on the chosen game's first
    // control: Play on home, the page's first control elsewhere, marked as the keyboard put it.
    function test_focusAfterTheChoice_data() {
        return [
            { tag: "cinematic home", concept: "cinematic", page: "home", focus: "playButton" },
            { tag: "neon home", concept: "neon", page: "home", focus: "playButton" },
            { tag: "desktop home", concept: "desktop", page: "home", focus: "playButton" },
            { tag: "cinematic saves", concept: "cinematic", page: "saves", focus: "refreshButton" },
            // Choosing the game starts the look for a repair of its saves, which Play waits for.
            { tag: "cinematic home, the saves looked at", concept: "cinematic", page: "home", focus: "playButton", savesWork: true },
            { tag: "desktop home, the saves looked at", concept: "desktop", page: "home", focus: "playButton", savesWork: true },
        ]
    }
    function test_focusAfterTheChoice(data) {
        App.dropGame("ambiguous")
        App.concept = data.concept
        App.initialPage = data.page
        App.detectionCandidates = [
            { id: "cindral", name: "Vantor: Cindral", root: "C:\\Games\\Both", evidence: ["+ Executable found"] },
            { id: "nocturn", name: "Vantor: Nocturn", root: "C:\\Games\\Both", evidence: ["+ Executable found"] },
        ]
        const window = openWindow()
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const use = part(window, "useButton")
        use.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(use, "focusRing").visible)
        keyClick(Qt.Key_Return)
        compare(App.callsTo("chooseGame").length, 1)
        // The application applies the game it was asked for.
        App.useGame("cindral", data.savesWork === true ? PressAction.Off : PressAction.Acts)
        const first = part(window, data.focus)
        if (data.savesWork) {
            wait(0)
            verify(!first.enabled)
            App.playAction = PressAction.Acts
        }
        focusSettlesOn(window, first, "the chosen game's first control")
        verify(findChild(first, "focusRing") ? findChild(first, "focusRing").visible : findChild(first, "playFace").border.width > 0,
               "its mark shows")
        keyClick(Qt.Key_Tab)
        verify(window.activeFocusItem !== first && window.activeFocusItem.activeFocusOnTab, "Tab goes on from it")
    }

    function test_focusAfterARestore() {
        withGame("cinematic", "saves")
        const entry = i => ({ name: "backup" + i, path: "C:\\b\\backup" + i, size: "2 MB", saves: 1,
                              hasTitle: true, created: new Date(2026, 5, 14, 9, 30 - i) })
        const before = []
        for (let i = 0; i < 12; ++i)
            before.push(entry(i))
        Saves.listedBackups = before
        const window = openWindow({ width: 960, height: 600 })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const list = part(window, "backupList")
        // The backup's row of the list as it stands (the rows a new list replaced go only later).
        const restoreOf = path => {
            const row = list.itemAtIndex(Saves.listedBackups.findIndex(backup => backup.path === path))
            return row ? findChild(row, "restoreButton") : null
        }
        const path = before[8].path
        // By the keys alone: the list's current row, down to the ninth backup, then its Restore.
        tryVerify(() => list.currentItem !== null, Harness.timeout)
        list.currentItem.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 8; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem, restoreOf(path))
        tryVerify(() => list.contentY > list.originY, Harness.timeout, "the row is scrolled into view")
        const scrolled = list.contentY
        keyClick(Qt.Key_Space)
        verify(part(window, "restoreConfirm").opened)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        keyClick(Qt.Key_Space)
        compare(Saves.callsTo("restore").length, 1)
        compare(Saves.callsTo("restore")[0].args[0], path)
        Saves.busy = true
        Saves.backupAction = Saves.restoreAction = PressAction.Busy
        // The list is read again: the copy of the saves made first joins it, every row built anew.
        Saves.listedBackups = [entry(99)].concat(before.map(b => Object.assign({}, b)))
        Saves.busy = false
        Saves.backupAction = Saves.restoreAction = PressAction.Acts
        tryVerify(() => restoreOf(path) !== null && restoreOf(path).activeFocus, Harness.timeout,
                  "the same backup's Restore")
        verify(ViewState.marksFocus(restoreOf(path)), "marked")
        verify(list.contentY >= scrolled, "the list kept its place")
    }

    // A timer of the window itself (not an item of its content).
    function timer(window, name) {
        const found = findChild(window.contentItem, name) ?? findChild(window, name)
        verify(found, name)
        return found
    }

    // The window's first size has settled, with its tick.
    function settled(window) {
        const settle = timer(window, "settleTimer")
        tryVerify(() => !settle.running, Harness.timeout, "the window's size has settled")
        return settle
    }

    // Steps that follow each other as soon as the window has taken the last form one gesture and
    // give one tick, after the last of them. The window system applies each size in its own time
    // and the timer runs on the window's animation clock, which on a busy machine may run a tick
    // ahead of the wall clock: the changes and the ticks are timed as they come, the last tick
    // follows the last change, and only a pause of at least half an interval between two changes
    // may end a gesture of its own.
    function test_layoutTickAfterAResizeSettles() {
        const window = openWindow()
        const settle = settled(window)
        const before = Theme.layoutTick
        const changes = []
        const ticks = []
        const changed = () => changes.push(Date.now())
        const ticked = () => ticks.push(Date.now())
        window.widthChanged.connect(changed)
        window.heightChanged.connect(changed)
        Theme.layoutTickChanged.connect(ticked)
        for (let step = 0; step < 8; ++step) {
            const stepWidth = 1000 + step * 20
            const stepHeight = 620 + step * 10
            window.width = stepWidth
            window.height = stepHeight
            tryVerify(() => window.width === stepWidth && window.height === stepHeight, Harness.timeout,
                      "step " + step + " taken")
        }
        tryVerify(() => window.width === 1140 && window.height === 690 && !settle.running
                        && ticks.length > 0 && ticks[ticks.length - 1] >= changes[changes.length - 1], Harness.timeout,
                  "the last size has settled")
        Clock.letRunOut(testCase, 2 * settle.interval) // a late change would restart the timer, and tick
        window.widthChanged.disconnect(changed)
        window.heightChanged.disconnect(changed)
        Theme.layoutTickChanged.disconnect(ticked)

        verify(ticks[ticks.length - 1] >= changes[changes.length - 1], "the last tick follows the last change")
        let pauses = 0
        for (let i = 1; i < changes.length; ++i) {
            if (changes[i] - changes[i - 1] >= settle.interval / 2)
                ++pauses
        }
        verify(ticks.length >= 1 && ticks.length <= pauses + 1, ticks.length + " ticks, " + pauses + " long pauses")
        compare(Theme.layoutTick, before + ticks.length, "nothing once the size has settled")
    }

    function test_layoutTickOncePerShellLoad() {
        withGame("cinematic", "home")
        const window = openWindow()
        settled(window)
        const before = Theme.layoutTick
        App.concept = "neon"
        compare(Theme.layoutTick, before + 1)
        App.concept = "desktop"
        compare(Theme.layoutTick, before + 2)
        App.dropGame()
        App.useGame("cindral")
        compare(Theme.layoutTick, before + 3)
    }

    function test_minimiseAndRestore_data() {
        return [
            { tag: "windowed", before: Window.Windowed },
            { tag: "maximised", before: Window.Maximized },
            { tag: "full screen", before: Window.FullScreen },
        ]
    }
    function test_minimiseAndRestore(data) {
        const window = openWindow()
        if (data.before === Window.Maximized)
            window.showMaximized()
        else if (data.before === Window.FullScreen)
            window.showFullScreen()
        tryCompare(window, "visibility", data.before, Harness.timeout)
        App.requestMinimize()
        tryCompare(window, "visibility", Window.Minimized, Harness.timeout)
        verify(!window.animate)
        App.requestRestore()
        tryCompare(window, "visibility", data.before, Harness.timeout, "comes back as it was, not normal")
    }

    function test_restoreOfAShownWindowKeepsItsState() {
        const window = openWindow()
        window.showMaximized()
        tryCompare(window, "visibility", Window.Maximized, Harness.timeout)
        App.requestRestore()
        verify(Harness.waitForFrame(window.contentItem)) // a state asked for would show in this frame
        compare(window.visibility, Window.Maximized)
    }

    function test_resizeFrameOnlyWhenWindowed() {
        const window = openWindow()
        const frame = listed(window.contentItem.children).find(child => child instanceof ResizeFrame)
        tryVerify(() => frame.visible, Harness.timeout)
        compare(frame.z, 1000)
        window.showMaximized()
        tryVerify(() => !frame.visible, Harness.timeout)
        window.showNormal()
        tryVerify(() => frame.visible, Harness.timeout)
    }

    function test_animateNeedsEveryCondition_data() {
        return [
            { tag: "all hold", change: "", animate: true },
            { tag: "game running", change: "running", animate: false },
            { tag: "reduced effects", change: "reduced", animate: false },
            { tag: "no game", change: "nogame", animate: false },
        ]
    }
    function test_animateNeedsEveryCondition(data) {
        withGame("cinematic", "home")
        const window = openWindow()
        activate(window)
        if (data.change === "running")
            Game.setState("running")
        else if (data.change === "reduced")
            App.reducedEffects = true
        else if (data.change === "nogame")
            App.dropGame()
        tryCompare(window, "animate", data.animate, Harness.timeout)
        compare(part(window, "ambient").running, data.animate)
    }

    function test_screenshotContentSize_data() {
        return [
            { tag: "1600x900", size: Qt.size(1600, 900), width: 1600, height: 900, k: Math.min(1600 / 1280, 900 / 760) },
            { tag: "1600x0", size: Qt.size(1600, 0), width: 1600, height: 760, k: 1 },
            { tag: "no size", size: Qt.size(-1, -1), width: 1280, height: 760, k: 1 },
        ]
    }
    function test_screenshotContentSize(data) {
        withGame("cinematic", "home")
        App.screenshotMode = true
        App.contentSize = data.size
        const window = openWindow()
        const content = part(window, "content")
        compare(content.width, data.width)
        compare(content.height, data.height)
        fuzzyCompare(Theme.k, data.k, 1e-9)
        verify(!listed(window.contentItem.children).find(child => child instanceof ResizeFrame).visible)
        compare(part(window, "ambient").time, 14.0)
        verify(!window.animate)
    }

    // A window whose loaded flag is watched from its creation on: `at` holds when it turned true,
    // `timerBefore` whether the screenshot timer ran before that, `timerAfter` whether it ran then.
    function openWatchedWindow() {
        const window = createTemporaryObject(mainComponent, testCase)
        verify(window !== null)
        const screenshot = timer(window, "screenshotTimer")
        const watch = { at: 0, timerBefore: false, timerAfter: false }
        screenshot.runningChanged.connect(() => { if (!window.loaded && screenshot.running) watch.timerBefore = true })
        window.loadedChanged.connect(() => {
            if (!window.loaded)
                return
            watch.at = Date.now()
            watch.timerAfter = screenshot.running
        })
        tryVerify(() => window.built, Harness.timeout, "the shell or the detection screen is built")
        return { window: window, loaded: watch, timer: screenshot }
    }

    // The picture is taken once, by a timer of 2600 ms that starts when the shown page has
    // loaded. Timed by the window's animation clock, which on a busy machine need not keep pace
    // with the wall clock: what is asserted is when the timer starts, and its interval.
    function test_screenshotTimerHandsOverTheContent() {
        withGame("cinematic", "home")
        App.screenshotMode = true
        const opened = openWatchedWindow()
        compare(opened.timer.interval, 2600)
        tryVerify(() => App.callsTo("takeScreenshot").length === 1, Harness.timeout,
                  "2600 ms after the page has loaded")
        const call = App.callsTo("takeScreenshot")[0]
        verify(call.args[0] === part(opened.window, "content"))
        verify(opened.loaded.at > 0 && call.at >= opened.loaded.at, "taken only once the page has loaded")
        verify(!opened.loaded.timerBefore, "the timer waits for the page")
        verify(opened.loaded.timerAfter, "the timer starts as the page has loaded")
        compare(App.callsTo("reportInterfaceReady").length, 1)
    }

    // On a busy machine the page's lists may take longer than the timer: the picture waits for
    // them, and shows them. A timer that counted from the window's creation would have fired
    // during the wait; the claim cannot fail where the window waits as it should.
    function test_screenshotWaitsForTheShownPage_data() {
        return [
            { tag: "saves", page: "saves", busy: () => { Saves.busy = true }, done: () => { Saves.busy = false } },
            { tag: "backups", page: "saves", busy: () => { Saves.backupsLoading = true }, done: () => { Saves.backupsLoading = false } },
            { tag: "diagnostics", page: "diagnostics", busy: () => { Diag.loading = true }, done: () => { Diag.loading = false } },
        ]
    }
    function test_screenshotWaitsForTheShownPage(data) {
        withGame("cinematic", data.page)
        App.screenshotMode = true
        data.busy()
        const opened = openWatchedWindow()
        // Had the screenshot timer started with the window, it would have run out by then.
        Clock.letRunOut(testCase, opened.timer.interval)
        verify(!opened.window.loaded)
        compare(App.callsTo("takeScreenshot").length, 0)
        // The window is ready once it shows: the page says itself that its list is being read.
        compare(App.callsTo("reportInterfaceReady").length, 1)
        data.done()
        tryVerify(() => App.callsTo("takeScreenshot").length === 1, Harness.timeout)
        verify(App.callsTo("takeScreenshot")[0].at >= opened.loaded.at)
        verify(!opened.loaded.timerBefore && opened.loaded.timerAfter, "the timer starts as the page has loaded")
        compare(App.callsTo("reportInterfaceReady").length, 1)
    }

    // Outside screenshot mode the window still says once when it is ready for keys, and never
    // takes a picture.
    // It is ready as it shows, however long the backups take to be listed, on any page.
    function test_readyIsReportedOnceWithoutAPicture() {
        withGame("desktop", "settings")
        Saves.backupsLoading = true
        const opened = openWatchedWindow()
        compare(App.callsTo("reportInterfaceReady").length, 1, "ready with the backups still being listed")
        verify(!opened.window.loaded)
        Saves.backupsLoading = false
        tryVerify(() => opened.window.loaded, Harness.timeout)
        compare(App.callsTo("reportInterfaceReady").length, 1)
        App.concept = "neon"
        tryVerify(() => opened.window.built && part(opened.window, "shell").status === Loader.Ready, Harness.timeout)
        compare(App.callsTo("reportInterfaceReady").length, 1)
        compare(App.callsTo("takeScreenshot").length, 0)
    }

    function test_backdropOnlyWhileTheBlurredArtIsComplete() {
        withGame("cinematic", "home")
        App.background = ""
        const window = openWindow()
        const art = part(window, "artBackground")
        compare(Theme.backdrop, null, "no art: nothing to sample")
        App.background = picture
        compare(Theme.backdrop, null, "while the art loads")
        tryVerify(() => Theme.backdrop === art.blurredItem, Harness.timeout)
        backdrops = []
        window.width = 2600
        tryVerify(() => backdrops.length === 2, Harness.timeout, "a reload for a new decode width")
        verify(backdrops[0] === null && backdrops[1] === art.blurredItem, "no backdrop while it reloads")
        App.background = "file:///no/such/pic0.png"
        tryVerify(() => art.source.toString().indexOf("no/such") >= 0 && !art.ready, Harness.timeout)
        verify(Harness.waitForFrame(window.contentItem))
        compare(Theme.backdrop, null, "a picture that failed to load")
    }

    function test_themeInputs() {
        withGame("neon", "home")
        const window = openWindow()
        compare(Theme.themeId, "nocturn")
        verify(ViewState.overlay === part(window, "overlay"))
        compare(ViewState.overlay.z, 50)
        compare(Theme.windowWidth, window.width)
        window.width = 1920
        tryCompare(Theme, "windowWidth", 1920, Harness.timeout)
        verify(Qt.colorEqual(window.color, "#0b0a12"))
    }

    // A toast over Revert or Save would take their click: while the save bar shows, the toasts
    // stand above it, and they come back down when it hides.
    function test_toastsStandAboveTheSaveBar_data() {
        const rows = []
        for (const concept of ["cinematic", "neon", "desktop"]) {
            for (const size of [[960, 600], [1280, 760], [2560, 1440]])
                rows.push({ tag: concept + " " + size[0] + "x" + size[1], concept: concept, w: size[0], h: size[1] })
        }
        return rows
    }
    function test_toastsStandAboveTheSaveBar(data) {
        withGame(data.concept, "settings")
        GameSettings.sections = [{ id: "display", title: "Display", icon: "monitor", groups: [],
                                   available: 0, total: 0 }]
        const window = openWindow({ width: data.w, height: data.h })
        GameSettings.pendingCount = 1
        GameSettings.dirty = true
        const bar = part(window, "saveBar")
        tryCompare(bar, "opacity", 1, Harness.timeout)
        const host = part(window, "toastHost").item
        const rectOf = item => {
            const at = item.mapToItem(window.contentItem, 0, 0)
            return { x: at.x, y: at.y, w: item.width, h: item.height }
        }
        const meet = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h
        App.message("Settings saved: C:\\Users\\user\\AppData\\Local\\CindralPC\\settings.toml", MessageKind.Ok)
        App.message("A second notice", MessageKind.Info)
        tryVerify(() => findChild(host, "toastStack").children.length >= 3, Harness.timeout)
        for (const name of ["revertButton", "saveButton"]) {
            const button = part(window, name)
            verify(button.enabled, name)
            for (const card of listed(findChild(host, "toastStack").children).filter(c => c.objectName === "toast")) {
                // Within the window, above the bar and so clear of its buttons.
                tryVerify(() => {
                    const r = rectOf(card)
                    return r.x >= 0 && r.x + r.w <= data.w && r.y + r.h <= rectOf(bar).y
                        && !meet(r, rectOf(button))
                }, Harness.timeout, name + " is clear of \"" + card.text + "\"")
            }
        }

        // Once the edits are saved the bar hides, and the toasts come down to the window's corner,
        // or to just above the navigation where it reaches under them.
        GameSettings.dirty = false
        const stack = findChild(host, "toastStack")
        const navigation = part(window, "navBar")
        const foot = () => stack.mapToItem(window.contentItem, 0, stack.height).y
        tryVerify(() => Math.abs(foot() - (data.h - Theme.px(22))) < 0.5
                        || (navigation && Math.abs(foot() - (rectOf(navigation).y - Theme.px(8))) < 0.5),
                  Harness.timeout)
    }

    // A toast never covers a control of the navigation, in any concept, at the sizes where the
    // navigation and the toasts' column share the window's foot.
    function test_toastsClearTheNavigation_data() {
        const rows = []
        for (const concept of ["cinematic", "neon", "desktop"]) {
            for (const size of [[960, 600], [1280, 760]])
                rows.push({ tag: concept + " " + size[0] + "x" + size[1], concept: concept, w: size[0], h: size[1] })
        }
        return rows
    }
    function test_toastsClearTheNavigation(data) {
        withGame(data.concept, "saves")
        const window = openWindow({ width: data.w, height: data.h })
        const host = part(window, "toastHost").item
        const rectOf = item => {
            const at = item.mapToItem(window.contentItem, 0, 0)
            return { x: at.x, y: at.y, w: item.width, h: item.height }
        }
        const meet = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h
        App.message("Backup created: C:\\Games\\Cindral\\userdata\\savedata_backups\\20261215_204500_launcher", MessageKind.Ok)
        App.message("A second notice", MessageKind.Info)
        const toasts = () => listed(findChild(host, "toastStack").children).filter(c => c.objectName === "toast")
        tryVerify(() => toasts().length === 2, Harness.timeout)
        const entries = ["home", "settings", "saves", "diagnostics"].map(page => part(window, "nav_" + page))
        for (const entry of entries) {
            verify(entry && entry.visible && entry.enabled)
            for (const card of toasts()) {
                tryVerify(() => {
                    const r = rectOf(card)
                    return r.y >= 0 && r.x >= 0 && r.x + r.w <= data.w && !meet(r, rectOf(entry))
                }, Harness.timeout, entry.objectName + " is clear of \"" + card.text + "\"")
            }
        }
    }

    function test_toastsStayAboveDialogs() {
        withGame("cinematic", "home")
        const window = openWindow()
        const blocker = Qt.createQmlObject("import QtQuick; MouseArea { anchors.fill: parent; z: 100 }", ViewState.overlay)
        const hostLoader = part(window, "toastHost")
        compare(hostLoader.z, 60)
        App.message("over the dialog", MessageKind.Ok)
        const host = hostLoader.item
        const card = findChild(host, "toast")
        verify(card !== null)
        tryCompare(card, "opacity", 1, Harness.timeout)
        const centre = card.mapToItem(window.contentItem, card.width / 2, card.height / 2)
        mouseClick(window.contentItem, centre.x, centre.y)
        tryVerify(() => findChild(host, "toast") === null, Harness.timeout, "the click reached the toast")
        blocker.destroy()
    }

    // The toasts that show: they stay until the player has seen them, which a fake App never
    // counts.
    function heldToasts(host, count) {
        const toasts = () => listed(findChild(host, "toastStack").children).filter(c => c.objectName === "toast")
        tryVerify(() => toasts().length === count, Harness.timeout, count + " toasts")
        return toasts()
    }

    function windowRect(window, item) {
        const at = item.mapToItem(window.contentItem, 0, 0)
        return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
    }

    function meets(a, b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
    }

    function savesFixture() {
        const backups = []
        for (let i = 0; i < 6; ++i)
            backups.push({ name: "2026121" + i + "_204500_launcher", path: "C:\\Games\\Vantor\\userdata\\savedata_backups\\2026121" + i,
                           size: (246 + i) + " KB", saves: 3, hasTitle: true, created: new Date(2026, 11, 10 + i, 20, 45) })
        Saves.listedBackups = backups
        const saves = []
        for (let i = 0; i < 3; ++i)
            saves.push({ dir: "SAVEDATA0" + i, title: "Vantor: Cindral", subtitle: "Chapter " + (i + 1), size: "1.2 MB",
                         modified: new Date(2026, 11, 15, 18, i), path: "C:\\Games\\Vantor\\userdata\\savedata\\1000000001\\SAVEDATA0" + i,
                         icon: "" })
        Saves.saves = saves
        Saves.totalSize = "3.6 MB"
        Saves.savesRoot = "C:\\Games\\Vantor\\userdata\\savedata"
    }

    // A toast keeps clear of the page's notice and of the control that holds the focus, in each
    // concept and language at the smallest and the usual window: the repair's message beside the
    // saves page's notice of that repair, the message of a cleared shader cache beside the tool
    // that cleared it, which has the focus back.
    function test_toastsKeepClearOfTheNoticeAndTheFocus_data() {
        const rows = []
        for (const concept of ["cinematic", "neon", "desktop"]) {
            for (const lang of ["en", "ru"]) {
                for (const size of [[960, 600], [1280, 760]]) {
                    const tag = concept + " " + lang + " " + size[0] + "x" + size[1]
                    rows.push({ tag: "saves, " + tag, concept: concept, lang: lang, w: size[0], h: size[1], page: "saves" })
                    rows.push({ tag: "diagnostics, " + tag, concept: concept, lang: lang, w: size[0], h: size[1], page: "diagnostics" })
                }
            }
        }
        return rows
    }
    function test_toastsKeepClearOfTheNoticeAndTheFocus(data) {
        verify(Harness.setLanguage(data.lang))
        withGame(data.concept, data.page)
        savesFixture()
        Diag.cacheKnown = true
        Diag.cacheSize = "246 KB"
        Diag.cacheGenerations = 2
        Diag.cacheClearable = true
        const facts = []
        for (let i = 0; i < 12; ++i)
            facts.push({ group: "Game", label: "Fact " + i, value: "C:\\Games\\Vantor\\value " + i, state: "ok", path: "" })
        Diag.items = facts
        const window = openWindow({ width: data.w, height: data.h })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        const host = part(window, "toastHost").item
        let message = "An interrupted restore of the saves was completed: C:\\Games\\Vantor\\userdata\\savedata\\1000000001\\SAVEDATA02."
        if (data.page === "saves") {
            Saves.repairNotice = message
            App.message(message, MessageKind.Ok)
        } else {
            Diag.answers = { clearShaderCache: "Shader cache cleared: 246 KB freed." }
            part(window, "clearCacheTool").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(part(window, "clearConfirm").opened)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            keyClick(Qt.Key_Space)
            compare(Diag.callsTo("clearShaderCache").length, 1)
            message = "Shader cache cleared: 246 KB freed."
        }
        const cards = heldToasts(host, 1)
        const kept = part(window, data.page === "saves" ? "repairNotice" : "clearCacheTool")
        if (data.page === "diagnostics")
            tryVerify(() => kept.activeFocus, Harness.timeout,
                      "the tool has the focus back, once the confirmation has gone")
        tryVerify(() => !meets(windowRect(window, cards[0]), windowRect(window, kept)), Harness.timeout,
                  "clear of " + kept.objectName)
        verify(cards.every(card => { const r = windowRect(window, card); return r.left >= 0 && r.top >= 0 && r.right <= data.w && r.bottom <= data.h }))
        verify(Harness.setLanguage("en"))
    }

    // With a dialog opened over another (the path that could not be opened, over the log view
    // that offered to open its folder), the toasts keep clear of the buttons of both and of the
    // control that holds the focus.
    function test_toastsClearStackedDialogs_data() {
        return [[960, 600], [1280, 760]].map(size => ({ tag: size[0] + "x" + size[1], w: size[0], h: size[1] }))
    }
    function test_toastsClearStackedDialogs(data) {
        withGame("desktop", "diagnostics")
        Diag.logPath = "C:\\Games\\Vantor\\logs\\CindralPC.log"
        const lines = []
        for (let i = 0; i < 200; ++i)
            lines.push("[00:00:" + i + "] line " + i + " of the game's log")
        Diag.answers = { logTail: lines.join("\n") }
        const window = openWindow({ width: data.w, height: data.h })
        activate(window)
        tryVerify(() => window.loaded, Harness.timeout)
        mouseClick(part(window, "gameLogTool"))
        const logView = part(window, "logView")
        tryVerify(() => logView.opened, Harness.timeout, "the log view is open")
        App.openFailed("C:\\Games\\Vantor\\userdata\\savedata\\1000000001\\SAVEDATA02", false, false)
        const failed = part(window, "openFailed").item
        tryVerify(() => failed.opened && failed.holdsFocus(), Harness.timeout, "the failure dialog on top")
        // Copied twice: two cards, one above the other.
        mouseClick(findChild(failed, "copyPathButton"))
        mouseClick(findChild(failed, "copyPathButton"))
        const host = part(window, "toastHost").item
        const cards = heldToasts(host, 2)
        compare(cards[0].text, "The path is in the clipboard.")
        // Read anew at each look: the dialog that has just opened may still be growing to its
        // size on a busy machine, and the cards follow it there.
        const kept = () => {
            const buttons = [logView.buttonRow, failed.buttonRow].map(row => windowRect(window, row))
            // The focus, where it is a control: the dialog itself is as large as a panel.
            const focused = window.activeFocusItem
            return focused.height <= data.h / 3 ? buttons.concat([windowRect(window, focused)]) : buttons
        }
        tryVerify(() => cards.every(card => kept().every(r => !meets(windowRect(window, card), r))), Harness.timeout,
                  "both dialogs' buttons and the focus are clear")
    }

    // The path that could not be opened breaks only after its separators, and a selection of it
    // is copied as the path spells it.
    function test_aSelectedPathIsCopiedAsItIs() {
        withGame("desktop", "home")
        const window = openWindow({ width: 960, height: 600 })
        tryVerify(() => window.loaded, Harness.timeout, "the shown page has loaded")
        activate(window)
        const path = "C:\\Users\\John Smith\\AppData\\Local\\Vantor PC Launcher\\logs\\launcher-1.log"
        App.openFailed(path, false, false)
        const dialog = part(window, "openFailed").item
        const text = findChild(dialog, "pathText")
        verify(text.text !== path, "marked for its breaks")
        text.forceActiveFocus()
        text.selectAll()
        keySequence(StandardKey.Copy)
        compare(Diag.callsTo("copyText").map(call => call.args[0]), [path])
        const from = text.text.indexOf("Vantor")
        text.select(from, text.text.indexOf("logs"))
        keySequence(StandardKey.Copy)
        compare(Diag.callsTo("copyText")[1].args[0], "Vantor PC Launcher\\")
        dialog.close()
    }
}
