import QtQuick
import QtQuick.Window
import QtTest
import Launcher

// Where the keyboard's focus goes when what holds it goes away, in the whole window: after each
// action of the table the focus is on a control that shows, takes keys, wears its mark (the
// keyboard was in use), and is the one the row names.
TestCase {
    id: testCase
    name: "FocusKeeper"
    when: windowShown
    width: 100
    height: 100

    Component {
        id: mainComponent
        Main {}
    }

    property Item edited: null
    property bool editedInView: true

    function init() {
        Harness.reset()
    }

    function part(window, name) {
        return findChild(window.contentItem, name)
    }

    function withGame(concept, page) {
        App.concept = concept
        App.initialPage = page
        App.useGame(concept === "neon" ? "nocturn" : "cindral")
    }

    function openWindow() {
        const window = createTemporaryObject(mainComponent, testCase, { width: 1280, height: 760 })
        verify(window !== null)
        tryVerify(() => window.built, Harness.timeout, "the shell or the detection screen is built")
        window.requestActivate()
        tryVerify(() => window.active, Harness.timeout, "the window takes the focus")
        tryVerify(() => window.loaded, Harness.timeout, "the page is there to take the keys")
        return window
    }

    // The control of that name in `where` (the shown page, else the window), once it can take the
    // focus, given the focus as Tab would.
    function tabOnto(window, name, where) {
        const page = part(window, "page_" + window.page)
        const within = where || (page && findChild(page, name) ? page : window.contentItem)
        const control = findChild(within, name)
        tryVerify(() => control && Keyboard.takesFocus(control), Harness.timeout, name + " is there")
        control.forceActiveFocus(Qt.TabFocusReason)
        return control
    }

    // Presses `key` (Space unless told) on that control.
    function press(window, name, key, where) {
        tabOnto(window, name, where)
        keyClick(key === undefined ? Qt.Key_Space : key)
    }

    // The focus has settled on the control named, which shows, takes keys and is marked.
    function focusIsOn(window, name, what) {
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === name, Harness.timeout,
                  what + ": on " + name + ", not " + window.activeFocusItem)
        const item = window.activeFocusItem
        verify(item.visible && item.enabled && Keyboard.takesFocus(item), what + ": a control that takes keys")
        for (let up = item; up; up = up.parent)
            verify(up.visible && up.opacity > 0, what + ": shown, " + up + " included")
        const ring = findChild(item, "focusRing")
        verify(ring ? ring.visible : ViewState.marksFocus(item), what + ": marked")
    }

    function failedLaunch() {
        Game.setState("error", "The game failed to start. Open the log for details", "CreateProcessW: not found (Win32 2)")
    }

    function repairNotice() {
        Saves.repairNotice = "A restore of the saves that was cut short was undone, the saves are as they were: 1000/savedata/ZKVA40021."
        Saves.repairNoticeOk = true
    }

    function backups(count) {
        const list = []
        for (let i = 0; i < count; ++i)
            list.push({ name: "backup" + i, path: "C:\\b\\backup" + i, size: "2 MB", saves: 1, hasTitle: true,
                        created: new Date(2026, 5, 14, 9, 30 - i) })
        return list
    }

    function listedSaves(count) {
        const list = []
        for (let i = 0; i < count; ++i)
            list.push({ user: "1000", dir: "SAVE" + i, path: "C:\\s\\SAVE" + i, title: "Save " + i, subtitle: "",
                        detail: "", icon: "", size: "1 MB", modified: new Date(2026, 4, 3, 21, 7 - i) })
        return list
    }

    // The control of that name in the list's current row, once the list has one.
    function inCurrentRow(window, list, name) {
        const view = part(window, list)
        tryVerify(() => view.currentItem !== null, Harness.timeout, list + " has a current row")
        return findChild(view.currentItem, name)
    }

    // A section of sliders in two groups, the first long enough that the list scrolls;
    // `withoutOutput` leaves the second group out, as a catalogue rebuilt without it.
    function sliderSection(withoutOutput) {
        const slider = id => ({ id: id, label: id, help: "", warn: "", unit: "", min: 0, max: 100, step: 1,
                                experiment: false, envName: "", fileKey: "[Display] " + id, type: "slider",
                                available: true, reason: "", unverified: false, unverifiedReason: "", choices: [] })
        const windowRows = []
        for (let i = 0; i < 12; ++i)
            windowRows.push(slider("display.window" + i))
        const groups = [{ title: "Window", rows: windowRows }, { title: "Output", rows: [slider("display.output")] }]
        const shown = withoutOutput ? groups.slice(0, 1) : groups
        const total = shown.reduce((sum, group) => sum + group.rows.length, 0)
        return [{ id: "display", title: "Display", icon: "monitor", groups: shown, total: total, available: total }]
    }

    // A section of switches, fewer rows than the sliders' section: shown after it, its rows keep
    // their items and build their controls again.
    function switchSection() {
        const rows = ["rendering.vsync", "rendering.hdr", "rendering.bloom"].map(id => ({
            id: id, label: id, help: "", warn: "", unit: "", experiment: false, envName: "",
            fileKey: "[Rendering] " + id, type: "switch", available: true, reason: "", unverified: false,
            unverifiedReason: "", choices: [] }))
        return [{ id: "rendering", title: "Rendering", icon: "layers", groups: [{ title: "Output", rows: rows }],
                  total: rows.length, available: rows.length }]
    }

    // A section of sliders in the same groups as the first: shown after it, its rows keep their
    // items and their sliders, which now show its own settings.
    function cameraSection() {
        const display = sliderSection(false)[0]
        const groups = display.groups.map(group => ({ title: group.title, rows: group.rows.map(row => Object.assign(
            {}, row, { id: row.id.replace("display.", "camera."), label: row.label.replace("display.", "camera.") })) }))
        return [Object.assign({}, display, { id: "camera", title: "Camera", groups: groups })]
    }

    // The setting that the row holding `control` shows.
    function settingOf(control) {
        let up = control
        while (up && up.sid === undefined)
            up = up.parent
        return up ? up.sid : ""
    }

    function sliders(window) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "slider")
                    found.push(item.children[i])
                walk(item.children[i])
            }
        }
        walk(part(window, "page_settings"))
        return found
    }

    // The control stands whole inside the part of the settings list in view.
    function inView(window, control) {
        const list = part(window, "rowList")
        const top = control.mapToItem(list, 0, 0).y
        return top >= 0 && top + control.height <= list.height
    }

    // The first slider of the section edited by the keys: a slider's step.
    function editFirstSlider(window, all) {
        all[0].forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        return all[0]
    }
    function editLastSlider(window, all) {
        all[all.length - 1].forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        return all[all.length - 1]
    }
    function pressDefaults(window) {
        press(window, "defaultsButton")
        return part(window, "defaultsButton")
    }

    // An edit (`edit` returns the control it was made with), then Tab from there to the save bar's
    // button, past every row after it, and the button pressed: the bar hides under the focus.
    // Whether the edited control was in view just before the press is kept in `editedInView`.
    function editThenPress(window, button, edit, rebuilt) {
        tryVerify(() => sliders(window).length === 13, Harness.timeout, "every row is built")
        const all = sliders(window)
        const edited = edit(window, all)
        GameSettings.pendingCount = 1
        GameSettings.dirty = true
        const bar = part(window, "saveBar")
        tryCompare(bar, "opacity", 1, Harness.timeout)
        // The bar's fade out lasts until the window is gone, however long a busy machine takes
        // to move the focus: the focus must move while the bar still shows.
        bar.fade.duration = 3600 * 1000
        const passed = []
        while (window.activeFocusItem.objectName !== button) {
            verify(passed.length < 3 * all.length, "Tab reaches " + button + ", not " + window.activeFocusItem)
            keyClick(Qt.Key_Tab)
            passed.push(window.activeFocusItem)
        }
        const after = Keyboard.encloses(part(window, "rowList"), edited) ? all.slice(all.indexOf(edited) + 1) : all
        verify(after.every(slider => passed.indexOf(slider) >= 0), "the walk passed every row after the edit")
        testCase.editedInView = inView(window, edited)
        keyClick(Qt.Key_Space)
        if (rebuilt)
            GameSettings.sections = sliderSection(true)
        GameSettings.dirty = false
        return edited
    }

    // An edit, another section shown and the edited one again, then Revert: the edited row's
    // control is not the one the edit was made with.
    function editElsewhereThenRevert(window) {
        tryVerify(() => sliders(window).length === 13, Harness.timeout, "every row is built")
        testCase.edited = editFirstSlider(window, sliders(window))
        GameSettings.pendingCount = 1
        GameSettings.dirty = true
        const bar = part(window, "saveBar")
        tryCompare(bar, "opacity", 1, Harness.timeout)
        bar.fade.duration = 3600 * 1000
        press(window, "section_rendering")
        tryVerify(() => sliders(window).length === 0, Harness.timeout, "the rows show the other section")
        verify(testCase.edited === null, "the edited slider went with its section")
        press(window, "section_display")
        tryVerify(() => sliders(window).length === 13, Harness.timeout, "the edited section is back")
        press(window, "revertButton")
        GameSettings.dirty = false
    }

    // An edit, then another section of sliders shown and Revert while it shows: the edited slider
    // is still there, in the row that now shows another setting.
    function editThenRevertInAnotherSectionOfSliders(window) {
        tryVerify(() => sliders(window).length === 13, Harness.timeout, "every row is built")
        const edited = editFirstSlider(window, sliders(window))
        GameSettings.pendingCount = 1
        GameSettings.dirty = true
        const bar = part(window, "saveBar")
        tryCompare(bar, "opacity", 1, Harness.timeout)
        bar.fade.duration = 3600 * 1000
        press(window, "section_camera")
        tryVerify(() => settingOf(edited) === "camera.window0", Harness.timeout,
                  "the edited slider stays, for the other section's first setting: " + settingOf(edited))
        press(window, "revertButton")
        GameSettings.dirty = false
    }

    function candidates() {
        App.dropGame("ambiguous")
        App.detectionCandidates = [
            { id: "cindral", name: "Vantor: Cindral", root: "C:\\Games\\Both", evidence: ["+ Executable found"] },
            { id: "nocturn", name: "Vantor: Nocturn", root: "C:\\Games\\Both", evidence: ["+ Executable found"] },
        ]
    }

    function test_focusAfterItsHolderGoes_data() {
        const rows = []
        for (const concept of ["cinematic", "neon", "desktop"]) {
            // Dismiss hides its own line: the focus goes on in the order of Tab in the home page.
            rows.push({ tag: concept + ", status line dismissed", concept: concept, page: "home", before: failedLaunch,
                        act: window => press(window, "dismissButton"), focus: { cinematic: "settingsButton", neon: "playButton", desktop: "savesAction" }[concept] })
            rows.push({ tag: concept + ", design changed by keyboard", concept: concept, page: "settings",
                        before: () => { ViewState.settingsSection = "launcher" },
                        act: window => press(window, "designChoice", concept === "desktop" ? Qt.Key_Up : Qt.Key_Down), focus: "designChoice" })
        }
        rows.push({ tag: "repair notice dismissed", concept: "cinematic", page: "saves", before: repairNotice,
                    act: window => press(window, "dismissNoticeButton"), focus: "backupsFolderButton" })
        // A restore's Restore is disabled while the restore runs, after its confirmation closed:
        // the control beside it stands in, and Restore has the focus back once it has ended,
        // on the same backup's row of the list read again.
        rows.push({ tag: "restore confirmed, then ended after its question closed", concept: "cinematic", page: "saves",
                    before: () => { Saves.listedBackups = backups(12) },
                    act: window => {
                        const list = part(window, "backupList")
                        tryVerify(() => list.currentItem !== null, Harness.timeout)
                        list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                        for (let i = 0; i < 8; ++i)
                            keyClick(Qt.Key_Down)
                        keyClick(Qt.Key_Tab)
                        compare(window.activeFocusItem, inCurrentRow(window, "backupList", "restoreButton"))
                        keyClick(Qt.Key_Space)
                        const confirm = part(window, "restoreConfirm")
                        tryVerify(() => confirm.holdsFocus(), Harness.timeout)
                        press(window, "acceptButton", Qt.Key_Space, confirm)
                        compare(Saves.callsTo("restore").map(call => call.args[0]), ["C:\\b\\backup8"])
                        Saves.busy = true
                        Saves.backupAction = Saves.restoreAction = PressAction.Busy
                        tryVerify(() => !confirm.visible, Harness.timeout, "the question has closed")
                        tryVerify(() => window.activeFocusItem && window.activeFocusItem.activeFocusOnTab
                                        && Keyboard.encloses(list.currentItem, window.activeFocusItem), Harness.timeout,
                                  "a control of the row stands in: " + window.activeFocusItem)
                        Saves.listedBackups = [{ name: "before", path: "C:\\b\\before", size: "2 MB", saves: 1, hasTitle: true,
                                           created: new Date(2026, 5, 14, 9, 35) }].concat(backups(12))
                        Saves.busy = false
                        Saves.backupAction = Saves.restoreAction = PressAction.Acts
                    }, focus: "restoreButton",
                    then: window => compare(part(window, "backupList").currentItem.entry.path, "C:\\b\\backup8") })
        // A list read again with no rows: the focus goes on to the control nearest the list.
        for (const list of [{ name: "savesList", control: "saveFolderButton", empty: () => { Saves.saves = [] } },
                            { name: "backupList", control: "restoreButton", empty: () => { Saves.listedBackups = [] } }]) {
            rows.push({ tag: list.name + " emptied under the focus", concept: "desktop", page: "saves",
                        before: () => { Saves.saves = listedSaves(5); Saves.listedBackups = backups(5) },
                        act: window => {
                            const control = inCurrentRow(window, list.name, list.control)
                            tryVerify(() => Keyboard.takesFocus(control), Harness.timeout)
                            control.forceActiveFocus(Qt.TabFocusReason)
                            list.empty()
                        }, focus: "backupsFolderButton" })
        }
        // Revert or Save hides the save bar under the focus, before it has faded: the focus goes
        // back to the control of the last edit, though the walk to the bar passed every row
        // after it, and shows it again; or to the section's entry where its row went with a
        // catalogue built anew.
        rows.push({ tag: "save bar hidden by Revert", concept: "neon", page: "settings",
                    before: () => { GameSettings.sections = sliderSection(false) },
                    act: window => { testCase.edited = editThenPress(window, "revertButton", editFirstSlider, false) },
                    focus: "slider",
                    then: window => {
                        verify(testCase.edited.activeFocus, "the slider last edited, the first")
                        verify(part(window, "saveBar").visible, "moved while the bar still fades")
                        verify(!testCase.editedInView, "the walk to the bar had scrolled the edited row away")
                        tryVerify(() => inView(window, testCase.edited), Harness.timeout, "the edited row is back in view")
                    } })
        rows.push({ tag: "save bar hidden by Revert after a section change", concept: "desktop", page: "settings",
                    before: () => { GameSettings.sections = sliderSection(false).concat(switchSection()) },
                    act: editElsewhereThenRevert, focus: "slider",
                    then: window => verify(sliders(window)[0].activeFocus, "the slider of the row last edited, the first") })
        // The edited slider shows another section's setting now: the edit is not on show.
        rows.push({ tag: "save bar hidden by Revert in another section of sliders", concept: "desktop", page: "settings",
                    before: () => { GameSettings.sections = sliderSection(false).concat(cameraSection()) },
                    act: editThenRevertInAnotherSectionOfSliders, focus: "section_camera" })
        rows.push({ tag: "save bar hidden by Save, the rows built anew", concept: "desktop", page: "settings",
                    before: () => { GameSettings.sections = sliderSection(false) },
                    act: window => editThenPress(window, "saveButton", editLastSlider, true), focus: "section_display" })
        rows.push({ tag: "save bar hidden by Revert after Defaults", concept: "cinematic", page: "settings",
                    before: () => { GameSettings.sections = sliderSection(false) },
                    act: window => editThenPress(window, "revertButton", pressDefaults, false), focus: "defaultsButton" })
        rows.push({ tag: "language changed by keyboard", concept: "neon", page: "settings",
                    before: () => { ViewState.settingsSection = "launcher" },
                    act: window => press(window, "languageChoice", Qt.Key_Up), focus: "languageChoice" })
        // The detection screen goes with the button: the keys go on at the game's first control.
        rows.push({ tag: "search again finds the game", concept: "cinematic", page: "home", noGame: () => App.dropGame("notfound"),
                    act: window => { press(window, "searchAgainButton"); App.useGame("cindral") }, focus: "playButton" })
        // Play cannot take the focus while the game runs: the control nearest to it stands in.
        rows.push({ tag: "a game chosen that is already running", concept: "desktop", page: "home", noGame: candidates,
                    act: window => {
                        press(window, "useButton", Qt.Key_Return)
                        Game.setState("running")
                        App.useGame("cindral", PressAction.Off)
                    }, focus: "savesAction",
                    then: window => {
                        Game.setState("idle")
                        App.playAction = PressAction.Acts
                        focusIsOn(window, "playButton", "Play once the game has ended")
                    } })
        // A dialog's answer that disables or takes away the control that opened it.
        rows.push({ tag: "clear confirmed, nothing left to clear", concept: "cinematic", page: "diagnostics",
                    before: () => { Diag.cacheKnown = true; Diag.cacheClearable = true },
                    act: window => {
                        press(window, "clearCacheTool")
                        const confirm = part(window, "clearConfirm")
                        tryVerify(() => confirm.holdsFocus(), Harness.timeout)
                        Diag.cacheClearable = false
                        press(window, "acceptButton", Qt.Key_Space, confirm)
                    }, focus: "cacheFolderTool" })
        rows.push({ tag: "the log shown from home, then closed", concept: "desktop", page: "home",
                    act: window => {
                        press(window, "playButton")
                        App.openFailed("C:\\Games\\Cindral\\logs", false, true)
                        const failed = part(window, "openFailed").item
                        tryVerify(() => failed.holdsFocus(), Harness.timeout)
                        findChild(failed, "acceptButton").forceActiveFocus(Qt.TabFocusReason)
                        keyClick(Qt.Key_Return)
                        const logView = part(window, "logView")
                        tryVerify(() => logView.opened && logView.holdsFocus(), Harness.timeout)
                        tryVerify(() => !failed.visible, Harness.timeout)
                        keyClick(Qt.Key_Escape)
                    }, focus: "nav_diagnostics" })
        rows.push({ tag: "the close question cancelled", concept: "neon", page: "settings",
                    act: window => {
                        tabOnto(window, "nav_saves")
                        GameSettings.dirty = true
                        window.close()
                        const question = part(window, "closeQuestion").item
                        tryVerify(() => question.holdsFocus(), Harness.timeout)
                        press(window, "rejectButton", Qt.Key_Space, question)
                    }, focus: "nav_saves" })
        return rows
    }
    function test_focusAfterItsHolderGoes(data) {
        if (data.noGame) {
            App.concept = data.concept
            App.initialPage = data.page
            data.noGame()
        } else {
            withGame(data.concept, data.page)
        }
        if (data.before)
            data.before()
        const window = openWindow()
        data.act(window)
        focusIsOn(window, data.focus, data.tag)
        if (data.then)
            data.then(window)
        GameSettings.dirty = false
    }

    // Ctrl+1 to Ctrl+4 leave the focus on the page's entry, and the next Tab goes into the page,
    // at its first control: not on along the cinematic pill below the page, nor down the column
    // of entries of the other designs.
    function test_pageKeysAndTheNextTab_data() {
        return ["cinematic", "neon", "desktop"].map(concept => ({ tag: concept, concept: concept }))
    }
    function test_pageKeysAndTheNextTab(data) {
        withGame(data.concept, "home")
        const window = openWindow()
        for (const [key, page] of [[Qt.Key_2, "settings"], [Qt.Key_3, "saves"], [Qt.Key_4, "diagnostics"], [Qt.Key_1, "home"]]) {
            keyClick(key, Qt.ControlModifier)
            focusIsOn(window, "nav_" + page, "Ctrl+" + (key - Qt.Key_0))
            const shown = part(window, "page_" + page)
            tryCompare(shown, "opacity", 1, Harness.timeout, "the page has faded in")
            keyClick(Qt.Key_Tab)
            const next = window.activeFocusItem
            verify(Keyboard.encloses(shown, next), "Tab from the " + page + " entry goes into the page, not to " + next)
            const before = Keyboard.stopInOrder(next, window.contentItem, false, null)
            verify(!Keyboard.encloses(shown, before), "Tab reached the page's first control, not " + next)
            // Shift+Tab from the page's first control goes back out, to the pill's entry.
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        }
    }

    // The cinematic pill is one stop: Left and Right move along it, Enter opens the entry's page.
    function test_cinematicPillTakesTheArrows() {
        withGame("cinematic", "home")
        const window = openWindow()
        keyClick(Qt.Key_1, Qt.ControlModifier)
        focusIsOn(window, "nav_home", "Ctrl+1")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        focusIsOn(window, "nav_saves", "two entries to the right")
        keyClick(Qt.Key_Return)
        compare(window.page, "saves")
        keyClick(Qt.Key_Left)
        focusIsOn(window, "nav_settings", "one to the left")
    }
}
