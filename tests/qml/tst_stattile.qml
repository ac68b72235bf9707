import QtQuick
import QtTest
import "colors.js" as Colors
import "pointer.js" as Pointer
import Launcher

Item {
    id: scene
    width: 800
    height: 500

    MouseArea {
        id: under
        anchors.fill: parent
    }

    SignalSpy {
        id: through
        target: under
        signalName: "clicked"
    }

    Component {
        id: tileComponent
        StatTile {
            x: 20
            y: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "StatTile"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
            through.clear()
        }

        function create(properties) {
            const tile = createTemporaryObject(tileComponent, scene, properties)
            verify(tile)
            return tile
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, scene, { target: target, signalName: signalName })
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85, width: 187, margins: 14, room: 27, badge: 24, icon: 14, caption: 11, value: 20, sub: 10 },
                { tag: "k 1", k: 1, width: 220, margins: 16, room: 32, badge: 28, icon: 16, caption: 13, value: 24, sub: 12 },
                { tag: "k 1.75", k: 1.75, width: 385, margins: 28, room: 56, badge: 49, icon: 28, caption: 23, value: 42, sub: 21 },
            ]
        }

        function test_size(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const tile = create({ caption: "Last launch", value: "Today", sub: "12 min, exit code 0" })
            waitForItemPolished(findChild(tile, "column"))
            compare(tile.implicitWidth, data.width)
            compare(tile.radius, Theme.radiusL)
            const badge = findChild(tile, "badge")
            compare(badge.width, data.badge)
            compare(badge.children[0].size, data.icon)
            compare(findChild(tile, "caption").font.pixelSize, data.caption)
            compare(findChild(tile, "value").font.pixelSize, data.value)
            compare(findChild(tile, "sub").font.pixelSize, data.sub)
            compare(badge.mapToItem(tile, 0, 0).x, data.margins)
            compare(badge.mapToItem(tile, 0, 0).y, data.margins)
            const sub = findChild(tile, "sub")
            compare(tile.implicitHeight, sub.mapToItem(tile, 0, sub.height).y - data.margins + data.room)
        }

        function test_emptySubTakesNoRoom() {
            const withSub = create({ caption: "Cache", value: "1.2 GiB", sub: "3 generations" })
            const without = create({ caption: "Cache", value: "1.2 GiB" })
            waitForItemPolished(findChild(withSub, "column"))
            waitForItemPolished(findChild(without, "column"))
            verify(!findChild(without, "sub").visible)
            compare(withSub.implicitHeight - without.implicitHeight, findChild(withSub, "sub").height + Theme.px(6))
        }

        function test_badgeTone() {
            const tile = create({ tone: Qt.rgba(0.2, 0.6, 0.4, 0.3) })
            compare(Colors.rgba(findChild(tile, "badge").color), Colors.rgba(Qt.rgba(0.2, 0.6, 0.4, 0.16)), "badge")
            compare(findChild(tile, "badge").children[0].name, "info")
        }

        function test_shrinkToFit() {
            const tile = create({ width: 220, caption: "launch profile", value: "Today" })
            const caption = findChild(tile, "caption")
            compare(caption.font.capitalization, Font.AllUppercase)
            fuzzyCompare(caption.font.letterSpacing, 1.2, 0.02)
            compare(caption.fontSizeMode, Text.HorizontalFit)
            compare(caption.minimumPixelSize, Theme.px(10))
            const sub = findChild(tile, "sub")
            compare(sub.maximumLineCount, 2)
            compare(sub.elide, Text.ElideRight)
        }

        // The value keeps one line while shrinking to its smallest size lets it fit; past that it
        // wraps onto a second line at that size, and only a value too long for two is elided.
        // "December 15, 2026, 21:39" is about 158 px at 15 px, so it fits a 220 px tile only shrunk.
        function test_value_data() {
            return [
                { tag: "fits", width: 220, value: "Today", lines: 1, truncated: false },
                { tag: "fits shrunk", width: 220, value: "December 15, 2026, 21:39", lines: 1, truncated: false },
                { tag: "wraps", width: 170, value: "December 15, 2026, 21:39", lines: 2, truncated: false },
                { tag: "wraps, no blank", width: 120, value: "Ещёнезапускалась", lines: 2, truncated: false },
                { tag: "too long for two", width: 220, value: "An extremely long value that cannot fit in two lines of the tile", lines: 2, truncated: true },
            ]
        }
        function test_value(data) {
            const tile = create({ width: data.width, caption: "Last launch", value: data.value, sub: "1 h 30 min" })
            const value = findChild(tile, "value")
            waitForItemPolished(findChild(tile, "column"))
            compare(tile.valueLines, data.lines)
            compare(value.truncated, data.truncated)
            compare(value.lineCount, data.lines)
            verify(value.contentWidth <= value.width + 0.5, "the value stays inside its width")
            verify(value.contentHeight <= value.height + 0.5, "the value's lines stay inside its height")
            if (data.lines === 1) {
                compare(value.fontSizeMode, Text.HorizontalFit)
                compare(value.font.pixelSize, Theme.px(24))
                compare(value.minimumPixelSize, Theme.px(15))
            } else {
                compare(value.font.pixelSize, Theme.px(15))
            }
        }

        // A tile's height follows its width alone: narrowed and widened again, it is as tall as
        // it was, and every line of its texts lies inside it.
        function test_heightFollowsTheWidth_data() {
            return [
                { tag: "value and sub wrap", value: "December 15, 2026, 21:39", sub: "1 h 30 min · ended with an error", taller: true },
                { tag: "nothing wraps", value: "0 B", sub: "0 generations", taller: false },
            ]
        }
        function test_heightFollowsTheWidth(data) {
            const tile = create({ width: 220, caption: "Last launch", value: data.value, sub: data.sub })
            const column = findChild(tile, "column")
            waitForItemPolished(column)
            const wide = tile.implicitHeight
            tile.width = 130
            waitForItemPolished(column)
            const narrow = tile.implicitHeight
            compare(narrow > wide, data.taller, "a narrower tile needs more lines")
            tile.width = 220
            waitForItemPolished(column)
            compare(tile.implicitHeight, wide)
            tile.height = tile.implicitHeight
            for (const name of ["value", "sub"]) {
                const text = findChild(tile, name)
                verify(!text.truncated || name === "value", name + " shows whole")
                const bottom = text.mapToItem(tile, 0, text.contentHeight).y
                // The room below the texts is what the tile adds to them less the top margin.
                    verify(bottom <= tile.height - (Theme.px(32) - Theme.px(16)) + 0.5, name + " ends inside the tile")
            }
        }

        // Clicks reach the tile only while it is clickable; otherwise they go through.
        function test_click_data() {
            return [
                { tag: "clickable", clickable: true, activated: 1, through: 0, wash: true, cursor: Qt.PointingHandCursor },
                { tag: "not clickable", clickable: false, activated: 0, through: 1, wash: false, cursor: Qt.ArrowCursor },
            ]
        }

        function test_click(data) {
            const tile = create({ clickable: data.clickable, caption: "Profile", value: "Standard" })
            const activated = spy(tile, "activated")
            const wash = findChild(tile, "wash")
            Pointer.settleAt(testCase, tile, tile.width / 2, tile.height / 2,
                             () => Colors.rgba(wash.color) === Colors.rgba(data.wash ? Theme.surfaceHover : "transparent"),
                             "wash " + wash.color)
            mouseClick(tile)
            compare(activated.count, data.activated)
            compare(through.count, data.through)
        }

        function test_switchingClickableOffRemovesTheWash() {
            const tile = create({ clickable: true })
            const wash = findChild(tile, "wash")
            Pointer.settleAt(testCase, tile, 10, 10, () => Colors.rgba(wash.color) === Colors.rgba(Theme.surfaceHover),
                             "wash " + wash.color)
            tile.clickable = false
            compare(Colors.rgba(findChild(tile, "wash").color), Colors.rgba("transparent"), "wash")
            const activated = spy(tile, "activated")
            mouseClick(tile)
            compare(activated.count, 0)
        }
    }
}
