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
        id: buttonComponent
        LButton {}
    }

    Component {
        id: groundComponent
        Rectangle {
            anchors.fill: parent
            color: Theme.bg
        }
    }

    TestCase {
        id: testCase
        name: "LButton"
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
            const button = createTemporaryObject(buttonComponent, scene, properties)
            verify(button)
            return button
        }

        // Heights, icon sizes and side room of both sizes at the window's smallest, design and
        // largest scales.
        function test_size_data() {
            return [
                { tag: "k 0.85 normal", k: 0.85, compact: false, height: 32, icon: 14, pad: 26, font: 12 },
                { tag: "k 0.85 compact", k: 0.85, compact: true, height: 26, icon: 13, pad: 17, font: 11 },
                { tag: "k 1 normal", k: 1, compact: false, height: 38, icon: 17, pad: 30, font: 14 },
                { tag: "k 1 compact", k: 1, compact: true, height: 30, icon: 15, pad: 20, font: 13 },
                { tag: "k 1.75 normal", k: 1.75, compact: false, height: 67, icon: 30, pad: 53, font: 25 },
                { tag: "k 1.75 compact", k: 1.75, compact: true, height: 53, icon: 26, pad: 35, font: 23 },
            ]
        }

        function test_size(data) {
            setScale(data.k)
            const both = create({ compact: data.compact, iconName: "folder", text: "Open the folder" })
            const label = findChild(both, "label")
            const icon = findChild(both, "icon")
            compare(both.implicitHeight, data.height)
            compare(icon.size, data.icon)
            compare(label.font.pixelSize, data.font)
            compare(both.implicitWidth, data.icon + Theme.px(8) + label.implicitWidth + data.pad)

            const iconOnly = create({ compact: data.compact, iconName: "folder" })
            compare(iconOnly.implicitWidth, Math.max(data.height, data.icon + data.pad))

            const labelOnly = create({ compact: data.compact, text: "OK" })
            compare(labelOnly.implicitWidth,
                    Math.max(data.height, findChild(labelOnly, "label").implicitWidth + data.pad))

            const empty = create({ compact: data.compact })
            compare(empty.implicitWidth, data.height)
            compare(empty.implicitHeight, data.height)
        }

        function test_workedSizes() {
            compare(create({ compact: true, iconName: "folder" }).implicitWidth, 35)
            compare(create({ iconName: "folder" }).implicitWidth, 47)
        }

        function test_contentCentredInLargerFace() {
            const button = create({ iconName: "settings", width: 200, height: 80 })
            const icon = findChild(button, "icon")
            const centre = icon.mapToItem(button, icon.width / 2, icon.height / 2)
            // Centring snaps to whole pixels.
            fuzzyCompare(centre.x, 100, 0.5)
            fuzzyCompare(centre.y, 40, 0.5)
        }

        // The face per kind and state, with the pressed state outranking hover.
        function test_fill_data() {
            const danger = Theme.danger
            return [
                { tag: "primary rest", kind: "primary", state: "rest", fill: Theme.accent, border: 0 },
                { tag: "primary hovered", kind: "primary", state: "hovered", fill: Qt.lighter(Theme.accent, 1.12), border: 0 },
                { tag: "primary pressed", kind: "primary", state: "pressed", fill: Qt.darker(Theme.accent, 1.15), border: 0 },
                { tag: "danger rest", kind: "danger", state: "rest", fill: Qt.rgba(danger.r, danger.g, danger.b, 0.18), border: 1 },
                { tag: "danger hovered", kind: "danger", state: "hovered", fill: Qt.rgba(danger.r, danger.g, danger.b, 0.28), border: 1 },
                { tag: "danger pressed", kind: "danger", state: "pressed", fill: Qt.rgba(danger.r, danger.g, danger.b, 0.28), border: 1 },
                { tag: "ghost rest", kind: "ghost", state: "rest", fill: "transparent", border: 0 },
                { tag: "ghost hovered", kind: "ghost", state: "hovered", fill: Theme.surfaceHover, border: 0 },
                { tag: "ghost pressed", kind: "ghost", state: "pressed", fill: Theme.surfaceHover, border: 0 },
                { tag: "secondary rest", kind: "secondary", state: "rest", fill: Qt.rgba(1, 1, 1, 0.05), border: 1 },
                { tag: "secondary hovered", kind: "secondary", state: "hovered", fill: Qt.rgba(1, 1, 1, 0.09), border: 1 },
                { tag: "secondary pressed", kind: "secondary", state: "pressed", fill: Qt.rgba(1, 1, 1, 0.12), border: 1 },
                { tag: "empty kind", kind: "", state: "hovered", fill: Qt.rgba(1, 1, 1, 0.09), border: 1 },
                { tag: "unknown kind", kind: "Primary", state: "rest", fill: Qt.rgba(1, 1, 1, 0.05), border: 1 },
            ]
        }

        function test_fill(data) {
            const button = create({ kind: data.kind, text: "Act", x: 20, y: 20 })
            const pressed = data.state === "pressed"
            if (pressed)
                mousePress(button, button.width / 2, button.height / 2)
            const at = data.state === "rest" ? { item: scene, x: 5, y: 5 }
                                             : { item: button, x: button.width / 2, y: button.height / 2 }
            Pointer.settleAt(testCase, at.item, at.x, at.y,
                             () => Colors.rgba(button.background.color) === Colors.rgba(data.fill),
                             "fill " + button.background.color, pressed ? Qt.LeftButton : Qt.NoButton)
            compare(button.background.border.width, data.border)
            if (data.state === "pressed")
                mouseRelease(button, button.width / 2, button.height / 2)
        }

        function test_contentColour_data() {
            return [
                { tag: "primary", kind: "primary", color: Theme.textOnAccent },
                { tag: "danger", kind: "danger", color: Theme.danger },
                { tag: "ghost", kind: "ghost", color: Theme.text },
                { tag: "secondary", kind: "secondary", color: Theme.text },
            ]
        }

        function test_contentColour(data) {
            const button = create({ kind: data.kind, iconName: "trash", text: "Clear" })
            compare(Colors.rgba(findChild(button, "label").color), Colors.rgba(data.color), "label")
            compare(Colors.rgba(findChild(button, "icon").color), Colors.rgba(data.color), "icon")
        }

        function test_dangerBorder() {
            const button = create({ kind: "danger" })
            const d = Theme.danger
            compare(Colors.rgba(button.background.border.color), Colors.rgba(Qt.rgba(d.r, d.g, d.b, 0.5)), "border")
        }

        function test_disabledOpacityFades() {
            Theme.reduced = false
            const button = create({ text: "Back up" })
            button.enabled = false
            verify(button.opacity > 0.45)
            tryCompare(button, "opacity", 0.45, Harness.timeout)
            button.enabled = true
            verify(button.opacity < 1)
            tryCompare(button, "opacity", 1, Harness.timeout)
        }

        function test_disabledOpacityAtOnceWhenReduced() {
            const button = create({ text: "Back up" })
            button.enabled = false
            compare(button.opacity, 0.45)
        }

        function test_focusRingOnlyAfterTab() {
            const first = create({ text: "First", x: 10, y: 10 })
            const second = create({ text: "Second", x: 200, y: 10 })
            const firstRing = findChild(first, "focusRing")
            const secondRing = findChild(second, "focusRing")

            mouseClick(first)
            verify(first.activeFocus)
            verify(!firstRing.visible)

            keyClick(Qt.Key_Tab)
            verify(second.activeFocus)
            verify(secondRing.visible)
            verify(!firstRing.visible)
            compare(secondRing.border.width, 2)
            compare(Colors.rgba(secondRing.border.color), Colors.rgba(Theme.accent2), "ring")
            const corner = secondRing.mapToItem(second, 0, 0)
            compare(corner.x, -3)
            compare(corner.y, -3)
            compare(secondRing.width, second.width + 6)
        }

        // The focus comes back to a button by itself after the action it started (a dialog
        // closed, the button enabled again once the work is done): the ring comes back with it
        // while the keyboard is in use, and stays away after a click.
        function test_ringWhereTheFocusComesBack_data() {
            return [
                { tag: "handed back while the keyboard is in use", keyboard: true, back: "handed", ring: true },
                { tag: "handed back after a click", keyboard: false, back: "handed", ring: false },
                { tag: "enabled again while the keyboard is in use", keyboard: true, back: "enabled", ring: true },
                { tag: "enabled again after a click", keyboard: false, back: "enabled", ring: false },
            ]
        }
        function test_ringWhereTheFocusComesBack(data) {
            const other = create({ text: "Other", x: 10, y: 10 })
            const button = create({ text: "Back up now", x: 200, y: 10 })
            const ring = findChild(button, "focusRing")
            if (data.keyboard) {
                other.forceActiveFocus()
                keyClick(Qt.Key_Tab)
                verify(button.activeFocus)
                verify(ring.visible, "after Tab")
            } else {
                mouseClick(button)
                verify(button.activeFocus)
                verify(!ring.visible, "after a click")
            }
            // The window keeps this from the reason of each focus move (see Main).
            ViewState.keyboardFocus = data.keyboard
            if (data.back === "handed") {
                other.forceActiveFocus()
                button.forceActiveFocus()
            } else {
                button.enabled = false
                verify(!button.activeFocus)
                button.enabled = true
            }
            verify(button.activeFocus, "the focus is back on the button")
            verify(!button.visualFocus, "not Qt's own keyboard focus")
            compare(ring.visible, data.ring)
        }

        // The ring stands apart from the face by a band of the window's dark at least three
        // pixels wide, so that it shows as well on a face filled with an accent near its own
        // colour (the choice of the game, in the neutral look) as on a dark one.
        function test_ringStandsApartFromTheFace_data() {
            const rows = []
            for (const theme of ["", "cindral", "nocturn"]) {
                for (const kind of ["primary", "secondary"])
                    rows.push({ tag: (theme || "neutral") + ", " + kind, theme: theme, kind: kind })
            }
            return rows
        }
        function test_ringStandsApartFromTheFace(data) {
            Theme.themeId = data.theme
            const ground = createTemporaryObject(groundComponent, scene)
            const button = create({ text: "Use Vantor: Cindral", kind: data.kind, x: 40, y: 40 })
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(button, "focusRing").visible)
            Harness.waitForFrame(button)
            const image = grabImage(scene)
            const y = button.y + button.height / 2
            const at = x => Colors.rgba(image.pixel(x, y))
            compare(at(button.x - 2), Colors.rgba(Theme.accent2), "the ring")
            for (const x of [button.x - 1, button.x, button.x + 1])
                compare(at(x), Colors.rgba(Theme.bg), "the band between the ring and the face, at " + (x - button.x))
            if (data.kind === "primary")
                compare(at(button.x + 4), Colors.rgba(Theme.accent), "the face")
            verify(ground)
        }

        function test_ringStaysFixedWhenScaled() {
            setScale(1.75)
            const button = create({ text: "Scaled" })
            const ring = findChild(button, "focusRing")
            compare(ring.border.width, 2)
            compare(ring.width, button.width + 6)
            compare(ring.radius, Theme.radiusM + 3)
        }

        function test_clicked() {
            const button = create({ text: "Go" })
            const spy = createTemporaryObject(spyComponent, scene, { target: button, signalName: "clicked" })
            mouseClick(button)
            compare(spy.count, 1)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(spy.count, 2)
            button.enabled = false
            mouseClick(button)
            compare(spy.count, 2)
        }

        // Enter presses the focused button as Space does, once per press, and only a focused,
        // enabled one; other keys pass on to the button's parents.
        function test_keysPressTheFocusedButton_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier, clicks: 1 },
                { tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, clicks: 1 },
                { tag: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier, clicks: 1 },
                { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier, clicks: 0 },
                { tag: "A", key: Qt.Key_A, modifiers: Qt.NoModifier, clicks: 0 }
            ]
        }
        function test_keysPressTheFocusedButton(data) {
            const button = create({ text: "Restore" })
            const spy = createTemporaryObject(spyComponent, scene, { target: button, signalName: "clicked" })
            keyClick(data.key, data.modifiers)
            compare(spy.count, 0, "without the focus")
            button.forceActiveFocus()
            keyClick(data.key, data.modifiers)
            compare(spy.count, data.clicks)
            button.enabled = false
            keyClick(data.key, data.modifiers)
            compare(spy.count, data.clicks, "disabled")
        }

        // What a press does, as the button's one value: its look, whether it keeps the focus it
        // had, and whether a click, Space or Return reaches its handler (a wait's handler says
        // what it waits for; a busy one's work already runs).
        function test_pressAction_data() {
            return [
                { tag: "acts", action: PressAction.Acts, enabled: true, busy: false, waits: false, acts: true,
                  opacity: 1, keepsFocus: true, shield: false, clicks: 3 },
                { tag: "busy", action: PressAction.Busy, enabled: true, busy: true, waits: false, acts: false,
                  opacity: 0.45, keepsFocus: true, shield: true, clicks: 0 },
                { tag: "waits", action: PressAction.Waits, enabled: true, busy: false, waits: true, acts: false,
                  opacity: 0.45, keepsFocus: true, shield: false, clicks: 3 },
                { tag: "off", action: PressAction.Off, enabled: false, busy: false, waits: false, acts: false,
                  opacity: 0.45, keepsFocus: false, shield: false, clicks: 0 },
            ]
        }
        function test_pressAction(data) {
            const button = create({ text: "Back up now" })
            const spy = createTemporaryObject(spyComponent, scene, { target: button, signalName: "clicked" })
            button.forceActiveFocus(Qt.TabFocusReason)
            button.pressAction = data.action
            compare(button.enabled, data.enabled)
            compare(button.busy, data.busy)
            compare(button.waits, data.waits)
            compare(button.acts, data.acts)
            compare(button.opacity, data.opacity)
            compare(findChild(button, "busyShield").visible, data.shield)
            compare(button.activeFocus, data.keepsFocus)
            mouseClick(button)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(spy.count, data.clicks)
            button.pressAction = PressAction.Acts
            verify(button.acts && button.opacity === 1)
        }

        function test_longLabelOverflowsEvenly() {
            const button = create({ text: "A label far wider than the face it sits on", width: 60 })
            const label = findChild(button, "label")
            const left = label.mapToItem(button, 0, 0).x
            verify(left < 0)
            compare(Math.round(button.width - (left + label.width)), Math.round(left))
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
