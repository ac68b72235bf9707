import QtQuick
import QtTest
import Launcher
import "homefacts.js" as HomeFacts

// The neon home screen alone, sized as the neon shell gives it the area right of its rail.
Item {
    id: scene
    width: 1188
    height: 760

    Component {
        id: homeComponent
        HomeNeon {}
    }

    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    TestCase {
        name: "HomeNeon"
        when: windowShown

        function init() {
            verify(Harness.reset())
            App.useGame("cindral")
        }

        function cleanup() {
            navigateSpy.clear()
        }

        // A home of the neon shell's page area at a window of w x h (the rail is 92 px at k 1).
        function create(w, h) {
            Theme.windowWidth = w
            Theme.windowHeight = h
            const home = createTemporaryObject(homeComponent, scene,
                                               { width: w - Theme.px(92), height: h })
            verify(home)
            navigateSpy.target = home
            return home
        }

        function part(home, name) {
            const item = findChild(home, name)
            verify(item, name)
            return item
        }

        // The slant, the column, the brand and the tile grid follow the home's width.
        function test_layout_data() {
            return [
                { tag: "960x600", w: 960, h: 600, homeWidth: 882, cut: 493.92, column: 425.92, brand: 78, columns: 2 },
                { tag: "988x600", w: 988, h: 600, homeWidth: 910, cut: 509.6, column: 441.6, brand: 78, columns: 2 },
                { tag: "989x600", w: 989, h: 600, homeWidth: 911, cut: 510.16, column: 442.16, brand: 78, columns: 3 },
                { tag: "1280x760", w: 1280, h: 760, homeWidth: 1188, cut: 665.28, column: 585.28, brand: 92, columns: 3 },
                { tag: "2560x1440", w: 2560, h: 1440, homeWidth: 2399, cut: 1260, column: 1120, brand: 161, columns: 3 },
            ]
        }
        function test_layout(data) {
            const home = create(data.w, data.h)
            compare(home.width, data.homeWidth)
            fuzzyCompare(home.cut, data.cut, 1e-6)
            const content = part(home, "content")
            waitForItemPolished(content)
            fuzzyCompare(content.width, data.column, 1e-6)
            compare(content.x, Theme.px(44))
            compare(content.y, Theme.px(70))
            compare(content.height, data.h - Theme.px(70) - Theme.px(36))
            compare(Math.floor(part(home, "title").font.pixelSize), data.brand)

            const grid = part(home, "tiles")
            compare(grid.columns, data.columns)
            waitForItemPolished(grid)
            const tiles = ["lastLaunchTile", "profileTile", "cacheTile"].map(name => part(home, name))
            // Equal tiles, left to right, then down: with two columns the cache tile stands alone
            // under the last launch tile.
            const cellWidth = (grid.width - (data.columns - 1) * Theme.px(10)) / data.columns
            for (const tile of tiles)
                fuzzyCompare(tile.width, cellWidth, 1)
            compare(tiles[1].y, tiles[0].y)
            if (data.columns === 3) {
                compare(tiles[2].y, tiles[0].y)
                verify(tiles[2].x > tiles[1].x)
            } else {
                compare(tiles[2].x, tiles[0].x)
                compare(tiles[2].y, tiles[0].y + tiles[0].height + Theme.px(10))
            }
            // Nothing of the column crosses the slanted edge, which is nearest at the bottom.
            verify(content.x + content.width <= home.cut - Theme.px(36) + 1e-6)
            verify(content.y + grid.y + grid.height <= home.height - Theme.px(36) + 1e-6,
                   "the tiles stay inside the column")
        }

        function test_playButtonFillsTheColumn() {
            const home = create(1280, 760)
            const play = part(home, "playButton")
            waitForItemPolished(part(home, "content"))
            compare(play.heightPx, 62)
            compare(play.height, 62)
            fuzzyCompare(play.width, part(home, "content").width, 1)
        }

        function test_lastLaunch_data() {
            return HomeFacts.lastLaunchRows()
        }
        function test_lastLaunch(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1280, 760)
            App.lastLaunchText = data.text
            const tile = part(home, "lastLaunchTile")
            compare(tile.value, data.value)
            compare(tile.sub, data.sub)
            compare(tile.clickable, false)
            verify(Qt.colorEqual(tile.tone, Theme.accent))
        }

        // The tiles of a row stand at one height, and every value and sub line shows whole inside
        // its tile: a recorded launch (the longest month names) and none, at the three sizes and
        // in both languages, also after the home has passed through a narrower width.
        function test_tilesShowTheirFactsWhole_data() {
            const texts = {
                en: { recorded: "September 30, 2026, 23:59 · 1 h 30 min · ended with an error",
                      never: "Not launched yet · from this launcher" },
                ru: { recorded: "30 сентября 2026, 23:59 · 1 ч 30 мин · завершилась с ошибкой",
                      never: "Ещё не запускалась · через этот лаунчер" },
            }
            const rows = []
            for (const size of [[960, 600], [1280, 760], [2560, 1440]])
                for (const lang of ["en", "ru"])
                    for (const launch of ["recorded", "never"])
                        rows.push({ tag: size.join("x") + " " + lang + " " + launch, w: size[0], h: size[1],
                                    lang: lang, text: texts[lang][launch] })
            return rows
        }
        function test_tilesShowTheirFactsWhole(data) {
            verify(Harness.setLanguage(data.lang))
            App.lastLaunchText = data.text
            Diag.cacheSize = "1.8 MB"
            Diag.cacheGenerations = 2
            Diag.cacheKnown = true
            const home = create(data.w, data.h)
            const content = part(home, "content")
            const grid = part(home, "tiles")
            waitForItemPolished(content)
            const settled = home.width
            home.width = settled - Theme.px(160)
            waitForItemPolished(content)
            home.width = settled
            waitForItemPolished(content)

            const tiles = ["lastLaunchTile", "profileTile", "cacheTile"].map(name => part(home, name))
            const firstRow = tiles.slice(0, grid.columns)
            for (const tile of firstRow) {
                compare(tile.y, 0, tile.objectName)
                compare(tile.height, firstRow[0].height, tile.objectName + " is as tall as its row")
            }
            for (const tile of tiles) {
                verify(tile.height >= tile.implicitHeight, tile.objectName + " has the room it needs")
                for (const name of ["value", "sub"]) {
                    const text = findChild(tile, name)
                    const where = tile.objectName + " " + name + " \"" + text.text + "\""
                    verify(!text.truncated, where + " shows whole")
                    verify(text.contentWidth <= text.width + 0.5, where + " fits its width")
                    const bottom = text.mapToItem(tile, 0, text.contentHeight).y
                    // The room below the texts is what the tile adds to them less the top margin.
                    verify(bottom <= tile.height - (Theme.px(32) - Theme.px(16)) + 0.5, where + " ends inside the tile")
                }
            }
            verify(content.y + grid.y + grid.height <= home.height - Theme.px(36) + 1e-6,
                   "the tiles stay inside the column")
        }

        function test_profile_data() {
            return [
                { tag: "standard en", lang: "en", profile: "standard", value: "Standard", sub: "as play.cmd", warn: false },
                { tag: "experimental en", lang: "en", profile: "experimental", value: "Experimental", sub: "as play.cmd", warn: true },
                { tag: "empty en", lang: "en", profile: "", value: "Standard", sub: "as play.cmd", warn: false },
                { tag: "other case", lang: "en", profile: "Experimental", value: "Standard", sub: "as play.cmd", warn: false },
                { tag: "standard ru", lang: "ru", profile: "standard", value: "Стандартный", sub: "как play.cmd", warn: false },
                { tag: "experimental ru", lang: "ru", profile: "experimental", value: "Экспериментальный", sub: "как play.cmd", warn: true },
            ]
        }
        function test_profile(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1280, 760)
            GameSettings.launchProfile = data.profile
            const tile = part(home, "profileTile")
            compare(tile.caption, data.lang === "en" ? "Profile" : "Профиль")
            compare(tile.value, data.value)
            compare(tile.sub, data.sub)
            verify(Qt.colorEqual(tile.tone, data.warn ? Theme.warn : Theme.accent2), String(tile.tone))
        }

        function test_shaderCache_data() {
            return HomeFacts.generationRows()
        }
        function test_shaderCache(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1280, 760)
            const tile = part(home, "cacheTile")
            compare(tile.caption, data.lang === "en" ? "Shader cache" : "Кэш шейдеров")
            compare(tile.value, "…")
            compare(tile.sub, data.counting)
            Diag.cacheSize = "12.5 MB"
            Diag.cacheGenerations = data.n
            Diag.cacheKnown = true
            compare(tile.value, "12.5 MB")
            compare(tile.sub, data.sub)
            verify(Qt.colorEqual(tile.tone, Theme.info))
        }

        function test_tagAndVersion_data() {
            return [
                { tag: "en", lang: "en", version: "Version 01.00" },
                { tag: "ru", lang: "ru", version: "Версия 01.00" },
            ]
        }
        function test_tagAndVersion(data) {
            verify(Harness.setLanguage(data.lang))
            const home = create(1280, 760)
            compare(part(home, "titleId").text, "ZKVA40021")
            compare(part(home, "version").text, data.version)
            compare(part(home, "title").text, "CINDRAL")
            // A version read from the game's files is shown as it is.
            App.gameVersion = "%1"
            compare(part(home, "version").text, data.version.replace("01.00", "%1"))
        }

        function test_tilesNavigate_data() {
            return [
                { tag: "profile", tile: "profileTile", page: "settings" },
                { tag: "shader cache", tile: "cacheTile", page: "diagnostics" },
                { tag: "last launch", tile: "lastLaunchTile", page: "" },
            ]
        }
        function test_tilesNavigate(data) {
            const home = create(1280, 760)
            mouseClick(part(home, data.tile))
            compare(navigateSpy.count, data.page === "" ? 0 : 1)
            if (data.page !== "")
                compare(navigateSpy.signalArguments[0][0], data.page)
        }

        // Both glows go with the effects; the panel and its sharp edge stay.
        function test_glowsFollowTheEffects() {
            const home = create(1280, 760)
            const glow = part(home, "edgeGlow")
            const title = part(home, "title")
            compare(glow.visible, Theme.effects)
            compare(title.layer.enabled, Theme.effects)
            Theme.reduced = true
            compare(glow.visible, false)
            compare(title.layer.enabled, false)
            verify(part(home, "panel").visible)
        }
    }
}
