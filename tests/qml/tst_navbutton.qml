import QtQuick
import QtTest
import "colors.js" as Colors
import "pointer.js" as Pointer
import Launcher

Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: navComponent
        NavButton {}
    }

    TestCase {
        id: testCase
        name: "NavButton"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
        }

        function setScale(k) {
            Theme.windowWidth = 1280 * k
            Theme.windowHeight = 760 * k
            compare(Theme.k, k)
        }

        function create(properties) {
            const item = createTemporaryObject(navComponent, scene, properties)
            verify(item)
            return item
        }

        function labelOf(item) {
            return item.kind === "rail" ? findChild(item, "railLabel") : findChild(item, "row").children[1]
        }

        // Sizes of each kind at the smallest, design and largest scales; a kind of another
        // name takes the pill's size with the list's corners.
        function test_size_data() {
            return [
                { tag: "rail k 0.85", k: 0.85, kind: "rail", width: 71, height: 54, radius: 9 },
                { tag: "rail k 1", k: 1, kind: "rail", width: 84, height: 64, radius: 10 },
                { tag: "rail k 1.75", k: 1.75, kind: "rail", width: 147, height: 112, radius: 18 },
                { tag: "list k 0.85", k: 0.85, kind: "list", width: 170, height: 34, radius: 9 },
                { tag: "list k 1", k: 1, kind: "list", width: 200, height: 40, radius: 10 },
                { tag: "list k 1.75", k: 1.75, kind: "list", width: 350, height: 70, radius: 18 },
                { tag: "pill k 0.85", k: 0.85, kind: "pill", pad: 26, icon: 14, spacing: 9, height: 32, radius: 16 },
                { tag: "pill k 1", k: 1, kind: "pill", pad: 30, icon: 17, spacing: 10, height: 38, radius: 19 },
                { tag: "pill k 1.75", k: 1.75, kind: "pill", pad: 53, icon: 30, spacing: 18, height: 67, radius: 33.5 },
                { tag: "other k 1", k: 1, kind: "tab", pad: 30, icon: 17, spacing: 10, height: 38, radius: 10 },
            ]
        }

        function test_size(data) {
            setScale(data.k)
            const item = create({ kind: data.kind, iconName: "home", text: "Home" })
            compare(item.implicitHeight, data.height)
            if (data.width !== undefined)
                compare(item.implicitWidth, data.width)
            else
                compare(item.implicitWidth, data.icon + data.spacing + labelOf(item).implicitWidth + data.pad)
            compare(item.background.radius, data.radius)
        }

        function test_rowPlacement_data() {
            return [
                { tag: "pill centred", kind: "pill", centred: true },
                { tag: "list at 14", kind: "list", x: 14 },
                { tag: "other at 0", kind: "tab", x: 0 },
            ]
        }

        function test_rowPlacement(data) {
            const item = create({ kind: data.kind, iconName: "home", text: "Home", width: 300 })
            const row = findChild(item, "row")
            verify(row.visible)
            compare(findChild(item, "column"), null, "only the look of the kind is built")
            const left = row.mapToItem(item, 0, 0).x
            if (data.centred)
                fuzzyCompare(left + row.width / 2, 150, 0.5)
            else
                compare(left, data.x)
        }

        // Fill, marker, icon and label per kind and state; selected outranks hover.
        function test_look_data() {
            const a = Theme.accent
            return [
                { tag: "rail selected", kind: "rail", selected: true, hovered: false, fill: Qt.rgba(a.r, a.g, a.b, 0.16), marker: true, icon: Theme.accent, label: Theme.text, weight: Font.Normal },
                { tag: "rail selected hovered", kind: "rail", selected: true, hovered: true, fill: Qt.rgba(a.r, a.g, a.b, 0.16), marker: true, icon: Theme.accent, label: Theme.text, weight: Font.Normal },
                { tag: "rail hovered", kind: "rail", selected: false, hovered: true, fill: Theme.surfaceHover, marker: false, icon: Theme.textDim, label: Theme.textDim, weight: Font.Normal },
                { tag: "rail rest", kind: "rail", selected: false, hovered: false, fill: "transparent", marker: false, icon: Theme.textDim, label: Theme.textDim, weight: Font.Normal },
                { tag: "list selected", kind: "list", selected: true, hovered: true, fill: Qt.rgba(1, 1, 1, 0.12), marker: true, icon: Theme.text, label: Theme.text, weight: Font.DemiBold },
                { tag: "list hovered", kind: "list", selected: false, hovered: true, fill: Theme.surfaceHover, marker: false, icon: Theme.textDim, label: Theme.textDim, weight: Font.Normal },
                { tag: "pill selected", kind: "pill", selected: true, hovered: false, fill: Qt.rgba(1, 1, 1, 0.12), marker: false, icon: Theme.text, label: Theme.text, weight: Font.DemiBold },
                { tag: "pill rest", kind: "pill", selected: false, hovered: false, fill: "transparent", marker: false, icon: Theme.textDim, label: Theme.textDim, weight: Font.Normal },
                { tag: "other selected", kind: "tab", selected: true, hovered: false, fill: Qt.rgba(1, 1, 1, 0.12), marker: true, icon: Theme.text, label: Theme.text, weight: Font.DemiBold },
            ]
        }

        function test_look(data) {
            const item = create({ kind: data.kind, iconName: "home", text: "Home", selected: data.selected, x: 20, y: 20 })
            const at = data.hovered ? { item: item, x: item.width / 2, y: item.height / 2 } : { item: scene, x: 5, y: 5 }
            Pointer.settleAt(testCase, at.item, at.x, at.y,
                             () => Colors.rgba(item.background.color) === Colors.rgba(data.fill),
                             "fill " + item.background.color)
            compare(findChild(item, "marker").visible, data.marker)
            const label = labelOf(item)
            const icon = data.kind === "rail" ? findChild(item, "column").children[0] : findChild(item, "row").children[0]
            compare(Colors.rgba(icon.color), Colors.rgba(data.icon), "icon")
            compare(Colors.rgba(label.color), Colors.rgba(data.label), "label")
            compare(label.font.weight, data.weight)
        }

        function test_markerGeometry() {
            const item = create({ kind: "list", text: "Settings", selected: true, width: 320 })
            const marker = findChild(item, "marker")
            const top = marker.mapToItem(item, 0, 0)
            compare(top.x, 0)
            compare(top.y, 10)
            compare(marker.width, 3)
            compare(marker.height, 20)
            compare(marker.radius, 2)
            compare(Colors.rgba(marker.color), Colors.rgba(Theme.accent), "marker")
            compare(findChild(item, "row").mapToItem(item, 0, 0).x, 14)
        }

        function test_railLabelElides() {
            const item = create({ kind: "rail", text: "Diagnostics of everything there is" })
            compare(findChild(item, "row"), null, "only the look of the kind is built")
            const label = findChild(item, "railLabel")
            compare(label.width, item.width - 6)
            verify(label.truncated)
            const brief = create({ kind: "rail", text: "Home" })
            verify(!findChild(brief, "railLabel").truncated)
        }

        function test_rowLabelNeverCut() {
            const item = create({ kind: "list", text: "A very long section name that runs past the item", width: 120 })
            const label = labelOf(item)
            compare(label.width, label.implicitWidth)
        }

        function test_emptyIconKeepsItsPlace() {
            const item = create({ kind: "list", text: "Launcher" })
            const row = findChild(item, "row")
            compare(row.children[0].width, Theme.px(17))
            compare(row.children[1].mapToItem(row, 0, 0).x, Theme.px(17) + Theme.px(10))
        }

        function test_pressAndDisabledChangeNothing() {
            const item = create({ kind: "list", text: "Saves", x: 20, y: 20 })
            mousePress(item, 10, 10)
            Pointer.settleAt(testCase, item, 10, 10,
                             () => Colors.rgba(item.background.color) === Colors.rgba(Theme.surfaceHover),
                             "pressed " + item.background.color, Qt.LeftButton)
            mouseRelease(item, 10, 10)
            item.enabled = false
            compare(item.opacity, 1)
        }

        function test_focusRingOnlyAfterTab() {
            const first = create({ kind: "pill", text: "Home", x: 10, y: 10 })
            const second = create({ kind: "pill", text: "Saves", x: 200, y: 10 })
            mouseClick(first)
            verify(first.activeFocus)
            verify(!findChild(first, "focusRing").visible)
            keyClick(Qt.Key_Tab)
            verify(second.activeFocus)
            const ring = findChild(second, "focusRing")
            verify(ring.visible)
            compare(ring.mapToItem(second, 0, 0).x, -2)
            compare(ring.width, second.width + 4)
            compare(ring.radius, second.height / 2 + 2)
            compare(ring.border.width, 2)
            compare(Colors.rgba(ring.border.color), Colors.rgba(Theme.accent2), "ring")
        }

        function test_accessibleNameFollowsText() {
            const item = create({ text: "Home" })
            compare(item.Accessible.name, "Home")
            item.text = "Главная"
            compare(item.Accessible.name, "Главная")
        }

        function test_callerChildDrawnAboveFace() {
            const item = createTemporaryObject(withCounter, scene)
            const counter = findChild(item, "counter")
            verify(counter.visible)
            compare(counter.mapToItem(item, counter.width, 0).x, item.width - Theme.px(12))
            compare(counter.parent, item)
            verify(counter.z > item.background.z)
        }

        function test_clickedButSelectionStaysTheCallers() {
            const item = create({ text: "Home" })
            const spy = createTemporaryObject(spyComponent, scene, { target: item, signalName: "clicked" })
            mouseClick(item)
            compare(spy.count, 1)
            verify(!item.selected)
            // From the keyboard too: Space, Return and the keypad's Enter.
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(spy.count, 4)
            verify(!item.selected)
        }
    }

    Component {
        id: withCounter
        NavButton {
            kind: "list"
            text: "Display"
            selected: true
            width: 260
            Text {
                objectName: "counter"
                anchors.right: parent.right
                anchors.rightMargin: Theme.px(12)
                anchors.verticalCenter: parent.verticalCenter
                text: "3/5"
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
