import QtQuick
import QtTest
import Launcher

Item {
    id: root
    width: 800
    height: 100

    TestCase {
        id: testCase
        name: "BrandMark"
        when: windowShown

        Component {
            id: markComponent
            BrandMark {}
        }

        function init() {
            Harness.reset()
        }

        function useScale(k) {
            Theme.windowWidth = 1280 * k
            Theme.windowHeight = 760 * k
        }

        function shownParts(mark) {
            return Array.from(mark.children).filter(child => child.visible).map(child => child.objectName)
        }

        function rowWidth(mark) {
            const shown = Array.from(mark.children).filter(child => child.visible)
            return shown.reduce((sum, child) => sum + child.width, 0) + mark.spacing * (shown.length - 1)
        }

        function test_sizes_data() {
            const rows = []
            const scales = [
                { k: 0.85, size: 13, logo: 20.8, logoPixels: 21, product: 15, separator: 15.6, game: 13, edition: 11, version: 9, spacing: 9 },
                { k: 1, size: 15, logo: 24, logoPixels: 24, product: 18, separator: 18, game: 15, edition: 12, version: 11, spacing: 10 },
                { k: 1.75, size: 26, logo: 41.6, logoPixels: 42, product: 31, separator: 31.2, game: 26, edition: 22, version: 19, spacing: 18 },
            ]
            for (const scale of scales) {
                rows.push(Object.assign({ tag: "k " + scale.k + ", no game", game: false }, { sizes: scale }))
                rows.push(Object.assign({ tag: "k " + scale.k + ", a game", game: true }, { sizes: scale }))
            }
            return rows
        }
        function test_sizes(data) {
            useScale(data.sizes.k)
            if (data.game)
                App.useGame("cindral")
            const mark = createTemporaryObject(markComponent, root)
            const part = name => findChild(mark, name)
            const s = data.sizes
            compare(mark.size, s.size)
            compare(mark.spacing, s.spacing)
            fuzzyCompare(part("logo").width, s.logo, 1e-9)
            fuzzyCompare(part("logo").height, s.logo, 1e-9)
            compare(part("logo").sourceSize, Qt.size(s.logoPixels, s.logoPixels))
            compare(part("product").font.pixelSize, s.product)
            compare(part("edition").font.pixelSize, s.edition)
            compare(part("version").font.pixelSize, s.version)
            compare(part("version").text, "v1.0.0")
            if (data.game) {
                compare(shownParts(mark), ["logo", "product", "separator", "game", "edition", "version"])
                compare(part("separator").width, 1)
                fuzzyCompare(part("separator").height, s.separator, 1e-9)
                compare(part("game").font.pixelSize, s.game)
                compare(part("game").text, "Cindral")
                compare(part("game").font.capitalization, Font.AllUppercase)
            } else {
                compare(shownParts(mark), ["logo", "product", "edition", "version"])
            }
            tryVerify(() => Math.abs(mark.width - rowWidth(mark)) < 0.01, Harness.timeout,
                      "the row lays out only what is shown")
        }

        function test_followsTheGame() {
            const mark = createTemporaryObject(markComponent, root)
            const narrow = mark.width
            App.useGame("nocturn")
            compare(findChild(mark, "game").text, "Nocturn")
            tryVerify(() => mark.width > narrow, Harness.timeout)
            App.dropGame()
            tryCompare(mark, "width", narrow, Harness.timeout)
        }

        function test_withoutVersion() {
            const mark = createTemporaryObject(markComponent, root)
            const version = findChild(mark, "version")
            const full = mark.width
            mark.showVersion = false
            compare(shownParts(mark), ["logo", "product", "edition"])
            tryVerify(() => Math.abs(mark.width - (full - version.width - mark.spacing)) < 0.01, Harness.timeout)
        }

        function test_colours() {
            App.useGame("cindral")
            Theme.themeId = "cindral"
            const mark = createTemporaryObject(markComponent, root)
            verify(Qt.colorEqual(findChild(mark, "product").color, Theme.text))
            verify(Qt.colorEqual(findChild(mark, "separator").color, Theme.strokeStrong))
            verify(Qt.colorEqual(findChild(mark, "edition").color, "#ff8a2b"))
            verify(Qt.colorEqual(findChild(mark, "version").color, Theme.textFaint))
            Theme.themeId = ""
            verify(Qt.colorEqual(findChild(mark, "edition").color, "#9fb8ff"))
        }
    }
}
