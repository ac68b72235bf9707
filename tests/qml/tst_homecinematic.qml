import QtQuick
import QtTest
import Launcher

Item {
    id: scene
    width: 1280
    height: 760

    Component {
        id: homeComponent
        HomeCinematic {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    TestCase {
        name: "HomeCinematic"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            App.useGame("cindral")
        }

        function cleanup() {
            Theme.reduced = false
            Theme.windowWidth = 1280
            Theme.windowHeight = 760
            scene.width = 1280
            scene.height = 760
            navigateSpy.clear()
        }

        function create() {
            const home = createTemporaryObject(homeComponent, scene)
            verify(home)
            navigateSpy.target = home
            return home
        }

        function setSize(w, h) {
            scene.width = w
            scene.height = h
            Theme.windowWidth = w
            Theme.windowHeight = h
        }

        // The three facts as chips, in both languages, following the published objects.
        function test_facts_data() {
            return [
                { tag: "en, nothing known yet", lang: "en", profile: "standard", cacheKnown: false,
                  lastLaunch: "Not launched yet · from this launcher",
                  labels: ["Last launch", "Profile", "Shader cache"], profileText: "Standard",
                  experimental: false, cache: "counting…" },
                { tag: "en, experimental", lang: "en", profile: "experimental", cacheKnown: true, cacheSize: "1.5 MB",
                  lastLaunch: "March 4, 2025, 21:07 · 12 min · ended with an error",
                  labels: ["Last launch", "Profile", "Shader cache"], profileText: "Experimental",
                  experimental: true, cache: "1.5 MB" },
                { tag: "en, empty profile", lang: "en", profile: "", cacheKnown: true, cacheSize: "0 B",
                  lastLaunch: "x", labels: ["Last launch", "Profile", "Shader cache"], profileText: "Standard",
                  experimental: false, cache: "0 B" },
                { tag: "ru, nothing known yet", lang: "ru", profile: "standard", cacheKnown: false,
                  lastLaunch: "Ещё не запускалась · через этот лаунчер",
                  labels: ["Последний запуск", "Профиль", "Кэш шейдеров"], profileText: "Стандартный",
                  experimental: false, cache: "подсчёт…" },
                { tag: "ru, experimental", lang: "ru", profile: "experimental", cacheKnown: true, cacheSize: "1,5 МБ",
                  lastLaunch: "4 марта 2025, 21:07 · 1 ч 2 мин", labels: ["Последний запуск", "Профиль", "Кэш шейдеров"],
                  profileText: "Экспериментальный", experimental: true, cache: "1,5 МБ" },
            ]
        }

        function test_facts(data) {
            verify(Harness.setLanguage(data.lang))
            App.lastLaunchText = data.lastLaunch
            GameSettings.launchProfile = data.profile
            Diag.cacheKnown = data.cacheKnown
            Diag.cacheSize = data.cacheSize || ""
            const home = create()
            const chips = [findChild(home, "lastLaunchChip"), findChild(home, "profileChip"), findChild(home, "cacheChip")]
            compare(chips.map(chip => chip.label), data.labels)
            compare(chips.map(chip => chip.icon), ["clock", "flask", "database"])
            compare(chips[0].value, data.lastLaunch)
            compare(chips[1].value, data.profileText)
            verify(Qt.colorEqual(chips[1].tone, data.experimental ? Theme.warn : Theme.accent2))
            verify(Qt.colorEqual(chips[0].tone, Theme.accent2))
            verify(Qt.colorEqual(chips[2].tone, Theme.accent2))
            compare(chips[2].value, data.cache)
        }

        // The chips follow the managers live.
        function test_factsFollowTheManagers() {
            const home = create()
            GameSettings.launchProfile = "experimental"
            compare(findChild(home, "profileChip").value, "Experimental")
            GameSettings.launchProfile = "standard"
            compare(findChild(home, "profileChip").value, "Standard")
            Diag.cacheSize = "12 MB"
            Diag.cacheKnown = true
            compare(findChild(home, "cacheChip").value, "12 MB")
            App.lastLaunchText = "changed"
            compare(findChild(home, "lastLaunchChip").value, "changed")
        }

        // Version and Title ID come from the game's files: a value that looks like a
        // placeholder is shown as it is.
        function test_editionLine_data() {
            return [
                { tag: "plain", lang: "en", version: "01.02", titleId: "ZKVA40021", text: "Version 01.02 · ZKVA40021" },
                { tag: "placeholder in the version", lang: "en", version: "%2", titleId: "ZKVA40021",
                  text: "Version %2 · ZKVA40021" },
                { tag: "placeholder in the title id", lang: "en", version: "1.0", titleId: "%1%2",
                  text: "Version 1.0 · %1%2" },
                { tag: "russian", lang: "ru", version: "Не определено", titleId: "ZKVA40021",
                  text: "Версия Не определено · ZKVA40021" },
            ]
        }

        function test_editionLine(data) {
            verify(Harness.setLanguage(data.lang))
            App.gameVersion = data.version
            App.titleId = data.titleId
            const home = create()
            compare(findChild(home, "edition").text, data.text)
        }

        // The square settings button is the screen's only way to another page.
        function test_settingsButton() {
            const home = create()
            const settings = findChild(home, "settingsButton")
            const play = findChild(home, "playButton")
            compare(settings.width, Theme.px(66))
            compare(settings.height, Theme.px(66))
            compare(play.height, Theme.px(66))
            compare(settings.iconName, "settings")
            compare(settings.text, "")
            compare(settings.Accessible.name, "Settings")
            mouseClick(settings)
            compare(navigateSpy.count, 1)
            compare(navigateSpy.signalArguments[0][0], "settings")
        }

        // The column's place and width, and the title's size, at the window's sizes.
        function test_layout_data() {
            return [
                { tag: "1280x760", w: 1280, h: 760, title: 96, column: 760, left: 64, bottom: 108 },
                { tag: "960x600", w: 960, h: 600, title: 81, column: 646, left: 54, bottom: 92 },
                { tag: "narrow screenshot", w: 640, h: 600, title: 71, column: 531, left: 54, bottom: 92 },
            ]
        }

        function test_layout(data) {
            setSize(data.w, data.h)
            App.brand = "CINDRAL"
            const home = create()
            const hero = findChild(home, "hero")
            compare(findChild(home, "title").font.pixelSize, data.title)
            compare(hero.width, data.column)
            compare(hero.x, data.left)
            compare(home.height - hero.y - hero.height, data.bottom)
        }

        // A status line, once shown, pushes the column up; the chips stay its last item.
        function test_statusGrowsTheColumnUp() {
            const home = create()
            const hero = findChild(home, "hero")
            const play = findChild(home, "playButton")
            const chips = findChild(home, "chips")
            verify(!findChild(home, "gameStatus").visible)
            const bottom = hero.y + hero.height
            const playY = play.mapToItem(home, 0, 0).y
            Game.setState("error", "The game could not start", "CreateProcessW: not found (Win32 2)")
            verify(findChild(home, "gameStatus").visible)
            tryVerify(() => play.mapToItem(home, 0, 0).y < playY, Harness.timeout)
            compare(hero.y + hero.height, bottom)
            compare(chips.mapToItem(hero, 0, 0).y + chips.height, hero.height)
        }
    }
}
