import QtQuick
import QtTest
import Launcher

Item {
    id: scene
    width: 1280
    height: 760

    // A frameless window of its own, as the launcher's, so that the title bar's window buttons
    // find the window they act on.
    Component {
        id: hostComponent
        Window {
            property alias shell: shell
            property string startPage: "home"

            width: 1280
            height: 760
            visible: true
            flags: Qt.Window | Qt.FramelessWindowHint
            color: "black"

            DesktopShell {
                id: shell
                anchors.fill: parent
                page: startPage
            }
        }
    }

    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    TestCase {
        name: "DesktopShell"
        when: windowShown

        readonly property var pageIds: ["home", "settings", "saves", "diagnostics"]

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.useGame("cindral")
        }

        function cleanup() {
            navigateSpy.clear()
        }

        function create(page, w, h) {
            const host = createTemporaryObject(hostComponent, scene, {
                startPage: page === undefined ? "home" : page,
                width: w === undefined ? 1280 : w,
                height: h === undefined ? 760 : h
            })
            verify(host)
            verify(Harness.waitForFrame(host.shell))
            navigateSpy.target = host.shell
            return host.shell
        }

        function part(shell, name) {
            const item = findChild(shell, name)
            verify(item, name)
            return item
        }

        function selectedEntries(shell) {
            return pageIds.filter(id => part(shell, "nav_" + id).selected)
        }

        function test_geometry_data() {
            return [
                { tag: "960x600", w: 960, h: 600, sidebar: 213, title: 39, card: 71, icon: 53, margin: 20, top: 3, pagesWidth: 707, pagesHeight: 538 },
                { tag: "1280x760", w: 1280, h: 760, sidebar: 250, title: 46, card: 84, icon: 62, margin: 24, top: 4, pagesWidth: 982, pagesHeight: 686 },
            ]
        }
        function test_geometry(data) {
            Theme.windowWidth = data.w
            Theme.windowHeight = data.h
            const shell = create("home", data.w, data.h)
            const sidebar = part(shell, "sidebar")
            compare([sidebar.x, sidebar.y, sidebar.width, sidebar.height], [0, 0, data.sidebar, data.h])
            const title = part(shell, "titleBar")
            compare([title.x, title.y, title.width, title.height], [data.sidebar, 0, data.w - data.sidebar, data.title])
            compare(title.showBrand, false)
            const card = part(shell, "gameCard")
            waitForItemPolished(card.parent)
            compare([card.width, card.height], [data.sidebar - 2 * Theme.px(16), data.card])
            const icon = part(shell, "iconSquare")
            compare([icon.width, icon.height], [data.icon, data.icon])
            const pages = part(shell, "pages")
            compare([pages.x, pages.y], [data.sidebar + data.margin, data.title + data.top])
            compare([pages.width, pages.height], [data.pagesWidth, data.pagesHeight])
            compare([pages.topInset, pages.bottomInset, pages.leftInset, pages.rightInset], [0, 0, 0, 0])
            for (const id of pageIds)
                compare(part(shell, "nav_" + id).width, card.width, id)
        }

        function test_gameCard_data() {
            return [
                { tag: "cindral", game: "cindral", name: "Cindral", ids: "ZKVA40021 · 01.00" },
                { tag: "nocturn", game: "nocturn", name: "Nocturn", ids: "ZKVA51873 · 01.00" },
            ]
        }
        function test_gameCard(data) {
            App.useGame(data.game)
            App.gameIcon = "qrc:/brand/launcher.svg"
            const shell = create()
            compare(part(shell, "shortName").text, data.name)
            compare(part(shell, "cardIds").text, data.ids)
            const icon = part(shell, "gameIcon")
            compare(icon.source, App.gameIcon)
            compare(icon.sourceSize, Qt.size(128, 128))
            compare(icon.fillMode, Image.PreserveAspectCrop)
            // Long values stay inside the card.
            App.shortName = "A very long short name of a game that does not fit"
            App.titleId = "ZKVA40021ZKVA40021"
            App.gameVersion = "01.00.0001-very-long-build"
            const card = part(shell, "gameCard")
            for (const name of ["shortName", "cardIds"]) {
                const text = part(shell, name)
                verify(text.truncated, name)
                verify(text.mapToItem(card, text.width, 0).x <= card.width - Theme.px(10), name)
            }
        }

        // The title follows the page; every page but the first three reads as the diagnostics.
        function test_pageTitle_data() {
            return [
                { tag: "home en", lang: "en", page: "home", title: "Vantor: Cindral — PC Edition" },
                { tag: "settings en", lang: "en", page: "settings", title: "Settings" },
                { tag: "saves en", lang: "en", page: "saves", title: "Saves" },
                { tag: "diagnostics en", lang: "en", page: "diagnostics", title: "Diagnostics" },
                { tag: "unknown en", lang: "en", page: "bogus", title: "Diagnostics" },
                { tag: "home ru", lang: "ru", page: "home", title: "Vantor: Cindral — PC Edition" },
                { tag: "settings ru", lang: "ru", page: "settings", title: "Настройки" },
                { tag: "saves ru", lang: "ru", page: "saves", title: "Сохранения" },
                { tag: "diagnostics ru", lang: "ru", page: "diagnostics", title: "Диагностика" },
                { tag: "unknown ru", lang: "ru", page: "", title: "Диагностика" },
            ]
        }
        function test_pageTitle(data) {
            verify(Harness.setLanguage(data.lang))
            const shell = create(data.page)
            const title = part(shell, "pageTitle")
            compare(title.text, data.title)
            const bar = part(shell, "titleBar")
            compare(title.mapToItem(bar, 0, 0).x, Theme.px(28))
            fuzzyCompare(title.mapToItem(bar, 0, title.height / 2).y, bar.height / 2, 0.5)
        }

        function test_unknownPage() {
            const shell = create("bogus")
            compare(selectedEntries(shell), [])
            const pages = part(shell, "pages")
            compare(pages.page, "bogus")
            tryVerify(() => Array.prototype.every.call(pages.children, slot => !slot.visible), Harness.timeout)
            compare(part(shell, "veil").opacity, 1)
        }

        function test_navigationAsksTheWindow_data() {
            return pageIds.map(id => ({ tag: id, id: id }))
        }
        function test_navigationAsksTheWindow(data) {
            const shell = create()
            mouseClick(part(shell, "nav_" + data.id))
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], data.id)
            compare(shell.page, "home")
            compare(selectedEntries(shell), ["home"])
            shell.page = data.id
            compare(selectedEntries(shell), [data.id])
            // The veil is the same on every page.
            compare(part(shell, "veil").opacity, 1)
            compare(part(shell, "veil").visible, true)
        }

        // The home screen's quick action goes through the shell's navigate.
        function test_homeScreenNavigates() {
            const shell = create()
            mouseClick(part(shell, "savesAction"))
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], "saves")
        }

        function test_labels_data() {
            return [
                { tag: "en", lang: "en", labels: ["Home", "Settings", "Saves", "Diagnostics"] },
                { tag: "ru", lang: "ru", labels: ["Главная", "Настройки", "Сохранения", "Диагностика"] },
            ]
        }
        function test_labels(data) {
            verify(Harness.setLanguage(data.lang))
            const shell = create()
            compare(pageIds.map(id => part(shell, "nav_" + id).text), data.labels)
            compare(pageIds.map(id => part(shell, "nav_" + id).kind), ["list", "list", "list", "list"])
            compare(pageIds.map(id => part(shell, "nav_" + id).iconName), pageIds)
        }

        // The sidebar shows the launch only away from the home page and never while idle, so the
        // idle notice of an incomplete game's missing files stays on the home screen.
        function test_compactStatus_data() {
            const rows = []
            for (const page of ["home", "settings", "saves", "diagnostics"]) {
                for (const state of ["idle", "preparing", "starting", "running", "error"])
                    rows.push({ tag: page + " " + state, page: page, state: state, shown: page !== "home" && state !== "idle" })
            }
            rows.push({ tag: "incomplete game, idle", page: "saves", state: "idle", incomplete: true, shown: false })
            return rows
        }
        function test_compactStatus(data) {
            if (data.incomplete) {
                App.status = "incomplete"
                App.missingFiles = ["eboot.bin"]
            }
            const shell = create(data.page)
            Game.setState(data.state, "Something happened", "details that a compact status hides")
            const status = part(shell, "sidebarStatus")
            compare(status.visible, data.shown)
            compare(status.compact, true)
            const details = part(status, "statusDetails")
            compare(details.visible, false)
        }

        function test_versionLine_data() {
            return [
                { tag: "en", lang: "en", api: "Direct3D 11", text: "Launcher 1.0.0 · Direct3D 11" },
                { tag: "ru", lang: "ru", api: "Direct3D 11", text: "Лаунчер 1.0.0 · Direct3D 11" },
                { tag: "before the scene graph", lang: "en", api: "", text: "Launcher 1.0.0 · " },
                { tag: "placeholder in a value", lang: "en", version: "%2", api: "OpenGL", text: "Launcher %2 · OpenGL" },
            ]
        }
        function test_versionLine(data) {
            verify(Harness.setLanguage(data.lang))
            const shell = create()
            if (data.version !== undefined)
                App.launcherVersion = data.version
            App.graphicsApi = data.api
            const line = part(shell, "versionLine")
            compare(line.text, data.text)
            compare(line.elide, Text.ElideRight)
        }
    }
}
