import QtQuick
import QtTest
import "colors.js" as Colors
import Launcher

Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: badgeComponent
        Badge {}
    }

    TestCase {
        name: "Badge"
        when: windowShown

        function init() {
            verify(Harness.reset())
        }

        function create(properties) {
            const badge = createTemporaryObject(badgeComponent, scene, properties)
            verify(badge)
            return badge
        }

        function parts(badge) {
            const row = badge.children[0]
            return { row: row, icon: row.children[0], label: row.children[1] }
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85, height: 17, font: 9, icon: 10, spacing: 3, side: 12 },
                { tag: "k 1", k: 1, height: 20, font: 11, icon: 12, spacing: 4, side: 14 },
                { tag: "k 1.75", k: 1.75, height: 35, font: 19, icon: 21, spacing: 7, side: 25 },
            ]
        }

        function test_size(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const plain = create({ text: "Changed" })
            const p = parts(plain)
            compare(plain.implicitHeight, data.height)
            compare(p.label.font.pixelSize, data.font)
            verify(!p.icon.visible)
            compare(plain.implicitWidth, p.label.implicitWidth + data.side)
            compare(plain.radius, data.height / 2)
            compare(plain.border.width, 1)

            const withIcon = create({ text: "Changed", icon: "lock" })
            const q = parts(withIcon)
            compare(q.icon.size, data.icon)
            compare(withIcon.implicitWidth, data.icon + data.spacing + q.label.implicitWidth + data.side)

            const empty = create({})
            compare(empty.implicitWidth, data.side)
        }

        function test_tone_data() {
            return [
                { tag: "opaque", tone: "#f3b544" },
                { tag: "half transparent", tone: Qt.rgba(0.2, 0.4, 0.6, 0.5) },
            ]
        }

        function test_tone(data) {
            const badge = create({ text: "Not verified", icon: "alert", tone: data.tone })
            const t = Qt.color(data.tone)
            compare(Colors.rgba(badge.color), Colors.rgba(Qt.rgba(t.r, t.g, t.b, 0.14)), "fill")
            compare(Colors.rgba(badge.border.color), Colors.rgba(Qt.rgba(t.r, t.g, t.b, 0.35)), "outline")
            const p = parts(badge)
            compare(Colors.rgba(p.label.color), Colors.rgba(t), "text")
            compare(Colors.rgba(p.icon.color), Colors.rgba(t), "icon")
        }

        function test_defaults() {
            const badge = create({ text: "x" })
            compare(Colors.rgba(parts(badge).label.color), Colors.rgba(Theme.textDim), "default tone")
        }

        function test_longTextNeverCut() {
            const badge = create({ text: "CDPC_R9_PCACHE_WITH_A_VERY_LONG_NAME_INDEED" })
            const label = parts(badge).label
            compare(label.width, label.implicitWidth)
            compare(label.textFormat, Text.PlainText)
            compare(label.wrapMode, Text.NoWrap)
        }

        function test_tallerBadgeStaysRound() {
            const badge = create({ text: "Tall", height: 50 })
            compare(badge.radius, 25)
            const row = parts(badge).row
            fuzzyCompare(row.mapToItem(badge, 0, row.height / 2).y, 25, 0.5)
        }
    }
}
