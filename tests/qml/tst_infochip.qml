import QtQuick
import QtTest
import "colors.js" as Colors
import Launcher

Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: chipComponent
        InfoChip {}
    }

    TestCase {
        name: "InfoChip"
        when: windowShown

        function init() {
            verify(Harness.reset())
        }

        function create(properties) {
            const chip = createTemporaryObject(chipComponent, scene, properties)
            verify(chip)
            return chip
        }

        function parts(chip) {
            const row = chip.children[0]
            return { row: row, icon: row.children[0], label: row.children[1], value: row.children[2] }
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85, height: 34, side: 20, icon: 14, spacing: 8, label: 10, value: 11 },
                { tag: "k 1", k: 1, height: 40, side: 24, icon: 16, spacing: 9, label: 12, value: 13 },
                { tag: "k 1.75", k: 1.75, height: 70, side: 42, icon: 28, spacing: 16, label: 21, value: 23 },
            ]
        }

        function test_size(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const chip = create({ label: "Last launch", value: "today, 12 min" })
            const p = parts(chip)
            compare(chip.implicitHeight, data.height)
            compare(p.icon.size, data.icon)
            compare(p.label.font.pixelSize, data.label)
            compare(p.value.font.pixelSize, data.value)
            compare(chip.implicitWidth, data.icon + data.spacing + p.label.implicitWidth + data.spacing
                    + p.value.implicitWidth + data.side)
            compare(chip.border.width, 1)
            compare(chip.radius, Theme.radiusM)
        }

        function test_defaults() {
            const chip = create({})
            const p = parts(chip)
            compare(p.icon.name, "info")
            compare(Colors.rgba(p.icon.color), Colors.rgba(Theme.accent2), "icon")
            compare(Colors.rgba(p.label.color), Colors.rgba(Theme.textDim), "caption")
            compare(Colors.rgba(p.value.color), Colors.rgba(Theme.text), "value")
            compare(p.value.font.weight, Font.DemiBold)
            compare(chip.implicitHeight, Theme.px(40))
        }

        function test_fill_data() {
            return [
                { tag: "glass", glass: true, fill: Qt.rgba(0, 0, 0, 0.32) },
                { tag: "plain", glass: false, fill: Qt.rgba(1, 1, 1, 0.04) },
            ]
        }

        function test_fill(data) {
            const chip = create({ glass: data.glass })
            compare(Colors.rgba(chip.color), Colors.rgba(data.fill), "fill")
            compare(Colors.rgba(chip.border.color), Colors.rgba(Theme.stroke), "border")
        }

        function test_longerValueWidensAtOnce() {
            const chip = create({ label: "Profile", value: "Standard", tone: Theme.accent2 })
            const before = chip.implicitWidth
            const iconLeft = parts(chip).icon.mapToItem(chip, 0, 0).x
            chip.value = "Experimental profile"
            chip.tone = Theme.warn
            // The row lays itself out before the next frame.
            tryVerify(() => chip.implicitWidth > before, Harness.timeout)
            compare(parts(chip).icon.mapToItem(chip, 0, 0).x, iconLeft)
            compare(Colors.rgba(parts(chip).icon.color), Colors.rgba(Theme.warn), "tone")
        }

        function test_dataShownAsPlainText() {
            const chip = create({ label: "<b>a</b>", value: "<i>b</i>" })
            compare(parts(chip).label.textFormat, Text.PlainText)
            compare(parts(chip).value.textFormat, Text.PlainText)
        }
    }
}
