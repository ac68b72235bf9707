import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "colors.js" as Colors
import "pointer.js" as Pointer
import Launcher

Item {
    id: scene
    width: 900
    height: 700

    Component {
        id: rowComponent
        SettingRow {
            width: 800
        }
    }

    readonly property var windowModes: [
        { value: "windowed", label: "Windowed", enabled: true, reason: "" },
        { value: "borderless", label: "Borderless", enabled: true, reason: "" },
        { value: "exclusive", label: "Exclusive", enabled: true, reason: "" },
    ]

    TestCase {
        id: testCase
        name: "SettingRow"
        when: windowShown

        function init() {
            verify(Harness.reset())
            Theme.reduced = true
        }

        // The manager's value for an id, set as if it had been stored before the row existed.
        function given(id, value) {
            GameSettings.setValue(id, value)
            GameSettings.calls = []
        }

        function create(model) {
            const row = createTemporaryObject(rowComponent, scene, { model: model })
            verify(row)
            return row
        }

        function control(row) {
            return findChild(row, "control").item
        }

        function setValueCalls() {
            return GameSettings.callsTo("setValue").map(call => call.args)
        }

        function sliderOf(row) {
            return findChild(control(row), "slider")
        }

        // A change of one setting reaches only the rows whose answers changed: the others ask
        // again but pass nothing on, so neither their lines nor their controls are rebuilt.
        function test_otherRowsStayUntouched() {
            given("display.vsync", true)
            given("graphics.fov", 90)
            const changed = create({ id: "display.vsync", type: "switch" })
            const other = create({ id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1 })
            const spies = []
            for (const row of [changed, other]) {
                for (const signal of ["valueChanged", "inactiveChanged", "modifiedChanged", "pendingChanged", "issueChanged"]) {
                    const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", testCase)
                    spy.target = row
                    spy.signalName = signal
                    spies.push({ row: row, signal: signal, spy: spy })
                }
            }
            GameSettings.pending = { "display.vsync": true }
            GameSettings.setValue("display.vsync", false)
            compare(changed.value, false)
            verify(changed.pending)
            for (const entry of spies) {
                const expected = entry.row === changed && (entry.signal === "valueChanged" || entry.signal === "pendingChanged") ? 1 : 0
                compare(entry.spy.count, expected, (entry.row === changed ? "changed row " : "other row ") + entry.signal)
            }
        }

        // Showing, re-reading and re-modelling a row never writes a value.
        function test_noWritesWithoutTheUser() {
            given("display.mode", "borderless")
            given("graphics.fov", 90)
            given("display.vsync", true)
            const rows = [
                create({ id: "display.mode", type: "choice", choices: scene.windowModes }),
                create({ id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1 }),
                create({ id: "display.vsync", type: "switch" }),
                create({}),
            ]
            GameSettings.bumpRevision()
            given("graphics.fov", 75)
            GameSettings.calls = []
            GameSettings.bumpRevision()
            rows[1].model = { id: "graphics.gamma", type: "slider", min: 0, max: 10, step: 1 }
            rows[0].model = { id: "display.mode", type: "switch" }
            GameSettings.bumpRevision()
            compare(setValueCalls().length, 0)
        }

        function test_badges() {
            GameSettings.modified = { "experiments.CDPC_R9_PCACHE": true }
            GameSettings.pending = { "experiments.CDPC_R9_PCACHE": true }
            const model = { id: "experiments.CDPC_R9_PCACHE", label: "Pipeline cache", type: "switch",
                            available: true, unverified: true, unverifiedReason: "Not tried on this game.",
                            experiment: true, envName: "CDPC_R9_PCACHE" }
            const row = create(model)
            const heading = findChild(row, "heading")
            const expected = [
                { name: "unavailableBadge", shown: false },
                { name: "unverifiedBadge", shown: true, text: "Not verified", tone: Theme.warn, icon: "alert" },
                { name: "envBadge", shown: true, text: "CDPC_R9_PCACHE", tone: Theme.info, icon: "" },
                { name: "changedBadge", shown: true, text: "Changed", tone: Theme.accent2, icon: "" },
                { name: "pendingBadge", shown: true, text: "Not saved", tone: Theme.accent, icon: "" },
            ]
            compare(heading.children[0], findChild(row, "label"))
            for (let i = 0; i < expected.length; ++i) {
                const badge = heading.children[i + 1]
                compare(badge.objectName, expected[i].name)
                compare(badge.visible, expected[i].shown, expected[i].name)
                if (!expected[i].shown)
                    continue
                compare(badge.text, expected[i].text)
                compare(Colors.rgba(badge.tone), Colors.rgba(expected[i].tone), expected[i].name)
                compare(badge.icon, expected[i].icon)
            }
            waitForItemPolished(heading)
            let x = -1
            for (const badge of Array.from(heading.children).filter(b => b.visible)) {
                verify(badge.x > x, "left to right")
                x = badge.x
            }
        }

        function test_unavailableRow() {
            GameSettings.modified = { "rendering.fsr": true }
            GameSettings.pending = { "rendering.fsr": true }
            const row = create({ id: "rendering.fsr", label: "Upscaler", type: "choice", available: false, reason: "" })
            const badge = findChild(row, "unavailableBadge")
            verify(badge.visible)
            compare(badge.text, "Unavailable")
            compare(badge.icon, "lock")
            compare(Colors.rgba(badge.tone), Colors.rgba(Theme.textDim), "unavailable")
            verify(!findChild(row, "changedBadge").visible)
            verify(findChild(row, "pendingBadge").visible)
            verify(findChild(row, "pendingMarker").visible)
            const reason = findChild(row, "reason")
            verify(reason.visible, "shown even when empty")
            compare(Colors.rgba(reason.color), Colors.rgba(Theme.warn), "reason")
            compare(findChild(row, "textColumn").opacity, 0.62)
            verify(!control(row).enabled)
        }

        function test_availability_data() {
            return [
                { tag: "absent", model: { id: "a" }, available: true },
                { tag: "the string false", model: { id: "a", available: "false" }, available: true },
                { tag: "true", model: { id: "a", available: true }, available: true },
                { tag: "the boolean false", model: { id: "a", available: false }, available: false },
            ]
        }

        function test_availability(data) {
            compare(create(data.model).available, data.available)
        }

        function test_inactiveRow() {
            GameSettings.inactiveReasons = { "display.windowSize": "The window size applies when windowed." }
            const row = create({ id: "display.windowSize", type: "choice", label: "Window size" })
            const line = findChild(row, "inactiveReason")
            verify(line.visible)
            compare(line.text, "The window size applies when windowed.")
            compare(Colors.rgba(line.color), Colors.rgba(Theme.textFaint), "inactive")
            compare(findChild(row, "textColumn").opacity, 0.62)
            verify(control(row).enabled)
            GameSettings.inactiveReasons = {}
            GameSettings.bumpRevision()
            verify(!line.visible)
            compare(findChild(row, "textColumn").opacity, 1)
        }

        function test_lockedManagerDisablesWithoutDimming() {
            const row = create({ id: "display.vsync", type: "switch", label: "V-Sync" })
            verify(control(row).enabled)
            GameSettings.editable = false
            verify(!control(row).enabled)
            compare(control(row).opacity, 0.4)
            compare(findChild(row, "textColumn").opacity, 1)
        }

        function test_lines() {
            GameSettings.fileIssues = { "graphics.fov": "not a number in the file" }
            const row = create({ id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1,
                                 label: "Field of view", help: "Wider shows more.", unverified: true,
                                 unverifiedReason: "Untested.", warn: "May crash.", fileKey: "[Graphics] fov" })
            waitForItemPolished(findChild(row, "textColumn"))
            const lines = [
                { name: "help", text: "Wider shows more.", color: Theme.textDim, shown: true },
                { name: "reason", color: Theme.warn, shown: false },
                { name: "inactiveReason", color: Theme.textFaint, shown: false },
                { name: "unverifiedReason", text: "Untested.", color: Theme.warn, shown: true },
                { name: "warning", text: "May crash.", color: Theme.danger, shown: true },
                { name: "fileIssue", text: "In the file: not a number in the file (the default is used)", color: Theme.warn, shown: true },
                { name: "fileKey", text: "[Graphics] fov", color: Theme.textFaint, shown: true },
            ]
            // Each shown line starts a spacing below the end of the one before: none overlaps.
            const heading = findChild(row, "heading")
            let bottom = heading.y + heading.height
            for (const line of lines) {
                const item = findChild(row, line.name)
                compare(item.visible, line.shown, line.name)
                compare(Colors.rgba(item.color), Colors.rgba(line.color), line.name)
                compare(item.textFormat, Text.PlainText)
                if (!line.shown)
                    continue
                compare(item.text, line.text)
                fuzzyCompare(item.y, bottom + Theme.px(4), 0.5, line.name + " below the one before")
                bottom = item.y + item.height
            }
            const key = findChild(row, "fileKey")
            compare(key.font.family, Theme.mono)
            compare(key.font.pixelSize, Theme.px(11))
            fuzzyCompare(key.width, key.implicitWidth, 1)
            compare(findChild(row, "help").lineHeight, 1.15)
        }

        function test_emptyModel() {
            const row = create({})
            compare(row.sid, "")
            compare(findChild(row, "label").text, "")
            for (const name of ["unavailableBadge", "unverifiedBadge", "envBadge", "changedBadge", "pendingBadge",
                                "help", "reason", "inactiveReason", "unverifiedReason", "warning", "fileIssue"])
                verify(!findChild(row, name).visible, name)
            verify(findChild(row, "fileKey").visible)
            const choice = control(row)
            compare(choice.choices.length, 0)
            compare(choice.displayText, "")
            verify(choice.enabled)
        }

        function test_controlByType_data() {
            return [
                { tag: "switch", type: "switch", control: "LSwitch" },
                { tag: "slider", type: "slider", control: "slider" },
                { tag: "choice", type: "choice", control: "LChoice" },
                { tag: "monitor", type: "monitor", control: "LChoice" },
                { tag: "missing", type: undefined, control: "LChoice" },
            ]
        }

        function test_controlByType(data) {
            const row = create({ id: "x", type: data.type, min: 0, max: 10, step: 1 })
            const item = control(row)
            if (data.control === "slider")
                verify(sliderOf(row))
            else
                verify(String(item).startsWith(data.control), String(item))
        }

        // An edit by the keys names the control it was made with, the one the focus goes back to
        // when the save bar goes: the control that took the keys, whatever the row's type.
        function test_editNamesItsControl_data() {
            return [
                { tag: "switch", model: { id: "display.vsync", type: "switch" }, key: Qt.Key_Space },
                { tag: "slider", model: { id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1 }, key: Qt.Key_Right },
                { tag: "choice", model: { id: "display.windowMode", type: "choice", choices: scene.windowModes }, key: Qt.Key_Down },
            ]
        }

        function test_editNamesItsControl(data) {
            const row = create(data.model)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"edited\" }", testCase)
            spy.target = row
            const focusStop = sliderOf(row) ?? control(row)
            focusStop.forceActiveFocus(Qt.TabFocusReason)
            verify(focusStop.activeFocus)
            keyClick(data.key)
            compare(setValueCalls().length, 1)
            compare(spy.count, 1)
            verify(spy.signalArguments[0][0] === focusStop, "edited with " + spy.signalArguments[0][0])
        }

        function test_typeChangeReplacesTheControl() {
            const row = create({ id: "x", type: "switch" })
            const before = control(row)
            row.model = { id: "x", type: "slider", min: 0, max: 10, step: 1 }
            verify(control(row) !== before)
            verify(sliderOf(row))
        }

        function test_switch_data() {
            return [
                { tag: "true", value: true, checked: true },
                { tag: "false", value: false, checked: false },
                { tag: "the string true", value: "true", checked: false },
                { tag: "the number 1", value: 1, checked: false },
                { tag: "undefined", value: undefined, checked: false },
            ]
        }

        function test_switch(data) {
            given("display.vsync", data.value)
            compare(control(create({ id: "display.vsync", type: "switch" })).checked, data.checked)
        }

        function test_switchWritesTheUsersToggle() {
            given("display.vsync", false)
            const row = create({ id: "display.vsync", type: "switch" })
            mouseClick(control(row))
            compare(setValueCalls(), [["display.vsync", true]])
            verify(control(row).checked)
        }

        function test_switchSnapsBackWhenRefused() {
            given("display.vsync", false)
            GameSettings.keep = () => undefined
            const row = create({ id: "display.vsync", type: "switch" })
            mouseClick(control(row))
            compare(setValueCalls().length, 1)
            verify(!control(row).checked)
            GameSettings.keep = null
            given("display.vsync", true)
            verify(control(row).checked, "still bound to the manager's value")
        }

        function test_valueText_data() {
            return [
                { tag: "with unit", value: 2048, unit: "MiB", text: "2048 MiB" },
                { tag: "without unit", value: 90, unit: "", text: "90" },
                { tag: "unit absent", value: 90, text: "90" },
                { tag: "half goes up", value: 2.5, unit: "", text: "3" },
                { tag: "negative half goes up", value: -2.5, unit: "", text: "-2" },
                { tag: "not a number shows the minimum", value: "abc", unit: "%", text: "-10 %" },
                { tag: "undefined shows the minimum", value: undefined, unit: "", text: "-10" },
            ]
        }

        function test_valueText(data) {
            given("s", data.value)
            const model = { id: "s", type: "slider", min: -10, max: 5000, step: 1 }
            if (data.unit !== undefined)
                model.unit = data.unit
            const row = create(model)
            compare(findChild(control(row), "valueText").text, data.text)
        }

        // A partial row map never breaks the slider.
        function test_sliderDefaults_data() {
            return [
                { tag: "complete", model: { min: 10, max: 100, step: 5 }, from: 10, to: 100, step: 5 },
                { tag: "no keys", model: {}, from: 0, to: 0, step: 1 },
                { tag: "no max", model: { min: 10, step: 2 }, from: 10, to: 10, step: 2 },
                { tag: "max below min", model: { min: 10, max: 5, step: 1 }, from: 10, to: 10, step: 1 },
                { tag: "texts", model: { min: "a", max: "20", step: "x" }, from: 0, to: 20, step: 1 },
                { tag: "zero step", model: { min: 0, max: 8, step: 0 }, from: 0, to: 8, step: 1 },
            ]
        }

        function test_sliderDefaults(data) {
            given("s", 50)
            const model = Object.assign({ id: "s", type: "slider" }, data.model)
            const slider = sliderOf(create(model))
            compare(slider.from, data.from)
            compare(slider.to, data.to)
            compare(slider.stepSize, data.step)
            verify(isFinite(slider.position))
            verify(isFinite(slider.handle.x))
        }

        function test_sliderWritesEachStep() {
            given("graphics.fov", 90)
            const row = create({ id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1, unit: "°" })
            const slider = sliderOf(row)
            compare(slider.snapMode, Slider.SnapAlways)
            compare(slider.value, 90)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(setValueCalls(), [["graphics.fov", 91], ["graphics.fov", 92]])
            compare(findChild(control(row), "valueText").text, "92 °")
        }

        function test_sliderSnapsBackToTheManagersValue() {
            given("graphics.fov", 90)
            GameSettings.keep = (id, value) => Math.round(value / 10) * 10
            const row = create({ id: "graphics.fov", type: "slider", min: 60, max: 120, step: 1 })
            const slider = sliderOf(row)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(setValueCalls(), [["graphics.fov", 91]])
            compare(slider.value, 90)
            compare(findChild(control(row), "valueText").text, "90")
        }

        function test_sliderRangeAndValueTogether() {
            given("a", 500)
            given("b", 5)
            const row = create({ id: "a", type: "slider", min: 0, max: 1000, step: 1 })
            row.model = { id: "b", type: "slider", min: 0, max: 10, step: 1 }
            compare(sliderOf(row).value, 5)
            row.model = { id: "a", type: "slider", min: 0, max: 1000, step: 1 }
            compare(sliderOf(row).value, 500)
        }

        function test_choiceCurrent_data() {
            return [
                { tag: "text", value: "borderless", current: "borderless" },
                { tag: "number", value: 60, current: "60" },
                { tag: "bool", value: false, current: "false" },
                { tag: "empty text", value: "", current: "" },
                { tag: "undefined", value: undefined, current: "" },
                { tag: "null", value: null, current: "" },
            ]
        }

        function test_choiceCurrent(data) {
            given("c", data.value)
            compare(control(create({ id: "c", type: "choice", choices: [{ value: "", label: "Primary" }] })).current,
                    data.current)
        }

        function test_choicePickWritesAndSnapsBack() {
            given("display.windowMode", "windowed")
            GameSettings.keep = (id, value) => value === "exclusive" ? undefined : value
            const row = create({ id: "display.windowMode", type: "choice", choices: scene.windowModes })
            const choice = control(row)
            choice.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(setValueCalls(), [["display.windowMode", "borderless"]])
            compare(choice.displayText, "Borderless")
            keyClick(Qt.Key_Down)
            compare(setValueCalls().length, 2)
            compare(setValueCalls()[1], ["display.windowMode", "exclusive"])
            compare(choice.displayText, "Borderless")
            compare(choice.currentIndex, 1)
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85 },
                { tag: "k 1", k: 1 },
                { tag: "k 1.75", k: 1.75 },
            ]
        }

        function test_size(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            const px = v => Math.floor(v * data.k + 0.5)
            const choiceRow = create({ id: "c", type: "choice", label: "Window mode" })
            const choice = control(choiceRow)
            compare(choice.implicitWidth, Math.min(px(320), Math.max(px(200), 0.34 * 800)))
            compare(choice.mapToItem(choiceRow, choice.width, 0).x, 800 - px(14))
            const label = findChild(choiceRow, "label")
            compare(label.mapToItem(choiceRow, 0, 0).x, px(14))
            compare(label.font.pixelSize, px(14))
            waitForItemPolished(findChild(choiceRow, "textColumn"))
            const content = Math.max(findChild(choiceRow, "textColumn").implicitHeight, choice.implicitHeight)
            compare(choiceRow.implicitHeight, Math.ceil(content) + px(24))

            const sliderRow = create({ id: "s", type: "slider", min: 0, max: 10, step: 1 })
            compare(sliderOf(sliderRow).implicitWidth, Math.min(px(240), Math.max(px(150), 800 / 4)))
            compare(findChild(control(sliderRow), "valueText").width, px(76))

            GameSettings.pending = { s: true }
            GameSettings.bumpRevision()
            const marker = findChild(sliderRow, "pendingMarker")
            verify(marker.visible)
            compare(marker.width, px(3))
            compare(marker.height, sliderRow.height - px(20))
            compare(marker.radius, 2)
            compare(marker.mapToItem(sliderRow, 0, 0).x, 0)
        }

        // The settings page builds the rows in view with the page and tells which those are from
        // the heights the rows have once built: a row's lines wrap at their final width at once,
        // and its height does not change when its layout runs.
        function test_heightKnownWhenBuilt_data() {
            const help = "The display the game window opens on. Full screen covers that display; "
                       + "the refresh rate is the display's desktop rate, which the game does not change."
            return [
                { tag: "choice", model: { id: "c", type: "choice", label: "Display", help: help, choices: scene.windowModes } },
                { tag: "slider", model: { id: "s", type: "slider", label: "HUD", help: help, min: 0, max: 10, step: 1, unit: "%" } },
                { tag: "switch", model: { id: "w", type: "switch", label: "FPS counter", help: help, warn: help } },
            ]
        }

        function test_heightKnownWhenBuilt(data) {
            const row = create(data.model)
            const built = { height: row.implicitHeight, lines: findChild(row, "help").lineCount }
            const textColumn = findChild(row, "textColumn")
            waitForItemPolished(findChild(row, "control").parent)
            verify(Harness.waitForFrame(row))
            verify(built.lines > 1, "the help wraps when the row is built")
            compare(built.lines, findChild(row, "help").lineCount)
            compare(built.height, row.implicitHeight)
            compare(textColumn.width, 800 - 2 * Theme.px(14) - Theme.px(20) - control(row).width)
        }

        function test_hoverBackground() {
            const row = create({ id: "c", type: "switch", label: "V-Sync" })
            const background = row.children[0]
            const shows = colour => () => Colors.rgba(background.color) === Colors.rgba(colour)
            Pointer.settleAt(testCase, scene, scene.width - 2, scene.height - 2, shows("transparent"), "rest")
            Pointer.settleAt(testCase, row, 20, row.height / 2, shows(Theme.surfaceHover), "hovered")
            Pointer.settleAt(testCase, control(row), 2, 2, shows(Theme.surfaceHover), "over the control")
        }

        function test_texts_data() {
            return [
                { tag: "en", language: "en", texts: ["Unavailable", "Not verified", "Changed", "Not saved", "In the file: x (the default is used)"] },
                { tag: "ru", language: "ru", texts: ["Недоступно", "Не проверено", "Изменено", "Не сохранено", "В файле: x (используется значение по умолчанию)"] },
            ]
        }

        function test_texts(data) {
            verify(Harness.setLanguage(data.language))
            GameSettings.fileIssues = { t: "x" }
            const row = create({ id: "t", available: false, unverified: true })
            const shown = ["unavailableBadge", "unverifiedBadge", "changedBadge", "pendingBadge", "fileIssue"]
                .map(name => findChild(row, name).text)
            compare(shown, data.texts)
        }
    }
}
