import QtQuick
import QtTest
import "pointer.js" as Pointer
import Launcher

Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: sliderComponent
        LSlider {
            x: 20
            y: 20
        }
    }

    TestCase {
        id: testCase
        name: "LSlider"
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
            const slider = createTemporaryObject(sliderComponent, scene, properties)
            verify(slider)
            return slider
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85, width: 187, height: 22, handle: 15, track: 3 },
                { tag: "k 1", k: 1, width: 220, height: 26, handle: 18, track: 4 },
                { tag: "k 1.75", k: 1.75, width: 385, height: 46, handle: 32, track: 7 },
            ]
        }

        function test_size(data) {
            setScale(data.k)
            const slider = create({})
            compare(slider.implicitWidth, data.width)
            compare(slider.implicitHeight, data.height)
            compare(slider.handle.width, data.handle)
            compare(slider.handle.height, data.handle)
            compare(slider.background.height, data.track)
            compare(slider.background.radius, 2)
            compare(findChild(slider, "fill").radius, 2)
        }

        // The fill and the handle follow the drawn position from end to end.
        function test_travel_data() {
            return [
                { tag: "minimum", value: 0, position: 0 },
                { tag: "quarter", value: 25, position: 0.25 },
                { tag: "maximum", value: 100, position: 1 },
            ]
        }

        function test_travel(data) {
            const slider = create({ from: 0, to: 100, value: data.value, width: 300 })
            const track = slider.background
            const fill = findChild(slider, "fill")
            compare(track.x, slider.leftPadding)
            compare(track.width, slider.availableWidth)
            compare(fill.width, data.position * track.width)
            compare(slider.handle.x, slider.leftPadding + data.position * (slider.availableWidth - slider.handle.width))
            fuzzyCompare(slider.handle.y + slider.handle.height / 2, slider.topPadding + slider.availableHeight / 2, 0.01)
            if (data.position === 1)
                compare(slider.handle.x + slider.handle.width, slider.leftPadding + slider.availableWidth)
        }

        function test_fillGradient() {
            const fill = findChild(create({ value: 0.1 }), "fill")
            compare(fill.gradient.orientation, Gradient.Horizontal)
            const stops = fill.gradient.stops
            compare(stops[0].position, 0)
            compare(String(stops[0].color), String(Theme.accent))
            compare(stops[1].position, 1)
            compare(String(stops[1].color), String(Theme.accent2))
        }

        function test_handleScale() {
            const slider = create({ value: 0.5, width: 300 })
            const centre = slider.handle.mapToItem(slider, slider.handle.width / 2, slider.handle.height / 2)
            Pointer.settleAt(testCase, scene, 5, 5, () => slider.handle.scale === 1, "idle")
            Pointer.settleAt(testCase, slider, centre.x, centre.y, () => slider.handle.scale === 1.06, "hovered")
            mousePress(slider, centre.x, centre.y)
            compare(slider.handle.scale, 1.12)
            mouseRelease(slider, centre.x, centre.y)
            Pointer.settleAt(testCase, slider, centre.x, centre.y, () => slider.handle.scale === 1.06, "released")
        }

        function test_disabledOpacity() {
            const slider = create({ enabled: false })
            compare(slider.opacity, 0.4)
            slider.enabled = true
            compare(slider.opacity, 1)
        }

        function test_movedByKeys() {
            const slider = create({ from: 0, to: 10, stepSize: 1, value: 5 })
            const moved = createTemporaryObject(spyComponent, scene, { target: slider, signalName: "moved" })
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(moved.count, 1)
            compare(slider.value, 6)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
