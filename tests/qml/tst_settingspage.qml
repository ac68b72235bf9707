import QtQuick
import QtTest
import Launcher
import "keywalk.js" as KeyWalk

// The settings page over the fake settings manager: sections and their counts, the rows of the
// shown section, the notices, the save bar and its actions, and the launcher's own entry.
Item {
    id: root
    width: 1280
    height: 760

    Component {
        id: pageComponent
        SettingsPage {
            anchors.fill: parent
        }
    }

    // Stands in for the window's shell loader: another concept destroys the page.
    Component {
        id: shellComponent
        Loader {
            anchors.fill: parent
            active: App.concept === "cinematic"
            sourceComponent: pageComponent
        }
    }

    function row(id, label, extra) {
        return Object.assign({ id: id, label: label, help: "", warn: "", unit: "", min: 0, max: 100,
                               step: 1, experiment: false, envName: "", fileKey: "[Display] " + id,
                               type: "switch", available: true, reason: "", unverified: false,
                               unverifiedReason: "", choices: [] }, extra || {})
    }
    function choice(value, label) {
        return { value: value, label: label, enabled: true, reason: "" }
    }
    function section(id, title, icon, groups) {
        const rows = groups.reduce((all, group) => all.concat(group.rows), [])
        return { id: id, title: title, icon: icon, groups: groups, total: rows.length,
                 available: rows.filter(r => r.available === true).length }
    }
    // The five sections of the catalogue; "display" has 9 rows of which 7 are available.
    function catalogue() {
        const displayRows = [
            row("display.windowMode", "Window mode", { type: "choice", choices: [
                choice("windowed", "Windowed"), choice("borderless", "Borderless full screen"),
                choice("exclusive", "Exclusive full screen")] }),
            row("display.windowSize", "Window size", { type: "choice", choices: [choice("1280x720", "1280 × 720")] }),
            row("display.vsync", "Vertical sync"),
            row("display.hdr", "HDR", { available: false, reason: "No HDR display" }),
            row("display.fps", "Frame limit", { type: "slider", min: 30, max: 240, unit: "fps" })
        ]
        const moreRows = [
            row("display.monitor", "Monitor", { type: "choice", choices: [choice("", "Primary display")] }),
            row("display.scale", "Render scale", { type: "slider", min: 50, max: 100, unit: "%" }),
            row("display.gamma", "Gamma", { available: false, reason: "Not on this runtime" }),
            row("display.motion", "Motion blur")
        ]
        return [
            section("display", "Display", "monitor", [
                { title: "Window", rows: displayRows }, { title: "Output", rows: moreRows }]),
            section("rendering", "Rendering", "layers", [{ title: "Quality", rows: [row("graphics.fov", "Field of view", { type: "slider" })] }]),
            section("effects", "Effects", "sparkles", [{ title: "Post", rows: [row("effects.bloom", "Bloom")] }]),
            section("game", "Game", "gamepad", [{ title: "Language", rows: [row("game.language", "Language", { type: "choice", choices: [choice("en", "English")] })] }]),
            section("experiments", "Experimental", "flask", [{ title: "Launch", rows: [
                row("launch.profile", "Launch profile", { type: "choice", choices: [
                    choice("standard", "Standard"), choice("experimental", "Experimental")] }),
                row("experiments.CDPC_R9_PCACHE", "Pipeline cache", { experiment: true, envName: "CDPC_R9_PCACHE" })] }])
        ]
    }

    function descendants(item, accept) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (accept(child))
                found.push(child)
            found = found.concat(descendants(child, accept))
        }
        return found
    }
    function settingRows(page) {
        return descendants(page, item => item.sid !== undefined && item.model !== undefined && item.visible)
    }
    function shown(item) {
        for (let it = item; it; it = it.parent) {
            if (!it.visible || it.opacity === 0)
                return false
        }
        return true
    }

    TestCase {
        id: testCase
        name: "SettingsPage"
        when: windowShown

        property var page: null

        function init() {
            Harness.reset()
            GameSettings.userFile = "C:/Users/user/AppData/Local/CindralPC/settings.toml"
            GameSettings.sections = root.catalogue()
            page = createTemporaryObject(pageComponent, root)
            verify(page)
            waitUntilBuilt(page)
        }

        // The save bar's contents follow a page's first frame.
        function waitUntilBuilt(settingsPage) {
            tryVerify(() => ["rows", "saveBarContents"].every(name => findChild(settingsPage, name).status === Loader.Ready),
                      Harness.timeout, "the rows and the save bar are built")
            verify(Harness.waitForFrame(settingsPage))
        }

        function cleanup() {
            root.width = 1280
            root.height = 760
        }

        // The window's three reference sizes, as rows of a data table.
        function scales() {
            return [{ tag: "960x600", w: 960, h: 600 }, { tag: "1280x760", w: 1280, h: 760 },
                    { tag: "2560x1440", w: 2560, h: 1440 }]
        }
        // The interface scaled for a window of that size, and the page given its size.
        function showAt(w, h) {
            Theme.windowWidth = w
            Theme.windowHeight = h
            root.width = w
            root.height = h
        }

        function item(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function test_sectionsAndCounts() {
            compare(page.section, "display")
            compare(page.current.id, "display")
            for (const s of root.catalogue()) {
                const entry = item("section_" + s.id)
                compare(entry.text, s.title)
                compare(entry.iconName, s.icon)
                compare(entry.selected, s.id === "display")
                const count = findChild(entry, "count")
                compare(count.visible, s.id === "display", s.id)
                if (s.id === "display")
                    compare(count.text, "7/9")
            }
            compare(item("section_launcher").text, "Launcher")

            const titles = descendants(page, child => child.objectName === "groupTitle" && child.visible)
            compare(titles.map(title => title.text), ["Window", "Output"])
            compare(settingRows(page).map(r => r.sid).length, 9)
            compare(settingRows(page)[0].model.id, "display.windowMode")

            mouseClick(item("section_effects"))
            compare(page.section, "effects")
            verify(item("section_effects").selected)
            verify(!item("section_display").selected)
            compare(settingRows(page).map(r => r.sid), ["effects.bloom"])
        }

        // Sections of one group and one row each: the page may keep the row and hand it the
        // next section's entry, whose control is of another kind.
        function test_eachSectionShowsItsOwnRow() {
            failOnWarning(/.?/)
            const kindOf = control => findChild(control, "slider") ? "slider"
                                    : control.choices !== undefined ? "choice" : "switch"
            const steps = [["rendering", "graphics.fov", "Field of view", "slider", "Quality"],
                           ["effects", "effects.bloom", "Bloom", "switch", "Post"],
                           ["game", "game.language", "Language", "choice", "Language"],
                           ["rendering", "graphics.fov", "Field of view", "slider", "Quality"]]
            for (const [section, sid, label, kind, group] of steps) {
                mouseClick(item("section_" + section))
                const rows = settingRows(page)
                compare(rows.map(r => r.sid), [sid], section)
                compare(findChild(rows[0], "label").text, label, section)
                compare(kindOf(findChild(rows[0], "control").item), kind, section)
                const titles = descendants(page, child => child.objectName === "groupTitle" && child.visible)
                compare(titles.map(title => title.text), [group], section)
            }
        }

        function test_subtitleShowsTheUserFileWithBackslashes() {
            compare(item("subtitle").text,
                    "Written to C:\\Users\\user\\AppData\\Local\\CindralPC\\settings.toml — the file the game reads; unknown keys and comments are kept")
        }

        function test_subtitleKeepsTheSentence_data() {
            return [
                { tag: "en", language: "en", head: "Written to C:\\Users\\",
                  tail: "settings.toml — the file the game reads; unknown keys and comments are kept" },
                { tag: "ru", language: "ru", head: "Записывается в C:\\Users\\",
                  tail: "settings.toml — файл, который читает игра; неизвестные ключи и комментарии сохраняются" },
            ]
        }

        // At the smallest window a long path gives way from the middle of its folder, and its
        // file name and the sentence stay whole; a page too narrow for the sentence itself wraps
        // the line, cutting nothing.
        function test_subtitleKeepsTheSentence(data) {
            verify(Harness.setLanguage(data.language))
            GameSettings.userFile = "C:/Users/player.name/AppData/Local/CindralPC/profiles/main/settings.toml"
            showAt(960, 600)
            root.width = 834
            const subtitle = item("subtitle")
            tryVerify(() => subtitle.text.indexOf("…") > 0, Harness.timeout, subtitle.text)
            verify(subtitle.text.startsWith(data.head), subtitle.text)
            verify(subtitle.text.endsWith("\\" + data.tail), subtitle.text)
            verify(!subtitle.truncated)
            compare(subtitle.lineCount, 1)
            root.width = 400
            tryVerify(() => subtitle.lineCount > 1, Harness.timeout, subtitle.text)
            verify(!subtitle.truncated)
            verify(subtitle.text.indexOf("…") < 0, subtitle.text)
            verify(subtitle.contentWidth <= subtitle.width + 0.5)
        }

        // The unsaved-changes sentence wraps in a narrow window rather than being cut, and the bar
        // grows to hold it beside its buttons.
        function test_saveBarSentenceWraps_data() {
            return [
                { tag: "en", language: "en", text: "Unsaved changes: 12. The game reads them at its next start." },
                { tag: "ru", language: "ru", text: "Несохранённых изменений: 12. Игра прочитает их при следующем запуске." },
            ]
        }
        function test_saveBarSentenceWraps(data) {
            verify(Harness.setLanguage(data.language))
            showAt(960, 600)
            root.width = 560
            GameSettings.pendingCount = 12
            GameSettings.dirty = true
            const bar = item("saveBar")
            tryCompare(bar, "opacity", 1, Harness.timeout)
            const sentence = item("pendingText")
            compare(sentence.text, data.text)
            tryVerify(() => sentence.lineCount > 1, Harness.timeout, "wraps: " + sentence.lineCount)
            verify(!sentence.truncated)
            verify(sentence.contentWidth <= sentence.width + 0.5)
            const within = part => {
                const top = part.mapToItem(bar, 0, 0).y
                return top >= 0 && top + part.height <= bar.height
            }
            tryVerify(() => within(sentence), Harness.timeout, "the sentence inside the bar")
            verify(within(item("saveButton")) && within(item("revertButton")))
            verify(sentence.mapToItem(bar, sentence.width, 0).x <= item("revertButton").mapToItem(bar, 0, 0).x)
            // The rows stay clear of the taller bar.
            const rowList = item("rowList")
            verify(rowList.mapToItem(page, 0, rowList.height).y <= bar.mapToItem(page, 0, 0).y)
        }

        function test_launcherEntryShowsThePreferences() {
            GameSettings.dirty = true
            GameSettings.pendingCount = 3
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)

            mouseClick(item("section_launcher"))
            compare(page.section, "launcher")
            compare(page.current, null)
            verify(item("section_launcher").selected)
            verify(!item("rowList").visible)
            verify(item("launcherPrefs").visible)
            verify(!item("defaultsButton").visible)
            compare(item("subtitle").text, "The launcher's own preferences (they do not change the game)")
            tryCompare(item("saveBar"), "visible", false, Harness.timeout)

            // The edits stay pending and the bar comes back with any section of the catalogue.
            mouseClick(item("section_game"))
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)
            verify(item("saveBar").visible)
            compare(item("pendingText").text, "Unsaved changes: 3. The game reads them at its next start.")
            verify(item("defaultsButton").visible)
        }

        function test_saveBarFollowsPendingEdits() {
            const bar = item("saveBar")
            verify(!bar.visible)

            // Picking borderless full screen after windowed stores two keys: the manager counts 2.
            GameSettings.settingValues = { "display.windowMode": "windowed" }
            // The manager's one notice of a new value: rows ask again on a new revision only.
            GameSettings.bumpRevision()
            const windowMode = settingRows(page)[0]
            const box = findChild(windowMode, "control").item
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(GameSettings.callsTo("setValue")[0].args, ["display.windowMode", "borderless"])
            GameSettings.pendingCount = 2
            GameSettings.dirty = true
            tryCompare(bar, "opacity", 1, Harness.timeout)
            compare(item("pendingText").text, "Unsaved changes: 2. The game reads them at its next start.")
            // The last rows stay clear of the bar.
            const rowList = item("rowList")
            verify(rowList.mapToItem(page, 0, rowList.height).y <= bar.mapToItem(page, 0, 0).y)

            mouseClick(item("saveButton"))
            compare(GameSettings.callsTo("save").length, 1)
            mouseClick(item("revertButton"))
            compare(GameSettings.callsTo("revert").length, 1)
            GameSettings.dirty = false
            tryCompare(bar, "visible", false, Harness.timeout)
        }

        function test_reducedEffectsShowTheBarAtOnce() {
            Theme.reduced = true
            GameSettings.dirty = true
            compare(item("saveBar").opacity, 1)
            GameSettings.dirty = false
            compare(item("saveBar").visible, false)
        }

        function test_defaultsResetsTheShownSection_data() {
            return [{ tag: "display", section: "display" }, { tag: "experiments", section: "experiments" }]
        }
        function test_defaultsResetsTheShownSection(data) {
            mouseClick(item("section_" + data.section))
            mouseClick(item("defaultsButton"))
            compare(GameSettings.callsTo("resetSection").length, 1)
            compare(GameSettings.callsTo("resetSection")[0].args, [data.section])
            compare(GameSettings.callsTo("setValue").length, 0)
            compare(GameSettings.launchProfile, "standard")
        }

        function test_lockNotice() {
            GameSettings.dirty = true
            GameSettings.lockReason = "The game is running: settings and saves are read-only until it is closed."
            GameSettings.editable = false
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)
            const lock = item("lockNotice")
            verify(lock.visible)
            compare(findChild(lock, "noticeText").text, GameSettings.lockReason)
            verify(!item("fileNotice").visible)
            verify(!item("defaultsButton").enabled)
            verify(!item("saveButton").enabled)
            verify(item("revertButton").enabled)
            for (const r of settingRows(page))
                verify(!r.editable, r.sid)

            // A save is refused: the button does not click, and Revert still drops every edit.
            mouseClick(item("saveButton"))
            compare(GameSettings.callsTo("save").length, 0)
            mouseClick(item("revertButton"))
            compare(GameSettings.callsTo("revert").length, 1)

            // Both notices at once: the lock above the file problem.
            GameSettings.fileProblem = "The settings file C:\\x.toml cannot be read (line 3: expected a value)."
            verify(item("fileNotice").visible)
            tryVerify(() => lock.y + lock.height <= item("fileNotice").y, Harness.timeout)

            GameSettings.editable = true
            verify(!lock.visible)
            // Unlocked, the file's problem still stands in the way of a save.
            verify(!item("saveButton").enabled)
            GameSettings.fileProblem = ""
            verify(item("saveButton").enabled)
        }

        function test_fileProblemNotice() {
            verify(!item("fileNotice").visible)
            const problem = "The settings file C:\\Users\\user\\AppData\\Local\\CindralPC\\settings.toml cannot be read (line 2: expected \"=\"). The launcher will not overwrite it; at its start the game sets it aside as .corrupt and uses the defaults."
            GameSettings.fileProblem = problem
            const notice = item("fileNotice")
            verify(notice.visible)
            const text = findChild(notice, "noticeText")
            compare(text.text, Texts.wrapping(problem))
            compare(text.textFormat, Text.PlainText)
            // The long text wraps inside the notice instead of being cut.
            verify(text.lineCount >= 1)
            verify(notice.height >= text.implicitHeight + Theme.px(20) - 1)
            verify(!text.truncated)
            // The rows move down below the notice.
            verify(item("sectionList").mapToItem(page, 0, 0).y >= notice.mapToItem(page, 0, notice.height).y)

            // Edits made meanwhile cannot be saved over that file: the save bar says so, and
            // only Revert works.
            GameSettings.dirty = true
            GameSettings.pendingCount = 2
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)
            compare(item("pendingText").text, "Cannot be saved: see the problem above")
            verify(!item("pendingText").truncated)
            verify(!item("saveButton").enabled)
            mouseClick(item("saveButton"))
            compare(GameSettings.callsTo("save").length, 0)
            verify(item("revertButton").enabled)
            verify(Harness.setLanguage("ru"))
            compare(item("pendingText").text, "Сохранить нельзя: см. выше")
            verify(!item("pendingText").truncated)

            GameSettings.fileProblem = ""
            compare(item("pendingText").text, "Несохранённых изменений: 2. Игра прочитает их при следующем запуске.")
            verify(item("saveButton").enabled)
        }

        function test_fileChangedOutsideNotice() {
            verify(!item("fileChangedNotice").visible)
            GameSettings.dirty = true
            GameSettings.pendingCount = 1
            const said = "The settings file was changed outside the launcher. Saving writes only your edits into it and keeps its other lines as they are; Revert shows the file as it is now."
            GameSettings.fileChangedNotice = said
            const notice = item("fileChangedNotice")
            verify(notice.visible)
            compare(findChild(notice, "noticeText").text, said)
            // Only said: the edits can still be saved, merged into the file as it is.
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)
            verify(item("saveButton").enabled)
            verify(item("sectionList").mapToItem(page, 0, 0).y >= notice.mapToItem(page, 0, notice.height).y)
            GameSettings.fileChangedNotice = ""
            verify(!item("fileChangedNotice").visible)
        }

        function test_showingThePageFollowsTheFile() {
            const before = GameSettings.callsTo("followFileOnDisk").length
            page.visible = false
            page.visible = true
            compare(GameSettings.callsTo("followFileOnDisk").length, before + 1)
        }

        function test_languageSwitchRetranslatesAtOnce() {
            mouseClick(item("section_effects"))
            GameSettings.dirty = true
            GameSettings.pendingCount = 1
            verify(Harness.setLanguage("ru"))
            compare(item("title").text, "Настройки")
            compare(item("section_launcher").text, "Лаунчер")
            compare(item("defaultsButton").text, "По умолчанию")
            compare(item("saveButton").text, "Сохранить")
            compare(item("revertButton").text, "Отменить")
            compare(item("pendingText").text, "Несохранённых изменений: 1. Игра прочитает их при следующем запуске.")
            verify(item("subtitle").text.startsWith("Записывается в C:\\Users\\"))
            compare(page.section, "effects")

            // The catalogue comes in the new language from the manager; the page follows it.
            const russian = root.catalogue()
            russian[2].title = "Эффекты"
            GameSettings.sections = russian
            compare(item("section_effects").text, "Эффекты")
            compare(page.section, "effects")
            compare(page.current.title, "Эффекты")

            mouseClick(item("section_launcher"))
            compare(item("subtitle").text, "Параметры самого лаунчера (на игру не влияют)")
        }

        // The box shows the value the file holds through what rebuilds the catalogue with as many
        // choices (a file read later, a language switch), in the manager's order: the catalogue,
        // then the values.
        function test_choiceInForceThroughRebuiltCatalogues() {
            const sizes = language => [
                choice("1280x720", "1280 × 720"), choice("1920x1080", "1920 × 1080"),
                choice("2560x1440", language === "ru" ? "2560 × 1440 (рекомендуется)" : "2560 × 1440 (recommended)")]
            const catalogueIn = language => {
                const next = root.catalogue()
                next[0].groups[0].rows[1].choices = sizes(language)
                return next
            }
            const rebuild = (language, values) => {
                GameSettings.sections = catalogueIn(language)
                GameSettings.structureChanged()
                GameSettings.settingValues = values
                GameSettings.bumpRevision()
            }
            const shownSize = () => {
                const sizeRow = settingRows(page).find(r => r.sid === "display.windowSize")
                verify(sizeRow)
                return findChild(findChild(sizeRow, "control").item, "shownValue").text
            }

            verify(Harness.setLanguage("ru"))
            rebuild("ru", { "display.windowSize": "1280x720" })
            compare(shownSize(), "1280 × 720")
            verify(Harness.setLanguage("en"))
            rebuild("en", { "display.windowSize": "1280x720" })
            // The settings file appears with another size and is read.
            rebuild("en", { "display.windowSize": "1920x1080" })
            compare(shownSize(), "1920 × 1080")
            verify(Harness.setLanguage("ru"))
            rebuild("ru", { "display.windowSize": "1920x1080" })
            compare(shownSize(), "1920 × 1080")
            rebuild("ru", { "display.windowSize": "2560x1440" })
            verify(Harness.setLanguage("en"))
            rebuild("en", { "display.windowSize": "2560x1440" })
            compare(shownSize(), "2560 × 1440 (recommended)")
        }

        function test_launchProfileSwitchShowsTheRebuiltCatalogue() {
            failOnWarning(/.?/)
            mouseClick(item("section_experiments"))
            const before = settingRows(page)
            compare(before.map(r => r.sid), ["launch.profile", "experiments.CDPC_R9_PCACHE"])
            const box = findChild(before[0], "control").item
            box.forceActiveFocus()
            // The rebuilt catalogue differs where the profile shows.
            const relabel = () => {
                const next = root.catalogue()
                next[4].groups[0].rows[0].help = "Profile: " + GameSettings.launchProfile
                GameSettings.sections = next
            }
            GameSettings.launchProfileChanged.connect(relabel)
            // The pick writes the profile and rebuilds the catalogue from inside the choice's signal.
            keyClick(Qt.Key_Down)
            GameSettings.launchProfileChanged.disconnect(relabel)
            compare(GameSettings.launchProfile, "experimental")
            verify(Harness.waitForFrame(page)) // what the rebuild left to the event loop has run
            const after = settingRows(page)
            compare(after.map(r => r.sid), ["launch.profile", "experiments.CDPC_R9_PCACHE"])
            compare(findChild(after[0], "help").text, "Profile: experimental")
            compare(findChild(after[0], "control").item.currentText, "Experimental")
            compare(page.section, "experiments")
        }

        function test_anotherDesignDestroysThePageFromInsideThePick() {
            failOnWarning(/.?/)
            const shell = createTemporaryObject(shellComponent, root)
            verify(shell.item)
            const hosted = shell.item
            mouseClick(findChild(hosted, "section_launcher"))
            const design = findChild(hosted, "designChoice")
            design.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(App.concept, "neon")
            compare(shell.item, null)
            verify(Harness.waitForFrame(shell)) // a warning from the page's late deletion would show by now
        }

        function test_pageAtEachScaleFitsItsTexts_data() {
            return scales()
        }
        function test_pageAtEachScaleFitsItsTexts(data) {
            showAt(data.w, data.h)
            GameSettings.dirty = true
            GameSettings.pendingCount = 12
            tryCompare(item("saveBar"), "opacity", 1, Harness.timeout)
            compare(item("sectionList").width, Theme.px(244))
            compare(item("saveBar").height, Theme.px(54))
            for (const s of root.catalogue())
                verify(item("section_" + s.id).width <= item("sectionList").width - 2 * Theme.px(10) + 1)
            verify(!item("pendingText").truncated)
        }

        // The rows are built with the page's first frame, at whatever width the page has then.
        // Long help and warning texts wrap over several lines; every row still holds all its lines
        // one under the other, and the next row starts below the last of them.
        function test_rowsHoldTheirWrappedLines_data() {
            return scales()
        }
        function test_rowsHoldTheirWrappedLines(data) {
            showAt(data.w, data.h)
            const sentence = "On (FIFO): no tearing, at most the display's refresh rate. Off (IMMEDIATE): frames at "
                             + "once, tearing possible. Off without tearing (MAILBOX): the newest frame at each refresh."
            const wrapped = sentence + " " + sentence
            GameSettings.sections = [root.section("display", "Display", "monitor", [{ title: "Sync", rows: [
                root.row("display.vsync", "Vertical sync", { type: "choice", help: wrapped, choices: [root.choice("fifo", "On")] }),
                root.row("display.fps", "Frame limit", { type: "slider", help: wrapped + " " + wrapped, warn: wrapped }),
                root.row("display.hdr", "HDR", { available: false, help: wrapped, reason: wrapped }),
                root.row("display.motion", "Motion blur", { help: wrapped })] }])]
            const fresh = createTemporaryObject(pageComponent, root)
            waitUntilBuilt(fresh)
            const rows = settingRows(fresh)
            compare(rows.length, 4)
            for (let i = 0; i < rows.length; ++i) {
                const lines = Array.from(findChild(rows[i], "textColumn").children).filter(line => line.visible)
                verify(findChild(rows[i], "help").lineCount > 1, rows[i].sid + " wraps its help")
                for (let j = 1; j < lines.length; ++j) {
                    const above = lines[j - 1].mapToItem(fresh, 0, lines[j - 1].height).y
                    verify(lines[j].mapToItem(fresh, 0, 0).y >= above - 0.5, rows[i].sid + " line " + j)
                }
                const last = lines[lines.length - 1]
                const bottom = last.mapToItem(fresh, 0, last.height).y
                verify(rows[i].mapToItem(fresh, 0, rows[i].height).y >= bottom, rows[i].sid + " holds its lines")
                if (i + 1 < rows.length)
                    verify(rows[i + 1].mapToItem(fresh, 0, 0).y >= bottom, rows[i + 1].sid + " starts below")
            }
        }

        // The page's first frame holds the section's rows, each in its place, filling the list's
        // view whatever the window's size.
        function test_firstFrameHoldsTheRowsInView_data() {
            return scales()
        }
        function test_firstFrameHoldsTheRowsInView(data) {
            showAt(data.w, data.h)
            const help = "Off without tearing (MAILBOX): the newest frame at each refresh; the FPS limit works in every mode."
            const many = []
            for (let i = 0; i < 24; ++i)
                many.push(root.row("display.row" + i, "Row " + i, { type: ["choice", "slider", "switch"][i % 3], help: help }))
            GameSettings.sections = [root.section("display", "Display", "monitor", [
                { title: "First", rows: many.slice(0, 5) }, { title: "Second", rows: many.slice(5) }])]
            const fresh = createTemporaryObject(pageComponent, root)
            verify(Harness.waitForFrame(fresh))
            const list = findChild(fresh, "rowList")
            const rows = settingRows(fresh)
            compare(rows.map(row => row.sid), many.map(row => row.id))
            const reach = Math.max(...rows.map(row => row.mapToItem(list, 0, row.height).y))
            verify(reach >= list.height, "the rows of the first frame fill the view: " + reach)
            for (let i = 1; i < rows.length; ++i)
                verify(rows[i].mapToItem(list, 0, 0).y >= rows[i - 1].mapToItem(list, 0, rows[i - 1].height).y - 0.5,
                       rows[i].sid + " starts below the row before it")
        }

        // A section longer than its view: 24 rows of the three kinds, with help texts.
        function longSection() {
            const help = "Off without tearing (MAILBOX): the newest frame at each refresh; the FPS limit works in every mode."
            const many = []
            for (let i = 0; i < 24; ++i)
                many.push(root.row("display.row" + i, "Row " + i, { type: ["choice", "slider", "switch"][i % 3], help: help,
                                                                    choices: [root.choice("a", "A"), root.choice("b", "B")] }))
            return root.section("display", "Display", "monitor", [
                { title: "First", rows: many.slice(0, 5) }, { title: "Second", rows: many.slice(5) }])
        }

        // The first edit brings the save bar up at the list's foot: the row whose control the
        // keys changed stays whole above it, as when the focus moved there; with the focus
        // elsewhere the list stays where it was.
        function test_focusedRowStaysAboveTheSaveBar_data() {
            const rows = []
            for (const size of scales()) {
                for (const which of ["lowest in view", "last", "outside the list"])
                    rows.push(Object.assign({}, size, { tag: size.tag + " " + which, which: which }))
            }
            return rows
        }
        function test_focusedRowStaysAboveTheSaveBar(data) {
            showAt(data.w, data.h)
            GameSettings.sections = [longSection()]
            const fresh = createTemporaryObject(pageComponent, root)
            waitUntilBuilt(fresh)
            const list = findChild(fresh, "rowList")
            const bar = findChild(fresh, "saveBar")
            const controls = settingRows(fresh).map(row => findChild(row, "control").item)
                                               .map(control => findChild(control, "slider") || control)
            // The manager counts the edit as it stores the value.
            const markPending = () => {
                GameSettings.pendingCount = 1
                GameSettings.dirty = true
            }
            GameSettings.valuesChanged.connect(markPending)
            const control = data.which === "last" ? controls[controls.length - 1]
                          : data.which === "lowest in view" ? controls.filter(c => KeyWalk.inView(c, list)).pop()
                          : findChild(fresh, "section_display")
            control.forceActiveFocus(Qt.TabFocusReason)
            const scrolled = list.contentY
            if (data.which === "outside the list") {
                markPending()
            } else {
                verify(KeyWalk.inView(control, list), "in view before the edit")
                keyClick(control.currentIndex !== undefined ? Qt.Key_Down
                         : control.checked !== undefined ? Qt.Key_Space : Qt.Key_Right)
                compare(GameSettings.callsTo("setValue").length, 1, "the key changed the value")
            }
            GameSettings.valuesChanged.disconnect(markPending)
            tryCompare(bar, "opacity", 1, Harness.timeout)
            if (data.which === "outside the list") {
                compare(list.contentY, scrolled)
                return
            }
            verify(control.activeFocus)
            verify(KeyWalk.inView(control, list), "whole in the list's view")
            verify(control.mapToItem(fresh, 0, control.height).y <= bar.mapToItem(fresh, 0, 0).y,
                   "above the save bar")
        }

        // Tab and Shift+Tab through a list longer than its view: after every step the control
        // that holds the focus stands whole in the view, and every row's control is reached.
        function test_keyboardWalkKeepsTheFocusInView_data() {
            return scales()
        }
        function test_keyboardWalkKeepsTheFocusInView(data) {
            showAt(data.w, data.h)
            GameSettings.sections = [longSection()]
            const fresh = createTemporaryObject(pageComponent, root)
            waitUntilBuilt(fresh)
            const list = findChild(fresh, "rowList")
            verify(list.contentHeight > list.height * 1.5, "the list is longer than its view")
            // A slider row's control is the slider inside it.
            const controls = settingRows(fresh).map(row => findChild(row, "control").item)
                                               .map(control => findChild(control, "slider") || control)
            compare(controls.length, 24)
            findChild(fresh, "section_display").forceActiveFocus(Qt.TabFocusReason)
            const focused = () => fresh.Window.activeFocusItem
            const forward = KeyWalk.walk(testCase, list, focused, false, 30)
            compare(forward.length, controls.length)
            verify(forward.every((control, i) => control === controls[i]), "in the rows' order")
            verify(list.contentY > 0)
            const backward = KeyWalk.walk(testCase, list, focused, true, 30)
            compare(backward.length, controls.length)
            verify(backward.every((control, i) => control === controls[controls.length - 1 - i]), "back up")
        }

        // Another design builds the page anew: it opens on the section the last one showed,
        // scrolled as far as that one was.
        function test_anotherDesignKeepsTheSectionAndThePlace_data() {
            // The preferences fit a page of the window's smallest size: a shorter one scrolls them.
            return [{ tag: "launcher", section: "launcher", list: "launcherPrefs", h: 340 },
                    { tag: "a section of the game", section: "display", list: "rowList", h: 600 }]
        }
        function test_anotherDesignKeepsTheSectionAndThePlace(data) {
            showAt(960, 600)
            root.height = data.h
            GameSettings.sections = [longSection()].concat(root.catalogue().slice(1))
            const shell = createTemporaryObject(shellComponent, root)
            waitUntilBuilt(shell.item)
            mouseClick(findChild(shell.item, "section_rendering"))
            mouseClick(findChild(shell.item, "section_" + data.section))
            const before = findChild(shell.item, data.list)
            tryVerify(() => before.contentHeight > before.height + 40, Harness.timeout, "the list scrolls")
            before.contentY = 40

            App.concept = "neon"
            compare(shell.item, null)
            App.concept = "cinematic"
            verify(shell.item)
            waitUntilBuilt(shell.item)
            compare(shell.item.section, data.section)
            const after = findChild(shell.item, data.list)
            verify(after.visible)
            tryCompare(after, "contentY", 40, Harness.timeout)

            // A section picked afterwards starts at its top, and is the one kept next.
            mouseClick(findChild(shell.item, "section_effects"))
            compare(findChild(shell.item, "rowList").contentY, 0)
            App.concept = "neon"
            App.concept = "cinematic"
            waitUntilBuilt(shell.item)
            compare(shell.item.section, "effects")
            compare(findChild(shell.item, "rowList").contentY, 0)
        }

        // A section the catalogue no longer holds gives way to the first one.
        function test_aSectionThatIsGoneOpensTheFirst() {
            ViewState.settingsSection = "vanished"
            ViewState.settingsScroll = 300
            const fresh = createTemporaryObject(pageComponent, root)
            waitUntilBuilt(fresh)
            compare(fresh.section, "display")
            compare(findChild(fresh, "rowList").contentY, 0)
        }

        // Another section's rows all come at once, with the click that opens it.
        function test_anotherSectionBuildsAllItsRowsAtOnce() {
            const many = []
            for (let i = 0; i < 30; ++i)
                many.push(root.row("display.row" + i, "Row " + i, { help: "Help of row " + i }))
            GameSettings.sections = [root.section("display", "Display", "monitor", [{ title: "Few", rows: many.slice(0, 2) }]),
                                     root.section("rendering", "Rendering", "layers", [{ title: "Many", rows: many }])]
            const fresh = createTemporaryObject(pageComponent, root)
            waitUntilBuilt(fresh)
            mouseClick(findChild(fresh, "section_rendering"))
            compare(settingRows(fresh).map(row => row.sid), many.map(row => row.id))
        }

        // Every entry shows its count; the longest title is the Russian "Experimental". Whichever
        // entry is selected (its label turns bold), no label runs into its count or past the list.
        function test_labelsKeepClearOfTheirCounts_data() {
            const rows = []
            for (const lang of ["en", "ru"]) {
                for (const size of scales())
                    rows.push({ tag: lang + " " + size.tag, lang: lang, w: size.w, h: size.h })
            }
            return rows
        }
        function test_labelsKeepClearOfTheirCounts(data) {
            const titles = data.lang === "ru"
                ? { display: "Экран", rendering: "Рендеринг", effects: "Эффекты", game: "Игра",
                    experiments: "Экспериментальные" }
                : { display: "Display", rendering: "Rendering", effects: "Effects", game: "Game",
                    experiments: "Experimental" }
            Harness.setLanguage(data.lang)
            GameSettings.sections = root.catalogue().map(
                s => Object.assign(s, { title: titles[s.id], available: 15, total: 18 }))
            showAt(data.w, data.h)
            const list = item("sectionList")
            const ids = Object.keys(titles).concat(["launcher"])
            const clear = (id) => {
                const entry = item("section_" + id)
                const row = findChild(entry, "row")
                const labelEnd = entry.contentItem.mapFromItem(row, row.width, 0).x
                const inList = entry.width <= list.width - 2 * Theme.px(10) + 1
                if (id === "launcher")
                    return inList && labelEnd <= entry.width - Theme.px(8)
                const count = findChild(entry, "count")
                return inList && count.visible && labelEnd + Theme.px(6) <= count.x
                    && count.x + count.width <= entry.width
            }
            for (const selected of ids) {
                page.section = selected
                for (const id of ids)
                    tryVerify(() => clear(id), Harness.timeout, selected + " selected: " + id)
            }
            // The content panel keeps most of the page.
            verify(list.width <= page.width * 0.4 || list.width === Theme.px(244))
            if (data.lang === "en")
                compare(list.width, Theme.px(244), "short titles keep the design's width")
        }
    }
}
