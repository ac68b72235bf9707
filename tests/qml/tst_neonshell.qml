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

            NeonShell {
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
        name: "NeonShell"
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

        // The rail keeps its width on every page; the title bar and the pages start at its edge.
        function test_geometry_data() {
            return [
                { tag: "960x600", w: 960, h: 600, rail: 78, entryWidth: 71, entryHeight: 54, title: 39, side: 24, top: 5, bottom: 22 },
                { tag: "1280x760", w: 1280, h: 760, rail: 92, entryWidth: 84, entryHeight: 64, title: 46, side: 28, top: 6, bottom: 26 },
            ]
        }
        function test_geometry(data) {
            Theme.windowWidth = data.w
            Theme.windowHeight = data.h
            for (const page of ["home", "settings"]) {
                const shell = create(page, data.w, data.h)
                const rail = part(shell, "rail")
                compare([rail.x, rail.y, rail.width, rail.height], [0, 0, data.rail, data.h], page)
                const edge = part(shell, "railEdge")
                compare([edge.x, edge.width, edge.height], [data.rail - Theme.px(2), Theme.px(2), data.h])
                for (const id of pageIds) {
                    const entry = part(shell, "nav_" + id)
                    compare([entry.width, entry.height], [data.entryWidth, data.entryHeight], id)
                    fuzzyCompare(entry.mapToItem(rail, 0, 0).x + entry.width / 2, data.rail / 2, 0.5)
                }
                const title = part(shell, "titleBar")
                compare([title.x, title.y, title.width, title.height], [data.rail, 0, data.w - data.rail, data.title])
                const pages = part(shell, "pages")
                compare([pages.x, pages.y, pages.width, pages.height], [data.rail, 0, data.w - data.rail, data.h])
                compare([pages.leftInset, pages.rightInset], [data.side, data.side])
                compare([pages.topInset, pages.bottomInset], [data.title + data.top, data.bottom])
            }
        }

        // Each entry asks for its page; the shell changes nothing until the window hands the page
        // back, then selects it, veils the art and shows the brand in the title bar.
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
            const home = data.id === "home"
            compare(selectedEntries(shell), [data.id])
            compare(part(shell, "veil").opacity, home ? 0 : 1)
            compare(part(shell, "titleBar").showBrand, !home)
            verify(Qt.colorEqual(part(shell, "titleBar").fill, "transparent"))
        }

        function test_unknownPage() {
            const shell = create("bogus")
            compare(selectedEntries(shell), [])
            compare(part(shell, "veil").opacity, 1)
            compare(part(shell, "titleBar").showBrand, true)
            const pages = part(shell, "pages")
            compare(pages.page, "bogus")
            tryVerify(() => Array.prototype.every.call(pages.children, slot => !slot.visible), Harness.timeout)
        }

        // The home screen's tiles go through the shell's navigate with their own page ids.
        function test_homeScreenNavigates() {
            const shell = create()
            mouseClick(part(shell, "cacheTile"))
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], "diagnostics")
            compare(shell.page, "home")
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
            compare(pageIds.map(id => part(shell, "nav_" + id).kind), ["rail", "rail", "rail", "rail"])
            compare(pageIds.map(id => part(shell, "nav_" + id).iconName), pageIds)
            compare(part(shell, "launcherVersion").text, "v1.0.0")
            App.launcherVersion = "2.3.4-beta"
            compare(part(shell, "launcherVersion").text, "v2.3.4-beta")
        }

        // The version stands at the rail's foot, the logo at its head.
        function test_railEnds() {
            const shell = create()
            const rail = part(shell, "rail")
            const logo = part(shell, "railLogo")
            const version = part(shell, "launcherVersion")
            waitForItemPolished(logo.parent)
            compare(logo.mapToItem(rail, 0, 0).y, Theme.px(14))
            compare([logo.width, logo.height], [Theme.px(40), Theme.px(40)])
            fuzzyCompare(version.mapToItem(rail, 0, 0).y + version.height, rail.height - Theme.px(14), 0.5)
        }

        function test_veilFadesWithEffects() {
            Theme.reduced = false
            const shell = create()
            shell.page = "saves"
            const veil = part(shell, "veil")
            verify(veil.opacity < 1)
            tryCompare(veil, "opacity", 1, Harness.timeout)
            shell.page = "home"
            verify(veil.opacity > 0)
            tryCompare(veil, "opacity", 0, Harness.timeout)
        }
    }
}
