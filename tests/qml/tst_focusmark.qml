import QtQuick
import QtTest
import "colors.js" as Colors
import Launcher

// Every control shows the one focus mark, a ring of 2 pixels in the theme's accent just outside
// it, where the keyboard put the focus and never where a click did; in every design.
Item {
    id: scene
    width: 700
    height: 400

    Component {
        id: buttonComponent
        LButton { text: "Apply" }
    }
    Component {
        id: switchComponent
        LSwitch {}
    }
    Component {
        id: sliderComponent
        LSlider { value: 0.5 }
    }
    Component {
        id: choiceComponent
        LChoice {
            choices: [{ value: "a", label: "Automatic" }, { value: "b", label: "Borderless" }]
            current: "a"
        }
    }
    Component {
        id: navComponent
        NavButton { text: "Saves"; iconName: "saves" }
    }

    TestCase {
        id: testCase
        name: "FocusMark"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
        }

        function test_ringFromTheKeyboardOnly_data() {
            const controls = [
                { name: "button", component: buttonComponent, offset: 3 },
                { name: "switch", component: switchComponent, offset: 3 },
                { name: "slider", component: sliderComponent, offset: 3 },
                { name: "choice", component: choiceComponent, offset: 3 },
                { name: "navigation entry", component: navComponent, offset: 2 },
            ]
            const rows = []
            for (const theme of ["cindral", "nocturn", ""]) {
                for (const control of controls)
                    rows.push(Object.assign({ tag: control.name + " " + (theme || "neutral"), theme: theme }, control))
            }
            return rows
        }

        function test_ringFromTheKeyboardOnly(data) {
            Theme.themeId = data.theme
            const first = createTemporaryObject(data.component, scene, { x: 20, y: 20 })
            const second = createTemporaryObject(data.component, scene, { x: 20, y: 200 })
            verify(first && second)
            mouseClick(first, 4, first.height / 2)
            verify(first.activeFocus)
            const firstRing = findChild(first, "focusRing")
            verify(firstRing, "the control has the ring")
            verify(!firstRing.visible, "no mark after a click")

            keyClick(Qt.Key_Tab)
            verify(second.activeFocus)
            const ring = findChild(second, "focusRing")
            verify(ring.visible, "the mark after Tab")
            compare(ring.border.width, 2)
            compare(Colors.rgba(ring.border.color), Colors.rgba(Theme.accent2))
            // Around the whole control, just outside it.
            const at = ring.mapToItem(second, 0, 0)
            compare(at.x, -data.offset)
            compare(at.y, -data.offset)
            compare(ring.width, second.width + 2 * data.offset)
            compare(ring.height, second.height + 2 * data.offset)
            // Clear against the page in every design: at least 3 to 1 over the window's colour.
            verify(Colors.contrast(ring.border.color, Theme.bg) >= 3, Colors.rgba(ring.border.color))
        }
    }
}
