import QtQuick
import QtQuick.Window
import QtTest
import Launcher
import "keywalk.js" as KeyWalk
import "colors.js" as Colors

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
        SavesPage {
            anchors.fill: parent
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        id: testCase
        name: "SavesPage"
        when: windowShown

        readonly property date may: new Date(2026, 4, 3, 21, 7)
        readonly property date june: new Date(2026, 5, 14, 9, 30)

        function init() {
            verify(Harness.reset())
            ViewState.overlay = overlay
            Theme.reduced = true
            scene.width = 1280
            App.useGame("cindral")
            Saves.savesRoot = "C:\\Games\\Cindral\\userdata\\home"
            Saves.backupsRoot = "C:\\Games\\Cindral\\userdata\\savedata_backups"
        }

        function cleanup() {
            Harness.setLanguage("en")
            scene.height = 760
        }

        function createPage() {
            const page = createTemporaryObject(pageComponent, scene)
            verify(page)
            return page
        }

        function saveEntry(overrides) {
            return Object.assign({ user: "1000", dir: "SAVE0001", path: "C:\\Games\\Cindral\\userdata\\home\\1000\\savedata\\ZKVA40021\\SAVE0001",
                                   title: "The Ashen Road", subtitle: "Chapter 2", detail: "", icon: "",
                                   size: "1.2 MB", modified: may }, overrides || {})
        }

        function backupEntry(overrides) {
            return Object.assign({ name: "20260614_093000_launcher", path: "C:\\Games\\Cindral\\userdata\\savedata_backups\\20260614_093000_launcher",
                                   size: "2.4 MB", saves: 2, hasTitle: true, created: june }, overrides || {})
        }

        function backups(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push(backupEntry({ name: "backup" + i, path: "C:\\b\\backup" + i }))
            return list
        }

        function row(page, listName, index) {
            const list = findChild(page, listName)
            // Rows exist once the page's layouts have given the list its height.
            tryVerify(() => list.itemAtIndex(index) !== null, Harness.timeout, listName + " row " + index)
            return list.itemAtIndex(index)
        }

        // The items of a backup row's facts, in their order.
        function factItems(backupRow) {
            const facts = findChild(backupRow, "backupFacts")
            verify(facts)
            const items = Array.from(facts.children).filter(child => child.objectName === "backupFact")
            verify(items.length > 0, "the facts' items")
            return items
        }

        function confirmDialog() {
            const dialog = findChild(overlay, "restoreConfirm")
            verify(dialog)
            return dialog
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, scene, { target: target, signalName: signalName })
        }

        function test_refreshesOnceWhenCompleted() {
            createPage()
            compare(Saves.callsTo("refreshIfIdle").length, 1)
        }

        function test_subtitleFilledInOnePass() {
            Saves.savesRoot = "D:\\%2 saves\\%3"
            const page = createPage()
            compare(findChild(page, "subtitle").text, "Vantor: Cindral · Title ID ZKVA40021 · D:\\%2 saves\\%3")
        }

        // At the smallest window, in Russian, a backup row shows its folder's name, count and size
        // whole, its facts wrapped and the row taller; the subtitle keeps the game and its Title
        // ID and shortens the folder from its middle.
        function test_smallestWindowKeepsTheFacts() {
            verify(Harness.setLanguage("ru"))
            Theme.windowWidth = 960
            Theme.windowHeight = 600
            scene.width = 860
            scene.height = 520
            Saves.savesRoot = "C:\\Users\\player.name\\Games\\Vantor Cindral Complete\\userdata\\home"
            Saves.listedBackups = [backupEntry({ name: "20261216_022000_before_restore_after_a_long_evening", saves: 3, size: "246 КБ" }),
                             backupEntry({ name: "20261216_021500_before_restore_after_a_long_evening", hasTitle: false, saves: 0 })]
            const page = createPage()
            const backups = [row(page, "backupList", 0), row(page, "backupList", 1)]
            const shown = backups.map(backup => findChild(backup, "backupFacts"))
            compare(shown[0].text, "20261216_022000_before_restore_after_a_long_evening · сохранений: 3 · 246 КБ")
            compare(shown[1].text, "20261216_021500_before_restore_after_a_long_evening · сохранений этой игры нет")
            for (let i = 0; i < shown.length; ++i) {
                const facts = shown[i]
                const items = factItems(backups[i])
                tryVerify(() => items[items.length - 1].y > items[0].y, Harness.timeout, "wraps: " + facts.text)
                for (const item of items)
                    verify(item.x + item.contentWidth <= facts.width + 0.5, item.text)
                tryVerify(() => facts.mapToItem(backups[i], 0, facts.height).y <= backups[i].height, Harness.timeout,
                          "inside its row: " + facts.mapToItem(backups[i], 0, facts.height).y + " > " + backups[i].height
                          + " " + facts.height + " " + facts.implicitHeight)
            }
            const subtitle = findChild(page, "subtitle")
            verify(subtitle.text.startsWith("Vantor: Cindral · Title ID ZKVA40021 · C:\\"), subtitle.text)
            verify(subtitle.text.endsWith("\\home"), subtitle.text)
            verify(subtitle.text.indexOf("…") > 0, subtitle.text)
            for (const line of factItems(backups[0]).concat(factItems(backups[1]), [subtitle]))
                verify(!line.truncated, line.text)
        }

        function test_backupFactsBreakBetweenItems_data() {
            const rows = []
            for (const concept of ["cinematic", "neon", "desktop"]) {
                for (const language of ["en", "ru"]) {
                    for (const size of [[960, 600], [1280, 760]])
                        rows.push({ tag: concept + " " + language + " " + size[0] + "x" + size[1], concept: concept,
                                    language: language, width: size[0], height: size[1] })
                }
            }
            return rows
        }

        // In each design's window, a backup row's facts break only between their items: the
        // folder's name (the launcher's own, as long as they come), the count with its label, the
        // size with its unit and the phrase that says the backup holds no saves of this game each
        // stay on one line.
        function test_backupFactsBreakBetweenItems(data) {
            verify(Harness.setLanguage(data.language))
            App.concept = data.concept
            App.initialPage = "saves"
            const name = "20240107_120000_before_restore"
            Saves.listedBackups = [
                backupEntry({ name: name, saves: 1, size: data.language === "ru" ? "4 КБ" : "4 KB" }),
                backupEntry({ name: name, path: "C:\\b\\2", hasTitle: false, saves: 0 }),
                backupEntry({ name: name, path: "C:\\b\\3", measured: false }),
                backupEntry({ name: name, path: "C:\\b\\4", measured: false, titleKnown: false, hasTitle: false })]
            const window = createTemporaryObject(mainComponent, testCase, { width: data.width, height: data.height })
            verify(window !== null)
            tryVerify(() => window.visibility !== Window.Hidden, Harness.timeout)
            tryVerify(() => window.built, Harness.timeout, "the shell is built")
            tryCompare(window.contentItem, "width", data.width, Harness.timeout)
            const list = findChild(window.contentItem, "backupList")
            verify(list)
            tryVerify(() => list.itemAtIndex(3) !== null, Harness.timeout, "the backups' rows")
            verify(Harness.waitForFrame(list))
            for (let i = 0; i < 4; ++i) {
                const backupRow = list.itemAtIndex(i)
                const facts = findChild(backupRow, "backupFacts")
                const items = factItems(backupRow)
                compare(items.map(item => Texts.unwrapped(item.text)).join(" "), facts.text)
                for (let k = 0; k < items.length; ++k) {
                    const item = items[k]
                    compare(item.lineCount, 1, item.text + " at " + facts.width)
                    verify(item.x + item.contentWidth <= facts.width + 0.5, item.text)
                    if (k === 0)
                        continue
                    // The next item on the same line, or at the start of the next.
                    const before = items[k - 1]
                    verify(item.y === before.y ? item.x >= before.x + before.contentWidth
                                               : item.y >= before.y + before.height && item.x === 0,
                           item.text + " after " + before.text)
                }
                verify(facts.mapToItem(backupRow, 0, facts.height).y <= backupRow.height, facts.text + " inside its row")
            }
        }

        function test_backupsNoteReadableOverWhiteArt_data() {
            return [{ tag: "cindral", theme: "cindral" }, { tag: "nocturn", theme: "nocturn" },
                    { tag: "no game's palette", theme: "" }]
        }

        // The backups note lies on the glass where the art may be at its brightest (the glass
        // mixes the art with its tint, and lightens its top a little): over a white art it keeps a
        // contrast of at least 4.5 to 1, and the rows' faint facts a dark outline.
        function test_backupsNoteReadableOverWhiteArt(data) {
            Theme.themeId = data.theme
            const page = createPage()
            const panel = findChild(page, "backupsPanel")
            const tint = Qt.color(panel.tint)
            const glass = Qt.rgba(...[tint.r, tint.g, tint.b].map(
                channel => Math.min(1, 1 - panel.tintAmount + channel * panel.tintAmount + 0.05 * panel.light)), 1)
            const backing = Colors.over(findChild(page, "backupsNote").color, glass)
            const ratio = Colors.contrast(findChild(page, "backupsNoteText").color, backing)
            verify(ratio >= 4.5, ratio.toFixed(2))

            // The rows' faint facts are outlined in a colour darker than any glass behind them.
            Saves.saves = [saveEntry()]
            Saves.listedBackups = [backupEntry()]
            for (const [list, name] of [["savesList", "saveFacts"], ["backupList", "backupFact"]]) {
                const facts = findChild(row(page, list, 0), name)
                compare(facts.style, Text.Outline)
                const outline = Colors.over(facts.styleColor, glass)
                verify(Colors.contrast(facts.color, outline) >= 2, name)
            }
        }

        // Beside thousands of backups the page shows the manager's own model of them, builds only
        // the rows in view and a few around them, and a walk's figures for two rows change those
        // rows alone, where they stand: no other row reads its entry again.
        function test_thousandsOfBackupsBuildOnlyTheRowsInView() {
            const listed = []
            for (let i = 0; i < 5000; ++i)
                listed.push(backupEntry({ name: "backup" + i, path: "C:\\b\\backup" + i, measured: false }))
            Saves.listedBackups = listed
            const page = createPage()
            const list = findChild(page, "backupList")
            verify(list.model === Saves.backupsModel)
            const top = row(page, "backupList", 0)
            row(page, "backupList", 3)
            verify(Harness.waitForFrame(list))
            const built = Array.from(list.contentItem.children).filter(item => item.entry !== undefined)
            const most = Math.ceil((list.height + 2 * list.cacheBuffer) / (top.height + list.spacing)) + 2
            verify(built.length <= most, built.length + " rows built, " + most + " at most")

            const reads = []
            for (const item of built)
                item.entryChanged.connect(() => reads.push(item.entry.name))
            const second = row(page, "backupList", 1)
            Saves.backupsModel.changeEntries([
                backupEntry({ name: "backup1", path: "C:\\b\\backup1", size: "7.5 MB", saves: 4, measured: true }),
                backupEntry({ name: "backup3", path: "C:\\b\\backup3", size: "1.1 MB", saves: 1, measured: true })])
            tryCompare(findChild(second, "backupFacts"), "text", "backup1 · saves: 4 · 7.5 MB", Harness.timeout)
            tryCompare(findChild(row(page, "backupList", 3), "backupFacts"), "text", "backup3 · saves: 1 · 1.1 MB",
                       Harness.timeout)
            compare(reads.sort(), ["backup1", "backup3"])
            verify(list.itemAtIndex(1) === second)
            compare(findChild(row(page, "backupList", 2), "backupFacts").text, "backup2 · saves: … · …")
            compare(list.count, 5000)
        }

        function test_copiesCount_data() {
            return [
                { tag: "en 0", language: "en", count: 0, text: "0 copies" },
                { tag: "en 1", language: "en", count: 1, text: "1 copy" },
                { tag: "en 2", language: "en", count: 2, text: "2 copies" },
                { tag: "ru 0", language: "ru", count: 0, text: "0 копий" },
                { tag: "ru 1", language: "ru", count: 1, text: "1 копия" },
                { tag: "ru 2", language: "ru", count: 2, text: "2 копии" },
                { tag: "ru 5", language: "ru", count: 5, text: "5 копий" },
                { tag: "ru 11", language: "ru", count: 11, text: "11 копий" },
                { tag: "ru 21", language: "ru", count: 21, text: "21 копия" },
                { tag: "ru 22", language: "ru", count: 22, text: "22 копии" },
                { tag: "ru 111", language: "ru", count: 111, text: "111 копий" },
            ]
        }

        // Every backup counts, those without saves of this game included.
        function test_copiesCount(data) {
            verify(Harness.setLanguage(data.language))
            const list = backups(data.count)
            if (data.count > 0)
                list[0] = backupEntry({ hasTitle: false, saves: 0 })
            Saves.listedBackups = list
            const page = createPage()
            compare(findChild(page, "copiesCount").text, data.text)
            compare(findChild(page, "backupList").count, data.count)
        }

        function test_texts_data() {
            return [
                { tag: "en", language: "en", title: "Saves", backupFacts: "20260614_093000_launcher · saves: 2 · 2.4 MB",
                  noTitle: "old · no saves of this game", restore: "Restore",
                  strip: "The game is running: saves can be viewed and backed up, not restored." },
                { tag: "ru", language: "ru", title: "Сохранения", backupFacts: "20260614_093000_launcher · сохранений: 2 · 2.4 MB",
                  noTitle: "old · сохранений этой игры нет", restore: "Восстановить",
                  strip: "Игра запущена: сохранения можно смотреть и копировать, но не восстанавливать." },
            ]
        }

        function test_texts(data) {
            verify(Harness.setLanguage(data.language))
            Saves.locked = true
            Saves.listedBackups = [backupEntry(), backupEntry({ name: "old", hasTitle: false, saves: 0 })]
            const page = createPage()
            compare(findChild(page, "lockText").text, data.strip)
            compare(findChild(row(page, "backupList", 0), "backupFacts").text, data.backupFacts)
            compare(findChild(row(page, "backupList", 1), "backupFacts").text, data.noTitle)
            compare(findChild(row(page, "backupList", 0), "restoreButton").text, data.restore)
        }

        // The newest entries arrive first and are shown in that order; every date goes through
        // the launcher's own formatting.
        function test_rowsShowTheManagersOrderAndDates() {
            Saves.saves = [saveEntry({ dir: "SAVE0002", title: "", subtitle: "", modified: june }),
                           saveEntry()]
            Saves.listedBackups = [backupEntry(), backupEntry({ name: "20260503_210700", created: may })]
            const page = createPage()
            compare(findChild(page, "savesList").count, 2)

            const first = row(page, "savesList", 0)
            compare(findChild(first, "saveName").text, "SAVE0002")
            verify(!findChild(first, "saveSubtitle").visible)
            compare(findChild(first, "saveFacts").text, App.formatDate(june) + " · 1.2 MB · SAVE0002")
            const second = row(page, "savesList", 1)
            compare(findChild(second, "saveName").text, "The Ashen Road")
            verify(findChild(second, "saveSubtitle").visible)
            compare(findChild(second, "saveFacts").text, "May 3, 2026, 21:07 · 1.2 MB · SAVE0001")

            compare(findChild(row(page, "backupList", 0), "backupDate").text, "June 14, 2026, 09:30")
            compare(findChild(row(page, "backupList", 1), "backupDate").text, "May 3, 2026, 21:07")
            const formatted = App.formattedDates.map(date => date.getTime())
            verify(formatted.indexOf(june.getTime()) >= 0)
            verify(formatted.indexOf(may.getTime()) >= 0)
        }

        function test_dataShownAsItStands() {
            Saves.saves = [saveEntry({ title: "<b>%1</b>", dir: "%2" })]
            Saves.listedBackups = [backupEntry({ name: "<i>%2</i>", size: "%1" })]
            const page = createPage()
            const name = findChild(row(page, "savesList", 0), "saveName")
            compare(name.text, "<b>%1</b>")
            compare(name.textFormat, Text.PlainText)
            compare(findChild(row(page, "backupList", 0), "backupFacts").text, "<i>%2</i> · saves: 2 · %1")
            for (const item of factItems(row(page, "backupList", 0)))
                compare(item.textFormat, Text.PlainText)
        }

        function test_thumbnail() {
            Saves.saves = [saveEntry({ icon: "qrc:/brand/launcher.svg" }), saveEntry({ icon: "" })]
            const page = createPage()
            const withIcon = row(page, "savesList", 0)
            verify(findChild(withIcon, "thumbnail").visible)
            verify(!findChild(withIcon, "thumbnailFallback").visible)
            compare(findChild(withIcon, "thumbnail").sourceSize, Qt.size(144, 144))
            verify(findChild(withIcon, "thumbnail").asynchronous)
            const without = row(page, "savesList", 1)
            verify(!findChild(without, "thumbnail").visible)
            verify(findChild(without, "thumbnailFallback").visible)
        }

        // A refresh lists the saves first (busy) and measures the backups after them
        // (backupsLoading): each panel shows its own spinner, and an empty text only once its
        // list is known.
        function test_emptyAndBusy_data() {
            return [
                { tag: "empty", busy: false, loading: false, saves: 0, backups: 0, savesEmpty: true, backupsEmpty: true, spinner: false },
                { tag: "empty while listing", busy: true, loading: true, saves: 0, backups: 0, savesEmpty: false, backupsEmpty: false, spinner: true },
                { tag: "saves known, backups measured", busy: false, loading: true, saves: 0, backups: 0, savesEmpty: true, backupsEmpty: false, spinner: false },
                { tag: "filled", busy: false, loading: false, saves: 1, backups: 1, savesEmpty: false, backupsEmpty: false, spinner: false },
                { tag: "filled while listing", busy: true, loading: true, saves: 1, backups: 1, savesEmpty: false, backupsEmpty: false, spinner: true },
                { tag: "filled while measuring", busy: false, loading: true, saves: 1, backups: 1, savesEmpty: false, backupsEmpty: false, spinner: false },
            ]
        }

        function test_emptyAndBusy(data) {
            Saves.busy = data.busy
            Saves.backupAction = data.busy ? PressAction.Busy : PressAction.Acts
            Saves.backupsLoading = data.loading
            Saves.saves = data.saves ? [saveEntry()] : []
            Saves.listedBackups = backups(data.backups)
            const page = createPage()
            compare(findChild(page, "savesEmpty").visible, data.savesEmpty)
            compare(findChild(page, "backupsEmpty").visible, data.backupsEmpty)
            compare(findChild(page, "savesList").visible, data.saves > 0)
            compare(findChild(page, "footnote").visible, data.saves > 0)
            compare(findChild(page, "backupList").visible, data.backups > 0)
            compare(findChild(page, "spinner").visible, data.spinner)
            compare(findChild(page, "backupsSpinner").visible, data.loading)
            compare(findChild(page, "refreshButton").acts, !data.busy)
            compare(findChild(page, "backupNowButton").acts, !data.busy)
            verify(findChild(page, "savesFolderButton").enabled)
        }

        function headingY(page, name) {
            const heading = findChild(page, name)
            return heading.mapToItem(page, 0, 0).y
        }

        // A list that is loading has neither rows nor its empty text; its panel's heading stays
        // where it is with a list, at the top, in either column layout.
        function test_headingsStayAtTheTopWhileLoading_data() {
            return [
                { tag: "two columns", width: 1280 },
                { tag: "one column", width: 960 },
            ]
        }

        function test_headingsStayAtTheTopWhileLoading(data) {
            scene.width = data.width
            Saves.saves = [saveEntry()]
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            row(page, "savesList", 0)
            row(page, "backupList", 0)
            const saves = headingY(page, "savesHeading")
            const backupsAt = headingY(page, "backupsHeading")

            Saves.saves = []
            Saves.listedBackups = []
            Saves.busy = true
            Saves.backupsLoading = true
            tryCompare(findChild(page, "savesList"), "visible", false, Harness.timeout)
            verify(Harness.waitForFrame(page))
            compare(headingY(page, "savesHeading"), saves)
            compare(headingY(page, "backupsHeading"), backupsAt)
            Saves.busy = false
            verify(Harness.waitForFrame(page))
            compare(headingY(page, "backupsHeading"), backupsAt)
        }

        // A row not measured yet restores as soon as the look has found the game's saves in it;
        // a row whose Restore is greyed says why in its own facts (the page's strips tell the
        // game and the work under way). The row's "restorable" and the manager's restoreAction
        // decide; this launcher's own work leaves Restore busy, keeping its focus, and a wait
        // leaves it waiting, its press asking the manager, which answers with the wait.
        function test_restoreEnabled_data() {
            const facts = "20260614_093000_launcher · saves: 2 · 2.4 MB"
            return [
                { tag: "free", hasTitle: true, action: PressAction.Acts, enabled: true, acts: true, asks: true, facts: facts },
                { tag: "no saves of this game", hasTitle: false, action: PressAction.Acts, enabled: false,
                  acts: false, asks: false, facts: "20260614_093000_launcher · no saves of this game" },
                { tag: "game running", hasTitle: true, action: PressAction.Off, enabled: false, acts: false, asks: false,
                  facts: facts },
                { tag: "operation running", hasTitle: true, action: PressAction.Busy, enabled: true, acts: false,
                  asks: false, facts: facts },
                { tag: "the saves wait", hasTitle: true, action: PressAction.Waits, enabled: true, acts: false,
                  asks: true, facts: facts },
                { tag: "no saves of this game, the saves wait", hasTitle: false, action: PressAction.Waits,
                  enabled: false, acts: false, asks: false,
                  facts: "20260614_093000_launcher · no saves of this game" },
                { tag: "not measured, its saves found", hasTitle: true, measured: false, action: PressAction.Acts,
                  enabled: true, acts: true, asks: true, facts: "20260614_093000_launcher · saves: … · …" },
                { tag: "not measured, no saves of this game", hasTitle: false, measured: false, action: PressAction.Acts,
                  enabled: false, acts: false, asks: false,
                  facts: "20260614_093000_launcher · no saves of this game" },
                { tag: "not measured, its look under way", hasTitle: false, measured: false, titleKnown: false,
                  action: PressAction.Acts, enabled: false, acts: false, asks: false,
                  facts: "20260614_093000_launcher · looking for this game's saves…" },
            ]
        }

        function test_restoreEnabled(data) {
            Saves.restoreAction = data.action
            Saves.listedBackups = [backupEntry({ hasTitle: data.hasTitle, saves: data.hasTitle ? 2 : 0,
                                                 measured: data.measured !== false,
                                                 titleKnown: data.titleKnown !== false })]
            const page = createPage()
            const restore = findChild(row(page, "backupList", 0), "restoreButton")
            compare(restore.enabled, data.enabled)
            compare(restore.acts, data.acts)
            compare(findChild(row(page, "backupList", 0), "backupFacts").text, data.facts)
            mouseClick(restore)
            compare(Saves.callsTo("askRestore").length, data.asks ? 1 : 0)
            compare(confirmDialog().opened, data.acts)
            if (!data.acts)
                return
            // The question names that backup, and its answer restores exactly it.
            compare(Saves.callsTo("askRestore").map(call => call.args[0]), [backupEntry().path])
            mouseClick(findChild(confirmDialog(), "acceptButton"))
            compare(Saves.callsTo("restore").map(call => call.args[0]), [backupEntry().path])
        }

        function test_aRowLookingForTheGamesSavesSaysSo_data() {
            return [
                { tag: "en", language: "en", facts: "old · looking for this game's saves…" },
                { tag: "ru", language: "ru", facts: "old · ищем сохранения этой игры…" },
            ]
        }

        function test_aRowLookingForTheGamesSavesSaysSo(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = [backupEntry({ name: "old", hasTitle: false, saves: 0, measured: false,
                                                 titleKnown: false })]
            const page = createPage()
            compare(findChild(row(page, "backupList", 0), "backupFacts").text, data.facts)
            verify(!findChild(row(page, "backupList", 0), "restoreButton").enabled)
        }

        // While the game runs the strip shows and nothing can be restored, yet backing up and
        // refreshing go on.
        function test_lockStrip() {
            Saves.listedBackups = backups(3)
            const page = createPage()
            const strip = findChild(page, "lockStrip")
            verify(!strip.visible)
            const grid = findChild(page, "grid")
            tryVerify(() => grid.height > 0, Harness.timeout)
            const height = grid.height
            Saves.locked = true
            Saves.restoreAction = PressAction.Off
            verify(strip.visible)
            tryCompare(grid, "height", height - Theme.px(40) - Theme.px(14), Harness.timeout)
            compare(strip.height, Theme.px(40))
            for (let i = 0; i < 3; ++i)
                verify(!findChild(row(page, "backupList", i), "restoreButton").enabled)
            verify(findChild(page, "backupNowButton").enabled)
            verify(findChild(page, "refreshButton").enabled)
            mouseClick(findChild(page, "backupNowButton"))
            compare(Saves.callsTo("backupNow").length, 1)
        }

        function test_repairStrip_data() {
            // The text is the application's one reason why Play waits for the repair (its words
            // are tested with the application); the longest, with a lock file's path, in both
            // languages, and with a value's direction override that must not turn the words round.
            const held = { en: "Saves work that was cut short waits, and any saves it set aside stay aside until then: another launcher is using these saves from another computer, \"studio-pc\" (process 4242 of \"launcher\"); close the launcher on that computer, or delete C:\\b\\.launcher-restore.lock if none runs there any more. It is tried again every second; backups, restores and Play wait.",
                           ru: "Прерванная работа с сохранениями ждёт, и отложенные ею сохранения до тех пор остаются в стороне: с этими сохранениями работает другой лаунчер с другого компьютера, «studio-pc» (процесс 4242 программы «launcher»); закройте лаунчер на том компьютере или удалите C:\\b\\.launcher-restore.lock, если там он больше не работает. Попытка повторяется каждую секунду; копирование, восстановление и запуск игры ждут." }
            const rows = []
            for (const language of ["en", "ru"]) {
                rows.push({ tag: language + ", being settled", language: language, locked: false, restore: PressAction.Waits, wait: RepairWait.NotWaiting, spinner: true, reason: held[language], text: held[language] })
                // A game this launcher runs, or one started outside it that it has not adopted.
                rows.push({ tag: language + ", the game runs here", language: language, locked: true, restore: PressAction.Off, wait: RepairWait.Game, spinner: false, reason: held[language], text: held[language] })
                rows.push({ tag: language + ", the game runs outside", language: language, locked: false, restore: PressAction.Waits, wait: RepairWait.Game, spinner: false, reason: held[language], text: held[language] })
                rows.push({ tag: language + ", a launcher on another computer", language: language, locked: false, restore: PressAction.Waits, wait: RepairWait.Remote, spinner: false,
                            reason: held[language].replace("studio-pc", "\u202estudio-pc"), text: held[language] })
            }
            return rows
        }

        // While what was cut short is settled, or waits to be, the page says what it waits for,
        // spins only while it works, and neither a backup nor a restore can be started (the
        // game's lock strip, which offers backups, gives way); refreshing goes on.
        function test_repairStrip(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = backups(2)
            Saves.locked = data.locked
            const page = createPage()
            const strip = findChild(page, "repairStrip")
            verify(!strip.visible)
            verify(findChild(page, "backupNowButton").enabled)
            Saves.repairWait = data.wait
            App.playWaitReason = data.reason
            Saves.repairing = true
            Saves.backupAction = PressAction.Waits
            Saves.restoreAction = data.restore
            verify(strip.visible)
            verify(!findChild(page, "lockStrip").visible)
            compare(findChild(page, "repairText").text, data.text)
            compare(findChild(page, "repairSpinner").visible, data.spinner)
            tryVerify(() => findChild(page, "repairText").width > 0 && !findChild(page, "repairText").truncated,
                      Harness.timeout)
            verify(strip.height >= Theme.px(40))
            // They wait, keeping the focus, rather than go greyed and out of the Tab order.
            verify(findChild(page, "backupNowButton").waits && !findChild(page, "backupNowButton").acts)
            for (let i = 0; i < 2; ++i)
                verify(!findChild(row(page, "backupList", i), "restoreButton").acts)
            verify(findChild(page, "refreshButton").enabled)
            // Saves set aside by the work cut short are not "no saves yet".
            verify(!findChild(page, "savesEmpty").visible)
            Saves.repairing = false
            Saves.backupAction = PressAction.Acts
            verify(!strip.visible)
            verify(findChild(page, "savesEmpty").visible)
            compare(findChild(page, "lockStrip").visible, data.locked)
            verify(findChild(page, "backupNowButton").enabled)
        }

        function test_heldElsewhere_data() {
            // The application's words for Play's wait (tested with the application), in both
            // languages; the game may run here meanwhile.
            const said = { en: { restores: "Another launcher is restoring these saves: backups, restores and Play wait until it is done.",
                                 backs: "Another launcher is backing up these saves: backups, restores and Play wait until it is done." },
                           ru: { restores: "Другой лаунчер восстанавливает эти сохранения: копирование, восстановление и запуск игры ждут, пока он не закончит.",
                                 backs: "Другой лаунчер делает копию этих сохранений: копирование, восстановление и запуск игры ждут, пока он не закончит." } }
            const rows = []
            for (const language of ["en", "ru"]) {
                // What Restore does while it holds them, and after.
                const free = { locked: false, restore: PressAction.Waits, restoreAfter: PressAction.Acts }
                const beside = { locked: true, restore: PressAction.Off, restoreAfter: PressAction.Off }
                rows.push(Object.assign({ tag: language + ", its restore", language: language, text: said[language].restores }, free))
                rows.push(Object.assign({ tag: language + ", its backup", language: language, text: said[language].backs }, free))
                rows.push(Object.assign({ tag: language + ", its restore beside the game", language: language,
                                          text: said[language].restores }, beside))
            }
            return rows
        }

        // While another launcher holds the saves, the wait strip says what it does, with a clock
        // rather than a spinner (this launcher does nothing meanwhile), and Back up now and
        // Restore wait with it, never greyed without its words: a press goes to the manager,
        // which answers with them, and asks no restore; all follow the manager back.
        function test_heldElsewhere(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = backups(2)
            Saves.locked = data.locked
            Saves.restoreAction = data.restoreAfter
            const page = createPage()
            const strip = findChild(page, "repairStrip")
            const backupNow = findChild(page, "backupNowButton")
            const restore = findChild(row(page, "backupList", 0), "restoreButton")
            verify(!strip.visible)
            verify(backupNow.enabled)
            App.playWaitReason = data.text
            Saves.heldElsewhere = true
            Saves.backupAction = PressAction.Waits
            Saves.restoreAction = data.restore
            verify(strip.visible)
            verify(!findChild(page, "lockStrip").visible)
            compare(findChild(page, "repairText").text, data.text)
            verify(!findChild(page, "repairSpinner").visible)
            verify(findChild(page, "waitIcon").visible)
            verify(backupNow.enabled && backupNow.waits && !backupNow.acts)
            compare(backupNow.opacity, 0.45)
            compare(restore.enabled, !data.locked)
            verify(!restore.acts)
            verify(Harness.waitForFrame(page))
            verify(findChild(page, "repairText").width > 0 && !findChild(page, "repairText").truncated)
            mouseClick(backupNow)
            mouseClick(restore)
            compare(Saves.callsTo("backupNow").length, 1)
            compare(Saves.callsTo("askRestore").length, data.locked ? 0 : 1)
            verify(!confirmDialog().opened)

            Saves.heldElsewhere = false
            Saves.backupAction = PressAction.Acts
            Saves.restoreAction = data.restoreAfter
            App.playWaitReason = ""
            verify(!strip.visible)
            compare(findChild(page, "lockStrip").visible, data.locked)
            verify(backupNow.acts)
            compare(restore.acts, !data.locked)
        }

        function test_aWaitKeepsTheFocus_data() {
            const rows = []
            for (const language of ["en", "ru"]) {
                for (const button of ["backupNowButton", "restoreButton"])
                    rows.push({ tag: language + ", " + button, language: language, button: button,
                                asked: button === "backupNowButton" ? "backupNow" : "askRestore" })
            }
            return rows
        }

        // Another launcher takes the saves while the focus is on Back up now or a Restore: the
        // focus stays there, so that an Enter pressed just then lands on it, not on the control
        // beside it (which opened the saves folder); that Enter asks the manager, which answers
        // with the wait, while the strip says it.
        function test_aWaitKeepsTheFocus(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = backups(2)
            const page = createPage()
            const button = data.button === "restoreButton" ? findChild(row(page, "backupList", 0), data.button)
                                                           : findChild(page, data.button)
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.activeFocus)
            const text = data.language === "en"
                ? "Another launcher is backing up these saves: backups, restores and Play wait until it is done."
                : "Другой лаунчер делает копию этих сохранений: копирование, восстановление и запуск игры ждут, пока он не закончит."
            App.playWaitReason = text
            Saves.heldElsewhere = true
            Saves.backupAction = PressAction.Waits
            Saves.restoreAction = PressAction.Waits
            verify(Harness.waitForFrame(page))
            verify(button.activeFocus, "the focus stays on " + data.button)
            verify(!button.acts)
            keyClick(Qt.Key_Return)
            compare(Saves.callsTo("reveal").length, 0)
            compare(Saves.callsTo(data.asked).length, 1)
            verify(!confirmDialog().opened)
            verify(button.activeFocus)
            verify(findChild(page, "repairStrip").visible)
            compare(findChild(page, "repairText").text, text)
        }

        function test_repairNotice_data() {
            // The manager's texts, one row per kind of outcome; the page shows each as it stands.
            return [
                { tag: "completed", ok: true, icon: "check",
                  text: "A restore of the saves that was cut short was completed: 1000/savedata/ZKVA40021. The previous ones are in C:\\b\\20260314_092653_before_restore" },
                { tag: "undone", ok: true, icon: "check",
                  text: "A restore of the saves that was cut short was undone, the saves are as they were: 1000/savedata/ZKVA40021." },
                { tag: "kept as backups", ok: true, icon: "check",
                  text: "Saves found beside the current ones were kept as backups: C:\\b\\20260314_092653_replaced." },
                { tag: "set aside", ok: false, icon: "alert",
                  text: "The record of a restore of the saves that was cut short cannot be used (%1), so nothing was changed; it was set aside as C:\\b\\.launcher-restore.%2." },
                { tag: "not settled", ok: false, icon: "alert",
                  text: "A restore of the saves that was cut short could not be finished: 1000/savedata/ZKVA40021 (cannot move <b>x</b> back in place (errno 18))." },
                { tag: "of the game chosen before", ok: true, icon: "check",
                  text: "Nocturn: A restore of the saves that was cut short was undone, the saves are as they were: 1000/savedata/ZKVA51873." },
            ]
        }

        // What the last repair did stays on the page, whatever the page did meanwhile, until the
        // user dismisses it.
        function test_repairNotice(data) {
            Saves.saves = [saveEntry()]
            Saves.listedBackups = backups(2)
            const page = createPage()
            const notice = findChild(page, "repairNotice")
            verify(!notice.visible)
            Saves.repairNotice = data.text
            Saves.repairNoticeOk = data.ok
            verify(notice.visible)
            const text = findChild(page, "repairNoticeText")
            compare(text.text, Texts.wrapping(data.text))
            compare(text.textFormat, Text.PlainText)
            compare(notice.border.color, Qt.rgba((data.ok ? Theme.ok : Theme.danger).r, (data.ok ? Theme.ok : Theme.danger).g,
                                                 (data.ok ? Theme.ok : Theme.danger).b, 0.4))
            // Nothing the page does meanwhile takes it away.
            mouseClick(findChild(page, "refreshButton"))
            Saves.busy = true
            Saves.busy = false
            verify(notice.visible)
            const dismiss = findChild(page, "dismissNoticeButton")
            tryVerify(() => dismiss.mapToItem(notice, dismiss.width, 0).x <= notice.width, Harness.timeout)
            mouseClick(dismiss)
            compare(Saves.callsTo("dismissRepairNotice").length, 1)
            verify(!notice.visible)
        }

        // The strip tells the application which notice it shows (whether it is drawn, and when
        // that counts as seen, is the application's one rule, as for a toast), a new notice by
        // its own serial; a page hidden tells nothing, as the rule sees it hidden.
        function test_theStripTellsTheNoticeItShows() {
            const page = createPage()
            const notice = findChild(page, "repairNotice")
            const told = () => App.callsTo("noticeInView").map(call => [call.args[0], call.args[1]])
            Saves.repairNoticeSerial = 3
            Saves.repairNotice = "A restore of the saves that was cut short was undone, the saves are as they were: 1000/savedata/ZKVA40021."
            verify(notice.visible)
            compare(told()[told().length - 1], [notice, 3])
            Saves.repairNoticeSerial = 4
            Saves.repairNotice = "Saves found beside the current ones were kept as backups: C:\\b\\20260314_092653_replaced."
            compare(told()[told().length - 1], [notice, 4])
            const calls = told().length
            page.visible = false
            page.opacity = 0.5
            verify(Harness.waitForFrame(page))
            compare(told().length, calls, "the page leaves what it shows to the rule")
            Saves.repairNoticeSerial = 0
            Saves.repairNotice = ""
            compare(told()[told().length - 1], [notice, 0], "no notice any more")
        }

        function test_totalsWaitForTheLists_data() {
            return [
                { tag: "en", language: "en", copies: "2 copies" },
                { tag: "ru", language: "ru", copies: "2 копии" },
            ]
        }

        // Before the lists are known the totals say so, not "0 copies": the saves would look gone.
        function test_totalsWaitForTheLists(data) {
            verify(Harness.setLanguage(data.language))
            Saves.backupsListed = false
            Saves.totalSize = "\u2026"
            Saves.busy = true
            const page = createPage()
            compare(findChild(page, "copiesCount").text, "\u2026")
            compare(findChild(page, "totalSize").text, "\u2026")
            Saves.listedBackups = backups(2)
            Saves.backupsListed = true
            compare(findChild(page, "copiesCount").text, data.copies)
        }

        function test_buttonsCallTheManager() {
            Saves.saves = [saveEntry()]
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            mouseClick(findChild(page, "refreshButton"))
            // The page's own listing when it opens, then the player's request to read the disk.
            compare(Saves.callsTo("refreshIfIdle").length, 1)
            compare(Saves.callsTo("refreshFromDisk").length, 1)
            mouseClick(findChild(page, "backupNowButton"))
            compare(Saves.callsTo("backupNow").length, 1)
            mouseClick(findChild(page, "savesFolderButton"))
            mouseClick(findChild(page, "backupsFolderButton"))
            mouseClick(findChild(row(page, "savesList", 0), "saveFolderButton"))
            mouseClick(findChild(row(page, "backupList", 0), "backupFolderButton"))
            compare(Saves.callsTo("reveal").map(call => call.args[0]),
                    [Saves.savesRoot, Saves.backupsRoot, saveEntry().path, backupEntry().path])
        }

        function test_refreshShowsHowFarItHasMeasured_data() {
            return [
                { tag: "en", language: "en", progress: "measured 12 of 40", copies: "2 copies",
                  before: "backup0 · saves: 2 · 2.4 MB", after: "backup0 · saves: 2 · 50.4 MB" },
                { tag: "ru", language: "ru", progress: "измерено 12 из 40", copies: "2 копии",
                  before: "backup0 · сохранений: 2 · 2.4 MB", after: "backup0 · сохранений: 2 · 50.4 MB" },
            ]
        }

        // Refresh measures every backup again: meanwhile the rows keep the figures they had and the
        // count says how far the walk has got; the new figures replace them once they are known.
        function test_refreshShowsHowFarItHasMeasured(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = backups(2)
            const page = createPage()
            const facts = () => findChild(row(page, "backupList", 0), "backupFacts").text
            compare(facts(), data.before)
            mouseClick(findChild(page, "refreshButton"))
            compare(Saves.callsTo("refreshFromDisk").length, 1)
            Saves.busy = true
            Saves.backupsLoading = true
            Saves.backupsToMeasure = 40
            Saves.backupsMeasured = 12
            compare(findChild(page, "copiesCount").text, data.progress)
            compare(facts(), data.before)

            const measured = backups(2)
            measured[0].size = "50.4 MB"
            Saves.listedBackups = measured
            Saves.backupsToMeasure = 0
            Saves.backupsMeasured = 0
            Saves.backupsLoading = false
            Saves.busy = false
            compare(findChild(page, "copiesCount").text, data.copies)
            compare(facts(), data.after)
        }

        function test_rowsShowBeforeTheirWalks_data() {
            return [
                { tag: "en", language: "en", progress: "measured 1 of 2", waiting: "backup0 · looking for this game's saves…",
                  measured: "backup1 · saves: 2 · 2.4 MB" },
                { tag: "ru", language: "ru", progress: "измерено 1 из 2", waiting: "backup0 · ищем сохранения этой игры…",
                  measured: "backup1 · сохранений: 2 · 2.4 MB" },
            ]
        }

        // The first listing beside a long history shows the backups' rows before it has walked
        // them: a row whose look for this game's saves is under way says so, and offers no
        // restore until that look has found them.
        function test_rowsShowBeforeTheirWalks(data) {
            verify(Harness.setLanguage(data.language))
            const list = backups(2)
            Object.assign(list[0], { measured: false, titleKnown: false, hasTitle: false, saves: 0, size: "0 B" })
            list[1].measured = true
            Saves.listedBackups = list
            Saves.backupsListed = false
            Saves.backupsLoading = true
            Saves.backupsToMeasure = 2
            Saves.backupsMeasured = 1
            const page = createPage()
            compare(findChild(page, "copiesCount").text, data.progress)
            compare(findChild(row(page, "backupList", 0), "backupFacts").text, data.waiting)
            verify(!findChild(row(page, "backupList", 0), "restoreButton").enabled)
            compare(findChild(row(page, "backupList", 1), "backupFacts").text, data.measured)
            verify(findChild(row(page, "backupList", 1), "restoreButton").enabled)
            verify(!findChild(page, "backupsEmpty").visible)
        }

        function test_confirmation_data() {
            return [
                { tag: "en", language: "en", title: "Restore the saves of June 14, 2026, 09:30?",
                  text: "The current saves of Vantor: Cindral are copied to a new backup first, then replaced by this copy. Only this game's saves (Title ID ZKVA40021) change; the copy itself stays." },
                { tag: "ru", language: "ru", title: "Восстановить сохранения от 14 июня 2026, 09:30?",
                  text: "Сначала текущие сохранения Vantor: Cindral копируются в новую резервную копию, затем заменяются этой копией. Меняются только сохранения этой игры (Title ID ZKVA40021); сама копия остаётся." },
            ]
        }

        function test_confirmation(data) {
            verify(Harness.setLanguage(data.language))
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            const dialog = confirmDialog()
            compare(dialog.parent, overlay)
            verify(!dialog.opened)
            mouseClick(findChild(row(page, "backupList", 0), "restoreButton"))
            verify(dialog.opened)
            compare(dialog.title, data.title)
            compare(dialog.text, data.text)
            verify(Saves.restoreAsked, "the manager waits for the answer")
            compare(Saves.restoreChoice.path, backupEntry().path)
            compare(dialog.icon, "undo")
            compare(dialog.tone, Theme.warn)
        }

        function test_escapeChangesNothing() {
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            mouseClick(findChild(row(page, "backupList", 0), "restoreButton"))
            const dialog = confirmDialog()
            verify(dialog.opened)
            keyClick(Qt.Key_Escape)
            verify(!dialog.opened)
            verify(!Saves.restoreAsked, "the manager waits for no answer")
            compare(Saves.callsTo("restore").length, 0)
        }

        function test_acceptRestoresTheChosenBackup() {
            Saves.listedBackups = [backupEntry(), backupEntry({ name: "second", path: "C:\\b\\second", created: may })]
            const page = createPage()
            mouseClick(findChild(row(page, "backupList", 0), "restoreButton"))
            mouseClick(findChild(confirmDialog(), "rejectButton"))
            // The later choice overwrites the earlier one.
            mouseClick(findChild(row(page, "backupList", 1), "restoreButton"))
            const dialog = confirmDialog()
            compare(dialog.title, "Restore the saves of May 3, 2026, 21:07?")
            mouseClick(findChild(dialog, "acceptButton"))
            verify(!dialog.opened)
            compare(Saves.callsTo("restore").map(call => call.args[0]), ["C:\\b\\second"])
        }

        // A restore asked while an operation runs would be ignored by the manager: the
        // confirmation cannot be given until the operation has ended.
        function test_confirmationWaitsForARunningOperation() {
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            mouseClick(findChild(row(page, "backupList", 0), "restoreButton"))
            const dialog = confirmDialog()
            const accept = findChild(dialog, "acceptButton")
            verify(accept.enabled)
            Saves.busy = true
            verify(!accept.enabled)
            verify(findChild(dialog, "rejectButton").enabled)
            mouseClick(accept)
            verify(dialog.opened)
            compare(Saves.callsTo("restore").length, 0)
            Saves.busy = false
            verify(accept.enabled)
            mouseClick(accept)
            compare(Saves.callsTo("restore").length, 1)
        }

        function panelsSideBySide(page) {
            const saves = findChild(page, "savesPanel")
            const backupsPanel = findChild(page, "backupsPanel")
            return backupsPanel.x >= saves.x + saves.width && saves.y === backupsPanel.y
                    && Math.abs(saves.width - backupsPanel.width) <= 1 && saves.height === backupsPanel.height
        }

        function panelsStacked(page) {
            const saves = findChild(page, "savesPanel")
            const backupsPanel = findChild(page, "backupsPanel")
            return backupsPanel.y >= saves.y + saves.height && saves.x === backupsPanel.x
                    && saves.width === page.width && Math.abs(saves.height - backupsPanel.height) <= 1
        }

        // Exactly the limit gives one column, one pixel more two; the panels follow a resize in
        // either direction, also one made before the page was first laid out.
        function test_columns_data() {
            return [
                { tag: "from the start", settle: false },
                { tag: "after the first layout", settle: true },
            ]
        }

        function test_columns(data) {
            const page = createPage()
            if (data.settle)
                tryVerify(() => panelsSideBySide(page), Harness.timeout)
            page.anchors.fill = undefined
            page.height = 760
            for (const width of [Theme.px(980) + 1, Theme.px(980), Theme.px(980) + 1, 960]) {
                page.width = width
                const columns = width > Theme.px(980) ? 2 : 1
                compare(findChild(page, "grid").columns, columns)
                if (columns === 2)
                    tryVerify(() => panelsSideBySide(page), Harness.timeout, "two columns at " + width)
                else
                    tryVerify(() => panelsStacked(page), Harness.timeout, "one column at " + width)
            }
        }

        function listPage(width, height, saveCount, backupCount) {
            Theme.windowWidth = width
            Theme.windowHeight = height
            scene.width = width
            scene.height = height
            const saves = []
            for (let i = 0; i < saveCount; ++i)
                saves.push(saveEntry({ dir: "SAVE" + i, path: "C:\\s\\SAVE" + i }))
            Saves.saves = saves
            Saves.listedBackups = backups(backupCount)
            const page = createPage()
            const lists = ["savesList", "backupList"].map(name => findChild(page, name))
            // The page's layouts settle over its first frames: the keys act on the lists as they
            // then stand.
            let heights = ""
            tryVerify(() => {
                const now = lists.map(list => list.height + "/" + (list.currentItem ? list.currentItem.height : -1)).join(" ")
                const settled = now === heights && lists.every(list => list.count === 0 || list.height > 0)
                heights = now
                if (!settled)
                    Harness.waitForFrame(page)
                return settled
            }, Harness.timeout, "the lists are laid out")
            // As the window keeps it once Tab has moved the focus.
            ViewState.keyboardFocus = true
            return page
        }

        // The keys that move a list's current row, from a given row: the row they lead to takes
        // the focus and its mark, whole in the list's view, with the rows it passed over unbuilt.
        function test_listKeysMoveTheCurrentRow_data() {
            const rows = []
            const sizes = [{ name: "960x600", width: 960, height: 600 }, { name: "1280x760", width: 1280, height: 760 }]
            for (const size of sizes) {
                for (const list of [{ name: "savesList", count: 30 }, { name: "backupList", count: 60 }]) {
                    const last = list.count - 1
                    const row = (tag, from, keys, to) => rows.push({ tag: size.name + ", " + list.name + ", " + tag,
                                                                    width: size.width, height: size.height, list: list.name,
                                                                    from: from, keys: keys, to: to })
                    row("Down", 0, [[Qt.Key_Down]], 1)
                    row("Up at the first row", 0, [[Qt.Key_Up]], 0)
                    row("Up", 5, [[Qt.Key_Up]], 4)
                    row("Down at the last row", last, [[Qt.Key_Down]], last)
                    row("End", 0, [[Qt.Key_End]], last)
                    row("Ctrl+End", 0, [[Qt.Key_End, Qt.ControlModifier]], last)
                    row("Home", last, [[Qt.Key_Home]], 0)
                    row("Ctrl+Home", 7, [[Qt.Key_Home, Qt.ControlModifier]], 0)
                    // The page keys' targets depend on the view's height: "page" means the last
                    // row whole in view, then a view further.
                    row("Page Down", 0, [[Qt.Key_PageDown]], "page down")
                    row("Page Down twice", 0, [[Qt.Key_PageDown], [Qt.Key_PageDown]], "page down")
                    row("Page Up", last, [[Qt.Key_PageUp]], "page up")
                    row("Page Down to the end", last - 1, [[Qt.Key_PageDown], [Qt.Key_PageDown]], last)
                    row("Page Up to the start", 1, [[Qt.Key_PageUp], [Qt.Key_PageUp]], 0)
                    row("a keypad Down", 2, [[Qt.Key_Down, Qt.KeypadModifier]], 3)
                    row("Shift+Down is not the list's", 2, [[Qt.Key_Down, Qt.ShiftModifier]], 2)
                }
            }
            return rows
        }
        function test_listKeysMoveTheCurrentRow(data) {
            const page = listPage(data.width, data.height, 30, 60)
            const list = findChild(page, data.list)
            list.currentIndex = data.from
            list.positionViewAtIndex(data.from, ListView.Contain)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            let before = list.currentIndex
            for (const [key, modifiers] of data.keys) {
                before = list.currentIndex
                keyClick(key, modifiers || Qt.NoModifier)
            }
            const current = list.currentItem
            if (data.to === "page down" || data.to === "page up") {
                const down = data.to === "page down"
                verify(down ? list.currentIndex > before + 1 : list.currentIndex < before - 1,
                       "a page moves by more than a row: " + before + " to " + list.currentIndex)
                // The row at the view's far edge.
                const next = list.itemAtIndex(list.currentIndex + (down ? 1 : -1))
                verify(!next || !KeyWalk.inView(next, list), "the last row whole in view")
            } else {
                compare(list.currentIndex, data.to)
            }
            verify(current.activeFocus, "the current row has the focus")
            verify(KeyWalk.inView(current, list), "whole in view: " + current.mapToItem(list, 0, 0).y)
            verify(findChild(current, "focusRing").visible, "marked")
            verify(builtRows(list) < 40, builtRows(list) + " rows built")
        }

        // The rows the list has built, in view or in its small buffer.
        function builtRows(list) {
            return rowsOf(list).length
        }

        // Each list is one stop of Tab: Tab enters at its current row (brought into view), goes
        // on through that row's own buttons and out to the next control; Shift+Tab goes the same
        // way back. No other row's buttons are stops.
        function test_tabEntersAndLeavesTheList_data() {
            return [
                { tag: "saves, 960x600", width: 960, height: 600, list: "savesList", current: 9,
                  before: "backupNowButton", buttons: ["saveFolderButton"], after: "backupsFolderButton" },
                { tag: "backups, 960x600", width: 960, height: 600, list: "backupList", current: 25,
                  before: "backupsFolderButton", buttons: ["restoreButton", "backupFolderButton"], after: "refreshButton" },
                { tag: "saves, 1280x760", width: 1280, height: 760, list: "savesList", current: 0,
                  before: "backupNowButton", buttons: ["saveFolderButton"], after: "backupsFolderButton" },
                { tag: "backups, 1280x760", width: 1280, height: 760, list: "backupList", current: 59,
                  before: "backupsFolderButton", buttons: ["restoreButton", "backupFolderButton"], after: "refreshButton" },
            ]
        }
        function test_tabEntersAndLeavesTheList(data) {
            const page = listPage(data.width, data.height, 30, 60)
            const list = findChild(page, data.list)
            const focused = () => page.Window.activeFocusItem
            list.currentIndex = data.current
            // Scrolled away from the current row by the wheel.
            list.positionViewAtIndex(data.current > 10 ? 0 : list.count - 1, ListView.Beginning)
            const row = list.currentItem
            findChild(page, data.before).forceActiveFocus(Qt.TabFocusReason)

            const forward = [findChild(row, "rowFace")].concat(data.buttons.map(name => findChild(row, name)), [findChild(page, data.after)])
            for (let i = 0; i < forward.length; ++i) {
                keyClick(Qt.Key_Tab)
                compare(focused(), forward[i], "Tab " + (i + 1))
                if (i < forward.length - 1)
                    verify(KeyWalk.inView(forward[i], list), "in view: " + forward[i])
            }
            verify(findChild(row, "focusRing").visible === false, "the row's mark goes with the focus")
            const backward = forward.slice(0, -1).reverse().concat([findChild(page, data.before)])
            for (let i = 0; i < backward.length; ++i) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                compare(focused(), backward[i], "Shift+Tab " + (i + 1))
            }
            compare(list.currentIndex, data.current, "Tab leaves the current row as it was")
        }

        // By the keys alone: a save's row, its folder button, and the folder asked for is that
        // save's.
        function test_keysOpenASavesFolder() {
            const page = listPage(960, 600, 12, 3)
            const list = findChild(page, "savesList")
            findChild(page, "backupNowButton").forceActiveFocus(Qt.TabFocusReason)
            for (const key of [Qt.Key_Tab, Qt.Key_End, Qt.Key_Up, Qt.Key_Tab, Qt.Key_Space])
                keyClick(key)
            compare(Saves.callsTo("reveal").map(call => call.args[0]), ["C:\\s\\SAVE10"])
            compare(page.Window.activeFocusItem, findChild(list.currentItem, "saveFolderButton"))
        }

        // Return, Enter and Space on a row with the ring do the row's main action: a backup's
        // restore (which asks first, for that backup), a save's folder. Where Restore could not
        // act, neither do they.
        function test_keysOnARowDoItsAction_data() {
            return [
                { tag: "Return on a backup", list: "backupList", key: Qt.Key_Return, asks: "C:\\b\\backup4" },
                { tag: "Space on a backup", list: "backupList", key: Qt.Key_Space, asks: "C:\\b\\backup4" },
                { tag: "keypad Enter on a backup", list: "backupList", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, asks: "C:\\b\\backup4" },
                { tag: "Return on a backup while the game runs", list: "backupList", key: Qt.Key_Return, locked: true },
                { tag: "Return on a save", list: "savesList", key: Qt.Key_Return, reveals: "C:\\s\\SAVE4" },
                { tag: "Space on a save", list: "savesList", key: Qt.Key_Space, reveals: "C:\\s\\SAVE4" },
                { tag: "Ctrl+Return is not the row's", list: "savesList", key: Qt.Key_Return, modifiers: Qt.ControlModifier },
            ]
        }
        function test_keysOnARowDoItsAction(data) {
            const page = listPage(1280, 760, 8, 8)
            Saves.locked = data.locked === true
            Saves.restoreAction = data.locked === true ? PressAction.Off : PressAction.Acts
            const list = findChild(page, data.list)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            compare(page.Window.activeFocusItem, findChild(list.currentItem, "rowFace"))
            keyClick(data.key, data.modifiers || Qt.NoModifier)
            compare(confirmDialog().opened, data.asks !== undefined)
            compare(Saves.restoreAsked ? Saves.restoreChoice.path : "", data.asks || "")
            compare(Saves.callsTo("restore").length, 0, "a restore only once confirmed")
            compare(Saves.callsTo("reveal").map(call => call.args[0]), data.reveals ? [data.reveals] : [])
        }

        // The first End shows the last row whole where the rows differ in height: the view
        // guesses the height of rows it has not built from those it has (short ones here), and
        // the last rows, whose folder names wrap, are taller.
        function test_endShowsTheLastRowWhole_data() {
            return [
                { tag: "960x600", width: 960, height: 600 },
                { tag: "1280x760", width: 1280, height: 760 },
            ]
        }
        function test_endShowsTheLastRowWhole(data) {
            const page = listPage(data.width, data.height, 3, 0)
            const list = findChild(page, "backupList")
            const entries = backups(40)
            for (let i = 30; i < 40; ++i)
                entries[i].name = Array(4).fill("20260614_093000_before_restore").join(" ")
            Saves.listedBackups = entries
            tryVerify(() => list.currentItem !== null && list.height > 0, Harness.timeout)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_End)
            compare(list.currentIndex, 39)
            tryVerify(() => list.currentItem.height > Theme.px(58) + Theme.px(10), Harness.timeout,
                      "the last rows are taller: " + list.currentItem.height)
            const last = list.currentItem
            // Once the rows' own layouts have given them their heights, with no other key.
            verify(Harness.waitForFrame(page))
            tryVerify(() => KeyWalk.inView(last, list), Harness.timeout,
                      "whole: its bottom at " + (last.mapToItem(list, 0, 0).y + last.height) + " of " + list.height)
        }

        // A restore by the keys alone, in the order the save manager goes through it: busy, the
        // restore's end, the focus given back, then the new listing with the copy of the saves
        // made first. The focus stays on the same backup's row: the next key acts on it.
        function test_restoreKeepsTheFocusOnItsBackup() {
            const page = listPage(960, 600, 3, 12)
            const list = findChild(page, "backupList")
            const path = "C:\\b\\backup8"
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 8; ++i)
                keyClick(Qt.Key_Down)
            const chosen = list.currentItem
            compare(chosen.entry.path, path)
            keyClick(Qt.Key_Tab)
            const restore = findChild(chosen, "restoreButton")
            compare(page.Window.activeFocusItem, restore)
            keyClick(Qt.Key_Space)
            verify(confirmDialog().opened)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            keyClick(Qt.Key_Space)
            compare(Saves.callsTo("restore").map(call => call.args[0]), [path])

            Saves.busy = true
            Saves.backupAction = Saves.restoreAction = PressAction.Busy
            Saves.busy = false
            Saves.backupAction = Saves.restoreAction = PressAction.Acts
            tryVerify(() => restore.activeFocus, Harness.timeout,
                      "the focus given back to Restore: " + page.Window.activeFocusItem)
            Saves.listedBackups = [backupEntry({ name: "20260614_093500_before_restore", path: "C:\\b\\before" })]
                    .concat(Saves.listedBackups.map(entry => Object.assign({}, entry)))

            compare(list.currentItem, chosen, "the same backup's row")
            compare(list.currentIndex, 9)
            verify(restore.activeFocus, "its Restore keeps the focus: " + page.Window.activeFocusItem)
            verify(ViewState.marksFocus(restore))
            keyClick(Qt.Key_Space)
            verify(Saves.restoreAsked)
            compare(Saves.restoreChoice.path, path, "the next key acts on the same backup")
        }

        // A click on another row's button makes that row the current one: the keys go on from
        // there, and Tab leaves the list from it.
        function test_aClickMakesItsRowCurrent() {
            const page = listPage(1280, 760, 3, 6)
            const list = findChild(page, "backupList")
            compare(list.currentIndex, 0)
            const clicked = findChild(row(page, "backupList", 3), "backupFolderButton")
            mouseClick(clicked)
            tryCompare(list, "currentIndex", 3, Harness.timeout)
            verify(clicked.activeFocus, "the button keeps the focus the click gave it")
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 4)
            verify(list.currentItem.activeFocus)
            keyClick(Qt.Key_Tab)
            compare(page.Window.activeFocusItem, findChild(list.currentItem, "restoreButton"))
        }

        // A click on a row's own text (not on its buttons) makes it the current row and gives
        // the list the keys, unmarked as after any click: End acts at once.
        function test_aClickOnARowsTextGivesTheListTheKeys_data() {
            return [
                { tag: "a save's name", list: "savesList", text: "saveName" },
                { tag: "a backup's facts", list: "backupList", text: "backupFacts" },
            ]
        }
        function test_aClickOnARowsTextGivesTheListTheKeys(data) {
            const page = listPage(1280, 760, 6, 6)
            const list = findChild(page, data.list)
            findChild(page, "refreshButton").forceActiveFocus(Qt.TabFocusReason)
            const clicked = row(page, data.list, 2)
            mouseClick(findChild(clicked, data.text))
            compare(list.currentIndex, 2)
            compare(page.Window.activeFocusItem, findChild(clicked, "rowFace"), "the row itself has the keys")
            verify(!findChild(clicked, "focusRing").visible, "no mark after a click")
            keyClick(Qt.Key_End)
            compare(list.currentIndex, 5)
            verify(list.currentItem.activeFocus)
            verify(findChild(list.currentItem, "focusRing").visible, "the keys mark the row they moved to")
        }

        // A new reading of a list (a backup ended, the saves re-sorted, a row came or went) keeps
        // the current row on the same save or backup, the same row, and the focus on the same
        // control of it, in view; where that entry is gone, on the row that took its place (with
        // no rows left, the window's focus keeper takes it on: tst_focuskeeper).
        function test_listChangesUnderTheFocus_data() {
            const rows = []
            const changes = [
                { change: "a backup added above", list: "backupList", focus: "restoreButton", key: "C:\\b\\backup5", at: 6 },
                { change: "a backup added above", list: "backupList", focus: "row", key: "C:\\b\\backup5", at: 6 },
                { change: "read again alike", list: "backupList", focus: "backupFolderButton", key: "C:\\b\\backup5", at: 5 },
                { change: "reversed", list: "backupList", focus: "restoreButton", key: "C:\\b\\backup5", at: 14 },
                { change: "the current one removed", list: "backupList", focus: "restoreButton", key: "C:\\b\\backup6", at: 5 },
                { change: "reversed", list: "savesList", focus: "saveFolderButton", key: "C:\\s\\SAVE5", at: 14 },
                { change: "the current one removed", list: "savesList", focus: "row", key: "C:\\s\\SAVE6", at: 5 },
            ]
            for (const change of changes)
                rows.push(Object.assign({ tag: change.list + ", " + change.change + ", focus on " + change.focus }, change))
            return rows
        }
        function test_listChangesUnderTheFocus(data) {
            const page = listPage(960, 600, 20, 20)
            const list = findChild(page, data.list)
            const focused = () => page.Window.activeFocusItem
            list.currentIndex = 5
            list.positionViewAtIndex(5, ListView.Contain)
            const was = findChild(list.currentItem, data.focus === "row" ? "rowFace" : data.focus)
            was.forceActiveFocus(Qt.TabFocusReason)
            const scrolled = list.contentY

            const entries = (data.list === "backupList" ? Saves.listedBackups : Saves.saves).map(entry => Object.assign({}, entry))
            let changed = entries
            if (data.change === "a backup added above")
                changed = [backupEntry({ name: "new", path: "C:\\b\\new" })].concat(entries)
            else if (data.change === "reversed")
                changed = entries.reverse()
            else if (data.change === "the current one removed")
                changed = entries.filter((entry, i) => i !== 5)
            if (data.list === "backupList")
                Saves.listedBackups = changed
            else
                Saves.saves = changed

            compare(list.currentIndex, data.at)
            compare(list.currentItem.entry.path, data.key)
            // The row that took a gone entry's place has the focus on itself.
            const removed = data.change === "the current one removed"
            const now = findChild(list.currentItem, data.focus === "row" || removed ? "rowFace" : data.focus)
            // An entry that stays keeps its row; one that is gone leaves its place to the next.
            compare(now === was, !removed, "the entry's own row")
            tryVerify(() => focused() === now, Harness.timeout, "the same control of the same entry: " + focused())
            verify(ViewState.marksFocus(now) || findChild(now, "focusRing").visible, "marked")
            verify(KeyWalk.inView(now, list), "in view")
            if (data.change === "read again alike")
                compare(list.contentY, scrolled, "the list kept its place")
            keyClick(Qt.Key_Tab)
            verify(focused() !== now && focused().activeFocusOnTab, "Tab goes on from it")
        }

        // Beside thousands of saves and backups the lists build only the rows in view and a few
        // around them, at either end and after a change of the list.
        function test_longListsBuildOnlyWhatShows() {
            const page = listPage(2560, 1440, 2000, 2000)
            for (const name of ["savesList", "backupList"]) {
                const list = findChild(page, name)
                compare(list.count, 2000)
                verify(builtRows(list) < 60, name + ": " + builtRows(list) + " rows built")
                list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_End)
                compare(list.currentIndex, 1999)
                verify(KeyWalk.inView(list.currentItem, list))
                verify(builtRows(list) < 60, name + " at its end: " + builtRows(list) + " rows built")
            }
            const list = findChild(page, "backupList")
            const before = rowsOf(list)
            // A new listing (a copy of the saves made) with the focus in the list builds the new
            // entry's row at most: every other row is the one it was.
            Saves.listedBackups = [backupEntry({ name: "new", path: "C:\\b\\new" })].concat(Saves.listedBackups.map(entry => Object.assign({}, entry)))
            compare(list.currentIndex, 2000, "the same backup, one further")
            verify(list.currentItem.activeFocus)
            verify(before.indexOf(list.currentItem) >= 0, "its own row")
            const created = rowsOf(list).filter(row => before.indexOf(row) < 0)
            verify(created.length <= 1, created.length + " rows built anew")
            verify(builtRows(list) < 60, "after the change: " + builtRows(list) + " rows built")
        }

        function rowsOf(list) {
            const rows = []
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].entry !== undefined)
                    rows.push(children[i])
            }
            return rows
        }

        function test_sizesFollowTheScale_data() {
            return [
                { tag: "960x600", width: 960, height: 600 },
                { tag: "1280x760", width: 1280, height: 760 },
                { tag: "2560x1440", width: 2560, height: 1440 },
            ]
        }

        function test_sizesFollowTheScale(data) {
            Theme.windowWidth = data.width
            Theme.windowHeight = data.height
            Saves.saves = [saveEntry()]
            Saves.listedBackups = [backupEntry()]
            const page = createPage()
            compare(row(page, "savesList", 0).height, Theme.px(92))
            compare(row(page, "backupList", 0).height, Theme.px(58))
            compare(findChild(row(page, "backupList", 0), "restoreButton").height, Theme.px(30))
        }
    }
}
