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
            const tile = create({ width: 220, caption: "launch profile", value: "An extremely long value that cannot fit" })
            const caption = findChild(tile, "caption")
            compare(caption.font.capitalization, Font.AllUppercase)
            fuzzyCompare(caption.font.letterSpacing, 1.2, 0.02)
            compare(caption.fontSizeMode, Text.HorizontalFit)
            compare(caption.minimumPixelSize, Theme.px(10))
            const value = findChild(tile, "value")
            compare(value.fontSizeMode, Text.HorizontalFit)
            compare(value.minimumPixelSize, Theme.px(15))
            verify(value.truncated)
            verify(value.contentWidth <= value.width)
            const sub = findChild(tile, "sub")
            compare(sub.maximumLineCount, 2)
            compare(sub.elide, Text.ElideRight)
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
