import QtQuick
import QtTest
import Launcher

// The shell in a frameless window of its own, as the launcher shows it: its title bar's window
// buttons work on that window and never on the test runner's.
Item {
    id: scene
    width: 100
    height: 100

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

            CinematicShell {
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
        name: "CinematicShell"
        when: windowShown

        readonly property var pageIds: ["home", "settings", "saves", "diagnostics"]

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.useGame("cindral")
        }

        function cleanup() {
            Theme.reduced = false
            navigateSpy.clear()
        }

        function create(page, size) {
            const properties = { startPage: page === undefined ? "home" : page }
            if (size !== undefined) {
                properties.width = size.width
                properties.height = size.height
            }
            const host = createTemporaryObject(hostComponent, scene, properties)
            verify(host)
            verify(Harness.waitForFrame(host.shell))
            navigateSpy.target = host.shell
            return host.shell
        }

        function selectedEntries(shell) {
            return pageIds.filter(id => findChild(shell, "nav_" + id).selected)
        }

        // Each entry asks for its page; the shell itself changes nothing until the window
        // hands the page back.
        function test_navigationAsksTheWindow_data() {
            return pageIds.map(id => ({ tag: id, id: id }))
        }

        function test_navigationAsksTheWindow(data) {
            const shell = create()
            const entry = findChild(shell, "nav_" + data.id)
            mouseClick(entry)
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], data.id)
            compare(shell.page, "home")
            compare(selectedEntries(shell), ["home"])

            shell.page = data.id
            compare(selectedEntries(shell), [data.id])
            compare(findChild(shell, "veil").opacity, data.id === "home" ? 0 : 1)
            verify(Qt.colorEqual(findChild(shell, "titleBar").fill,
                                 data.id === "home" ? "transparent" : Qt.rgba(0, 0, 0, 0.2)))
        }

        // A page id the shell does not know selects nothing, veils the art and shows no page.
        function test_unknownPage() {
            const shell = create("bogus")
            compare(selectedEntries(shell), [])
            compare(findChild(shell, "veil").opacity, 1)
            verify(Qt.colorEqual(findChild(shell, "titleBar").fill, Qt.rgba(0, 0, 0, 0.2)))
            const pages = findChild(shell, "pages")
            compare(pages.page, "bogus")
            tryVerify(() => Array.prototype.every.call(pages.children, slot => !slot.visible), Harness.timeout)
        }

        // The home screen's settings button goes through the shell's navigate.
        function test_homeScreenNavigates() {
            const shell = create()
            const settings = findChild(shell, "settingsButton")
            verify(settings)
            mouseClick(settings)
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], "settings")
            compare(shell.page, "home")
        }

        function test_labels_data() {
            return [
                { tag: "en", lang: "en", labels: ["Home", "Settings", "Saves", "Diagnostics"] },
                { tag: "ru", lang: "ru", labels: ["Главная", "Настройки", "Сохранения", "Диагностика"] },
            ]
        }

        // The navigation bar follows its entries' widths and stays centred.
        function test_labels(data) {
            verify(Harness.setLanguage(data.lang))
            const shell = create()
            compare(pageIds.map(id => findChild(shell, "nav_" + id).text), data.labels)
            compare(pageIds.map(id => findChild(shell, "nav_" + id).iconName), pageIds)
            const bar = findChild(shell, "navBar")
            const row = pageIds.reduce((sum, id) => sum + findChild(shell, "nav_" + id).width, 0) + 3 * Theme.px(4)
            compare(bar.width, row + Theme.px(12))
            verify(Math.abs(bar.x + bar.width / 2 - shell.width / 2) <= 0.5)
        }

        // Bar sizes and page insets at the smallest window and at the design size.
        function test_geometry_data() {
            return [
                { tag: "960x600", w: 960, h: 600, nav: 43, navGap: 19, title: 39, side: 34, top: 7, bottom: 34 },
                { tag: "1280x760", w: 1280, h: 760, nav: 50, navGap: 22, title: 46, side: 40, top: 8, bottom: 40 },
            ]
        }

        function test_geometry(data) {
            Theme.windowWidth = data.w
            Theme.windowHeight = data.h
            const shell = create("settings", Qt.size(data.w, data.h))
            const bar = findChild(shell, "navBar")
            const title = findChild(shell, "titleBar")
            const pages = findChild(shell, "pages")
            compare(bar.height, data.nav)
            compare(bar.radius, data.nav / 2)
            compare(shell.height - bar.y - bar.height, data.navGap)
            compare(title.height, data.title)
            compare(title.width, data.w)
            compare(pages.leftInset, data.side)
            compare(pages.rightInset, data.side)
            compare(pages.topInset, data.title + data.top)
            compare(pages.bottomInset, data.nav + data.bottom)
        }
    }
}
