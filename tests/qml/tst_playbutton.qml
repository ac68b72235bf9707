import QtQuick
import QtTest
import Launcher

Item {
    id: scene
    width: 900
    height: 300

    Component {
        id: buttonComponent
        PlayButton {
            x: 100
            y: 100
        }
    }

    TestCase {
        name: "PlayButton"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
        }

        function cleanup() {
            Theme.reduced = false
            Theme.windowWidth = 1280
            Theme.windowHeight = 760
        }

        function colorsEqual(actual, expected) {
            const a = Qt.color(actual), e = Qt.color(expected)
            return Math.abs(a.r - e.r) < 0.003 && Math.abs(a.g - e.g) < 0.003 && Math.abs(a.b - e.b) < 0.003
                && Math.abs(a.a - e.a) < 0.003
        }

        function verifyColor(actual, expected, what) {
            verify(colorsEqual(actual, expected), what + ": " + actual + " is not " + expected)
        }

        function glowColor(alpha) {
            return Qt.rgba(Theme.glow.r, Theme.glow.g, Theme.glow.b, alpha)
        }

        function create(properties) {
            const button = createTemporaryObject(buttonComponent, scene, properties)
            verify(button)
            return button
        }

        function shownIcon(button) {
            const shown = ["playIcon", "playSpinner", "playRunningMark"].filter(name => findChild(button, name).visible)
            return shown.length === 1 ? shown[0] : shown.join("+") || "nothing"
        }

        // Label, icon, enabled state, face and glow through a launch and without a game.
        function test_launchStates_data() {
            return [
                { tag: "idle", game: true, st: "idle", label: "Play", icon: "playIcon", enabled: true },
                { tag: "preparing", game: true, st: "preparing", label: "Preparing…", icon: "playSpinner", enabled: false },
                { tag: "starting", game: true, st: "starting", label: "Starting…", icon: "playSpinner", enabled: false },
                { tag: "running", game: true, st: "running", label: "Game is running", icon: "playRunningMark", enabled: false },
                { tag: "error", game: true, st: "error", label: "Play", icon: "playIcon", enabled: true },
                { tag: "no game", game: false, st: "idle", label: "Play", icon: "playIcon", enabled: false },
                { tag: "no game, error", game: false, st: "error", label: "Play", icon: "playIcon", enabled: false },
                { tag: "saves being restored", game: true, st: "idle", saves: true, label: "Play", icon: "playIcon", enabled: false },
            ]
        }

        function test_launchStates(data) {
            if (data.game)
                App.useGame("cindral")
            Game.setState(data.st)
            // What the application says of a game chosen, idle, failed, launching or running, or
            // of saves being changed.
            App.playAction = data.enabled ? PressAction.Acts : PressAction.Off
            // The glow is checked here with immediate colour changes.
            const button = create({ glow: true })
            compare(button.st, data.st)
            compare(button.text, data.label)
            compare(button.Accessible.name, data.label)
            compare(shownIcon(button), data.icon)
            compare(button.enabled, data.enabled)

            const label = findChild(button, "playLabel")
            compare(label.font.capitalization, Font.AllUppercase)
            verifyColor(label.color, data.enabled ? Theme.textOnAccent : Theme.textDim, "label")
            const stops = findChild(button, "playFace").gradient.stops
            verifyColor(stops[0].color, data.enabled ? Theme.accent : Qt.rgba(1, 1, 1, 0.12), "left stop")
            verifyColor(stops[1].color, data.enabled ? Theme.accent2 : Qt.rgba(1, 1, 1, 0.08), "right stop")
            verifyColor(findChild(button, "playGlow").color, glowColor(data.enabled ? 0.5 : 0.15), "glow")

            mouseMove(button, button.width / 2, button.height / 2)
            // A disabled button takes no hover.
            if (data.enabled)
                tryCompare(button, "hovered", true, Harness.timeout)
            verifyColor(findChild(button, "playGlow").color, glowColor(data.enabled ? 0.75 : 0.15), "hovered glow")
            compare(findChild(button, "playHoverWash").opacity, data.enabled ? 0.08 : 0)

            mouseClick(button)
            compare(App.callsTo("play").length, data.enabled ? 1 : 0)
        }

        // The look follows the launch state live, as a launch walks through it. The launch that
        // its press started leaves it busy, with the look of a disabled one, and able to keep the
        // focus; presses do nothing until the game has ended.
        function test_followsTheLaunch() {
            App.useGame("nocturn")
            const button = create({ glow: true })
            mouseClick(button)
            compare(App.callsTo("play").length, 1)
            App.playAction = PressAction.Busy
            Game.setState("preparing", "Checking the game's files")
            compare(button.text, "Preparing…")
            verify(button.enabled && button.busy && !button.acts)
            verify(button.activeFocus)
            verify(findChild(button, "playSpinner").visible)
            verifyColor(findChild(button, "playLabel").color, Theme.textDim, "busy label")
            verifyColor(findChild(button, "playFace").gradient.stops[0].color, Qt.rgba(1, 1, 1, 0.12), "busy face")
            mouseMove(button, button.width / 2, button.height / 2)
            verifyColor(findChild(button, "playGlow").color, glowColor(0.15), "busy glow, hovered")
            compare(findChild(button, "playHoverWash").opacity, 0)
            mouseClick(button)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(App.callsTo("play").length, 1, "pressed while busy: nothing")
            Game.setState("starting")
            compare(button.text, "Starting…")
            Game.setState("running")
            compare(shownIcon(button), "playRunningMark")
            verifyColor(findChild(button, "playRunningMark").color, Theme.ok, "running mark")
            Game.setState("idle")
            App.playAction = PressAction.Acts
            compare(button.text, "Play")
            verify(button.acts && !button.busy)
            keyClick(Qt.Key_Space)
            compare(App.callsTo("play").length, 2)
            App.dropGame()
            verify(!button.enabled)
        }

        // Busy (enabled, taking the focus, ignoring presses) exactly while the application says
        // so, which it does for the launch or the game that is Play's own; what Play was pressed
        // for does not count: a press the application refused starts nothing, and a game found
        // running after it disables Play as any game found running does.
        function test_busyOnlyForItsOwnLaunch_data() {
            return [
                { tag: "its own launch preparing", press: true, action: PressAction.Busy, st: "preparing", busy: true, enabled: true },
                { tag: "its own game running", press: true, action: PressAction.Busy, st: "running", busy: true, enabled: true },
                { tag: "a refused press, then a game found running", press: true, action: PressAction.Off, st: "running", busy: false, enabled: false },
                { tag: "a game found running", press: false, action: PressAction.Off, st: "running", busy: false, enabled: false },
                { tag: "a refused press, idle", press: true, action: PressAction.Acts, st: "idle", busy: false, enabled: true },
            ]
        }

        function test_busyOnlyForItsOwnLaunch(data) {
            App.useGame("cindral")
            const button = create()
            if (data.press)
                keyClickOn(button)
            App.playAction = data.action
            Game.setState(data.st)
            compare(button.busy, data.busy)
            compare(button.enabled, data.enabled)
            compare(button.activeFocus, data.press && data.enabled, "the focus stays only on a button that takes it")
            // Once the game has ended, the application holds no launch of Play's.
            Game.setState("idle")
            App.playAction = PressAction.Acts
            verify(!button.busy && button.acts)
        }

        // While the saves wait (another launcher holds them, a repair) Play cannot act, and looks
        // so, but keeps the focus it had: a key pressed then asks the application, which answers
        // with the wait, rather than landing on the control beside it.
        function test_keepsTheFocusWhileTheSavesWait() {
            App.useGame("cindral")
            const button = create()
            button.forceActiveFocus(Qt.TabFocusReason)
            App.playAction = PressAction.Waits
            verify(button.enabled && !button.acts && !button.busy)
            verify(button.activeFocus)
            verifyColor(findChild(button, "playLabel").color, Theme.textDim, "waiting label")
            keyClick(Qt.Key_Return)
            compare(App.callsTo("play").length, 1)
            App.playAction = PressAction.Acts
            verify(button.acts && button.activeFocus)
        }

        function keyClickOn(button) {
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(App.callsTo("play").length, 1)
        }

        function test_russianLabels_data() {
            return [
                { tag: "idle", st: "idle", label: "Играть" },
                { tag: "preparing", st: "preparing", label: "Подготовка…" },
                { tag: "starting", st: "starting", label: "Запуск…" },
                { tag: "running", st: "running", label: "Игра запущена" },
            ]
        }

        function test_russianLabels(data) {
            verify(Harness.setLanguage("ru"))
            App.useGame("cindral")
            Game.setState(data.st)
            const button = create()
            compare(button.text, data.label)
            // Wide labels make the button wider than its minimum.
            const label = findChild(button, "playLabel")
            compare(button.implicitWidth, Math.max(Theme.px(250), label.implicitWidth + Theme.px(110)))
        }

        // The label is 0.4 of the height, to the nearest pixel; the button is at least 250 wide.
        function test_sizes_data() {
            return [
                { tag: "default k 1", k: 1, height: undefined, px: 64, font: 26 },
                { tag: "cinematic k 1", k: 1, height: 66, px: 66, font: 26 },
                { tag: "desktop k 1", k: 1, height: 56, px: 56, font: 22 },
                { tag: "neon k 1", k: 1, height: 62, px: 62, font: 25 },
                { tag: "cinematic k 1.5", k: 1.5, height: 66, px: 99, font: 40 },
                { tag: "desktop k 1.5", k: 1.5, height: 56, px: 84, font: 34 },
                { tag: "neon k 1.5", k: 1.5, height: 62, px: 93, font: 37 },
            ]
        }

        function test_sizes(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            App.useGame("cindral")
            const button = data.height === undefined ? create() : create({ heightPx: Theme.px(data.height) })
            compare(button.heightPx, data.px)
            compare(button.height, data.px)
            compare(findChild(button, "playLabel").font.pixelSize, data.font)
            compare(findChild(button, "playIconSlot").width, Theme.px(26))
            compare(button.width, Math.max(Theme.px(250), findChild(button, "playLabel").implicitWidth + Theme.px(110)))
        }

        // Pressing shrinks the face about its centre; the glow keeps its size. Dragging out
        // and releasing there does not play.
        function test_pressAndDragOut() {
            App.useGame("cindral")
            const button = create({ glow: true })
            const face = findChild(button, "playFace")
            const glow = findChild(button, "playGlow")
            mousePress(button, button.width / 2, button.height / 2)
            compare(face.scale, 0.985)
            compare(glow.scale, 1)
            compare(glow.width, button.width)
            mouseMove(button, button.width + 50, button.height + 50)
            compare(face.scale, 1)
            mouseRelease(button, button.width + 50, button.height + 50)
            compare(App.callsTo("play").length, 0)
        }

        // Keyboard focus draws a white border on the face and the activation key plays; focus
        // from a click draws none.
        function test_focus() {
            App.useGame("cindral")
            const button = create()
            const face = findChild(button, "playFace")
            mouseClick(button)
            verify(button.activeFocus)
            compare(face.border.width, 0)
            button.focus = false
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.visualFocus)
            compare(face.border.width, 2)
            verifyColor(face.border.color, "#ffffff", "focus border")
            keyClick(Qt.Key_Space)
            compare(App.callsTo("play").length, 2)
            keyClick(Qt.Key_Return)
            compare(App.callsTo("play").length, 3)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(App.callsTo("play").length, 4)
        }

        // Without effects there is no glow, whatever the state.
        function test_noGlowWithoutEffects() {
            App.useGame("cindral")
            Theme.reduced = true
            const reduced = create()
            verify(!reduced.glow)
            verify(!findChild(reduced, "playGlow").visible)
            Theme.reduced = false
            compare(reduced.glow, Theme.effects)
            compare(findChild(reduced, "playGlow").visible, Theme.effects)
        }
    }
}
