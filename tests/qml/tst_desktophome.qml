import QtQuick
import QtTest
import Launcher
import "homefacts.js" as HomeFacts

// The desktop home screen alone, sized as the desktop shell's page stack gives it.
Item {
    id: scene
    width: 1280
    height: 760

    Component {
        id: homeComponent
        HomeDesktop {}
    }

    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    TestCase {
        name: "HomeDesktop"
        when: windowShown

        function init() {
            verify(Harness.reset())
            App.useGame("cindral")
        }

        function cleanup() {
            navigateSpy.clear()
        }

        // A home of the size the desktop shell gives it in a window of w x h at the scale k.
        function create(k, w, h) {
            Theme.windowWidth = 1280 * k
            Theme.windowHeight = 760 * k
            const home = createTemporaryObject(homeComponent, scene, { width: w, height: h })
            verify(home)
            navigateSpy.target = home
            waitForItemPolished(part(home, "cells"))
            waitForItemPolished(part(home, "bannerText"))
            return home
        }

        function part(home, name) {
            const item = findChild(home, name)
            verify(item, name)
            return item
        }

        function test_layout_data() {
            return [
                { tag: "960x600", k: 0.85, w: 707, h: 538, column: 527, brand: 58, play: 48, gap: 14, minBanner: 221 },
                { tag: "1280x760", k: 1, w: 982, h: 686, column: 620, brand: 68, play: 56, gap: 16, minBanner: 260 },
                { tag: "narrow screenshot", k: 0.85, w: 547, h: 538, column: 493, brand: 547 / 11, play: 48, gap: 14, minBanner: 221 },
            ]
        }
        function test_layout(data) {
            const home = create(data.k, data.w, data.h)
            const banner = part(home, "banner")
            const cells = part(home, "cells")
            const text = part(home, "bannerText")
            compare(text.width, data.column)
            compare(text.x, Theme.px(32))
            compare(text.y + text.height, banner.height - Theme.px(32))
            fuzzyCompare(part(home, "title").font.pixelSize, data.brand, 0.5)
            const play = part(home, "playButton")
            compare(play.height, data.play)
            compare(play.width, play.implicitWidth)
            // The banner takes what the row of cells leaves, never less than its minimum.
            compare(banner.width, data.w)
            compare(cells.width, data.w)
            compare(banner.height, Math.max(data.minBanner, data.h - data.gap - cells.height))
            compare(cells.y, banner.height + data.gap)
            // Four equal cells, as high as the row.
            const names = ["lastLaunchTile", "profileTile", "cacheTile", "quickActions"]
            const cellWidth = (data.w - 3 * Theme.px(16)) / 4
            for (const name of names) {
                const cell = part(home, name)
                fuzzyCompare(cell.width, cellWidth, 1, name)
                compare(cell.height, cells.height, name)
            }
        }

        // The row is as high as its tallest cell needs, the quick actions panel included, so its
        // last button never crosses the panel's lower edge.
        function test_quickActionsHoldTheirButtons_data() {
            return [
                { tag: "k 0.85", k: 0.85, w: 707, h: 538 },
                { tag: "k 1", k: 1, w: 982, h: 686 },
                { tag: "k 1.75", k: 1.75, w: 1719, h: 1201 },
            ]
        }
        function test_quickActionsHoldTheirButtons(data) {
            const home = create(data.k, data.w, data.h)
            const panel = part(home, "quickActions")
            const cells = part(home, "cells")
            verify(cells.height >= panel.implicitHeight, "the row gives the panel what it needs")
            for (const tile of ["lastLaunchTile", "profileTile", "cacheTile"])
                verify(cells.height >= part(home, tile).implicitHeight, tile)
            let previousBottom = 0
            for (const name of ["savesAction", "logAction", "folderAction"]) {
                const button = part(home, name)
                const top = button.mapToItem(panel, 0, 0).y
                const bottom = button.mapToItem(panel, 0, button.height).y
                compare(button.height, Theme.px(30), name)
                verify(top >= previousBottom, name + " below the one before")
                verify(bottom <= panel.height - Theme.px(14) + 0.5, name + " inside the panel: " + bottom + " of " + panel.height)
                compare(button.width, panel.width - 2 * Theme.px(14), name)
                previousBottom = bottom
            }
        }

        function test_texts_data() {
            return [
                { tag: "en", lang: "en", edition: "PC Edition · version 01.00 · ZKVA40021", caption: "Launch profile",
                  profileSub: "Change in Settings → Experimental", heading: "Quick actions",
                  actions: ["Saves", "Game log", "Game folder"] },
                { tag: "ru", lang: "ru", edition: "PC Edition · версия 01.00 · ZKVA40021", caption: "Профиль запуска",
                  profileSub: "Меняется в Настройки → Экспериментальные", heading: "Быстрые действия",
                  actions: ["Сохранения", "Журнал игры", "Папка игры"] },
            ]
        }
        function test_texts(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1, 982, 686)
            compare(part(home, "gameName").text, "Vantor: Cindral")
            compare(part(home, "title").text, "CINDRAL")
            compare(part(home, "edition").text, data.edition)
            compare(part(home, "profileTile").caption, data.caption)
            compare(part(home, "profileTile").sub, data.profileSub)
            compare(["savesAction", "logAction", "folderAction"].map(name => part(home, name).text), data.actions)
            compare(["savesAction", "logAction", "folderAction"].map(name => part(home, name).iconName),
                    ["saves", "file-text", "folder"])
            // Values read from the game's files are put in as they stand.
            App.gameVersion = "%2"
            compare(part(home, "edition").text, data.edition.replace("01.00", "%2"))
        }

        function test_lastLaunch_data() {
            return HomeFacts.lastLaunchRows()
        }
        function test_lastLaunch(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1, 982, 686)
            App.lastLaunchText = data.text
            const tile = part(home, "lastLaunchTile")
            compare(tile.value, data.value)
            compare(tile.sub, data.sub)
            compare(tile.clickable, false)
        }

        function test_profile_data() {
            return [
                { tag: "standard", lang: "en", profile: "standard", value: "Standard" },
                { tag: "experimental", lang: "en", profile: "experimental", value: "Experimental" },
                { tag: "empty", lang: "en", profile: "", value: "Standard" },
                { tag: "standard ru", lang: "ru", profile: "standard", value: "Стандартный" },
                { tag: "experimental ru", lang: "ru", profile: "experimental", value: "Экспериментальный" },
            ]
        }
        function test_profile(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1, 982, 686)
            GameSettings.launchProfile = data.profile
            const tile = part(home, "profileTile")
            compare(tile.value, data.value)
            // One tone whichever profile is set.
            verify(Qt.colorEqual(tile.tone, Theme.accent2))
        }

        function test_shaderCache_data() {
            return HomeFacts.generationRows()
        }
        function test_shaderCache(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1, 982, 686)
            const tile = part(home, "cacheTile")
            compare(tile.value, "…")
            compare(tile.sub, data.counting)
            Diag.cacheSize = "1.2 GB"
            Diag.cacheGenerations = data.n
            Diag.cacheKnown = true
            compare(tile.value, "1.2 GB")
            compare(tile.sub, data.sub)
            verify(Qt.colorEqual(tile.tone, Theme.info))
        }

        function test_cellsAct_data() {
            return [
                { tag: "profile tile", item: "profileTile", page: "settings" },
                { tag: "shader cache tile", item: "cacheTile", page: "diagnostics" },
                { tag: "last launch tile", item: "lastLaunchTile" },
                { tag: "saves", item: "savesAction", page: "saves" },
                { tag: "game log", item: "logAction", call: "revealLog" },
                { tag: "game folder", item: "folderAction", call: "revealGameFolder" },
            ]
        }
        function test_cellsAct(data) {
            const home = create(1, 982, 686)
            mouseClick(part(home, data.item))
            compare(navigateSpy.count, data.page ? 1 : 0)
            if (data.page)
                compare(navigateSpy.signalArguments[0][0], data.page)
            for (const call of ["revealLog", "revealGameFolder"])
                compare(Diag.callsTo(call).length, call === data.call ? 1 : 0, call)
        }

        // The banner cuts the art to its corners with a shader that reads the picture's own
        // texture: inside the corners it shows exactly what the picture filling the card by
        // cropping shows (the software scene graph draws that picture as it is), for a card
        // wider and one taller than the (square) picture.
        function test_bannerArtIsTheCroppedPicture_data() {
            return [
                { tag: "wide card", w: 982, h: 686 },
                { tag: "tall card", w: 420, h: 1000 },
            ]
        }
        function test_bannerArtIsTheCroppedPicture(data) {
            scene.height = Math.max(760, data.h)
            App.background = "qrc:/brand/launcher.svg"
            const home = create(1, data.w, data.h)
            const banner = part(home, "banner")
            tryVerify(() => part(home, "bannerEffect").visible, Harness.timeout, "the picture has loaded")
            verify(Harness.waitForFrame(home))
            const cut = grabImage(banner)
            Theme.softwareScene = true
            verify(Harness.waitForFrame(home))
            const plain = grabImage(banner)
            scene.height = 760

            // Above the text column: the Play button's glow is an effect too.
            const corner = Theme.radiusL + 2
            const textTop = part(home, "bannerText").y
            let compared = 0
            let off = 0
            for (let y = corner; y < textTop; y += 3) {
                for (let x = corner; x < banner.width - corner; x += 3) {
                    const a = cut.pixel(x, y)
                    const b = plain.pixel(x, y)
                    if (Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b)) > 2 / 255)
                        ++off
                    ++compared
                }
            }
            verify(compared > 10000)
            // Qt places the cropped picture to the pixel, the shader to a fraction of one: along
            // the picture's sharp edges a few pixels differ; a wrong crop moves every edge.
            verify(off < compared / 50, off + " of " + compared + " pixels differ")
        }
    }
}
