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
        id: switchComponent
        LSwitch {
            x: 20
            y: 20
        }
    }

    TestCase {
        id: testCase
        name: "LSwitch"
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
            const control = createTemporaryObject(switchComponent, scene, properties)
            verify(control)
            return control
        }

        // The knob sits px(3) inside the track at both ends; the ring's offset and width never scale.
        function test_sizeAndTravel_data() {
            return [
                { tag: "k 0.85", k: 0.85, width: 39, height: 22, knob: 17, inset: 3 },
                { tag: "k 1", k: 1, width: 46, height: 26, knob: 20, inset: 3 },
                { tag: "k 1.75", k: 1.75, width: 81, height: 46, knob: 35, inset: 5 },
            ]
        }

        function test_sizeAndTravel(data) {
            setScale(data.k)
            const control = create({})
            compare(control.implicitWidth, data.width)
            compare(control.implicitHeight, data.height)
            const knob = findChild(control, "knob")
            compare(knob.width, data.knob)
            compare(knob.height, data.knob)
            compare(knob.y, data.inset)
            compare(knob.x, data.inset)
            control.checked = true
            compare(knob.x, data.width - data.knob - data.inset)
            const ring = findChild(control, "focusRing")
            compare(ring.width, data.width + 6)
            compare(ring.border.width, 2)
        }

        function test_track_data() {
            return [
                { tag: "off", checked: false, hovered: false, color: Qt.rgba(1, 1, 1, 0.11), border: 1 },
                { tag: "off hovered", checked: false, hovered: true, color: Qt.rgba(1, 1, 1, 0.16), border: 1 },
                { tag: "on", checked: true, hovered: false, color: Theme.accent, border: 0 },
                { tag: "on hovered", checked: true, hovered: true, color: Theme.accent, border: 0 },
            ]
        }

        function test_track(data) {
            const control = create({ checked: data.checked })
            const at = data.hovered ? { item: control, x: control.width / 2, y: control.height / 2 }
                                    : { item: scene, x: 5, y: 5 }
            Pointer.settleAt(testCase, at.item, at.x, at.y,
                             () => Colors.rgba(control.indicator.color) === Colors.rgba(data.color),
                             "track " + control.indicator.color)
            compare(control.indicator.border.width, data.border)
            compare(control.indicator.radius, control.height / 2)
            compare(control.indicator.width, control.width)
        }

        function test_knobGlides() {
            Theme.reduced = false
            const control = create({})
            const knob = findChild(control, "knob")
            mouseClick(control)
            verify(control.checked)
            verify(knob.x < control.width - knob.width - Theme.px(3))
            tryCompare(knob, "x", control.width - knob.width - Theme.px(3), Harness.timeout)
        }

        function test_toggledByUser() {
            const control = create({})
            const toggled = createTemporaryObject(spyComponent, scene, { target: control, signalName: "toggled" })
            mouseClick(control)
            compare(toggled.count, 1)
            verify(control.checked)
            control.checked = false
            compare(toggled.count, 1)
        }

        function test_focusRingOnlyAfterTab() {
            const first = create({})
            const second = create({ x: 200 })
            mouseClick(first)
            verify(first.activeFocus)
            verify(!findChild(first, "focusRing").visible)
            keyClick(Qt.Key_Tab)
            verify(second.activeFocus)
            const ring = findChild(second, "focusRing")
            verify(ring.visible)
            compare(ring.mapToItem(second, 0, 0).x, -3)
            compare(Colors.rgba(ring.border.color), Colors.rgba(Theme.accent2), "ring")
        }

        function test_disabledOpacity() {
            compare(create({ enabled: false }).opacity, 0.4)
        }

        function test_noText() {
            const control = create({ text: "Hidden" })
            compare(control.contentItem.children.length, 0)
            compare(control.implicitWidth, Theme.px(46))
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
