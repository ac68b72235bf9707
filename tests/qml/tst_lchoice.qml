import QtQuick
import QtTest
import Launcher

Item {
    id: scene
    width: 800
    height: 700

    Component {
        id: choiceComponent
        LChoice {
            x: 20
            y: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "LChoice"
        when: windowShown

        readonly property var modes: [
            { value: "windowed", label: "Windowed", enabled: true, reason: "" },
            { value: "borderless", label: "Borderless", enabled: true, reason: "" },
            { value: "exclusive", label: "Exclusive full screen", enabled: false, reason: "The runtime has no exclusive mode." },
            { value: "hdr", label: "HDR", enabled: false },
            { value: "plain", label: "Plain" },
        ]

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
            const choice = createTemporaryObject(choiceComponent, scene, properties)
            verify(choice)
            return choice
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, scene, { target: target, signalName: signalName })
        }

        function openList(choice) {
            mouseClick(choice)
            tryCompare(choice.popup, "opened", true, Harness.timeout)
            return choice.popup.contentItem
        }

        function rowAt(list, index) {
            tryVerify(() => list.itemAtIndex(index) !== null, Harness.timeout, "row " + index)
            return list.itemAtIndex(index)
        }

        function test_size_data() {
            return [
                { tag: "k 0.85", k: 0.85, width: 238, height: 31, listWidth: 221 },
                { tag: "k 1", k: 1, width: 280, height: 36, listWidth: 260 },
                { tag: "k 1.75", k: 1.75, width: 490, height: 63, listWidth: 455 },
            ]
        }

        function test_size(data) {
            setScale(data.k)
            const choice = create({ choices: modes, current: "windowed" })
            compare(choice.implicitWidth, data.width)
            compare(choice.implicitHeight, data.height)
            choice.width = 100
            openList(choice)
            compare(choice.popup.width, data.listWidth)
        }

        // A value longer than the box, as a settings row gives it at the smallest window, shows
        // whole: wrapped in the closed box, which grows to hold its lines, and whole in its list.
        function test_longValueShowsWhole_data() {
            return [
                { tag: "en, k 0.85", k: 0.85, width: 190, label: "Automatic (the window / the display decides)" },
                { tag: "en, k 1", k: 1, width: 200, label: "Automatic (as the resolution of the display allows)" },
                { tag: "ru, k 0.85", k: 0.85, width: 190, label: "Автоматически (по разрешению окна или дисплея, как решит система)" },
            ]
        }
        function test_longValueShowsWhole(data) {
            setScale(data.k)
            const choices = [{ value: "auto", label: data.label }, { value: "windowed", label: "Windowed" }]
            const choice = create({ choices: choices, current: "auto", width: data.width })
            const shown = choice.contentItem
            compare(shown.text, data.label)
            tryVerify(() => shown.lineCount >= 2, Harness.timeout, "wraps: " + shown.lineCount)
            verify(!shown.truncated)
            verify(shown.contentWidth <= shown.width - shown.leftPadding - shown.rightPadding + 0.5)
            tryVerify(() => choice.height >= shown.contentHeight, Harness.timeout, "the box holds every line")
            const list = openList(choice)
            const label = findChild(rowAt(list, 0), "label")
            compare(label.text, data.label)
            verify(!label.truncated)
            verify(label.contentWidth <= label.width + 0.5)
            verify(rowAt(list, 0).height >= label.contentHeight)
            // A short value keeps the box at its usual height.
            choice.current = "windowed"
            tryCompare(choice, "implicitHeight", Theme.px(36), Harness.timeout)
        }

        function test_currentAndDisplayText_data() {
            return [
                { tag: "matching", choices: modes, current: "borderless", index: 1, text: "Borderless" },
                { tag: "no match shows the raw value", choices: modes, current: "fullscreen", index: -1, text: "fullscreen" },
                { tag: "empty value matches the empty choice", choices: [{ value: "", label: "Primary display" }, { value: "DP-1", label: "DP-1" }], current: "", index: 0, text: "Primary display" },
                { tag: "the number 60 is not the text 60", choices: [{ value: 60, label: "60 Hz" }], current: "60", index: -1, text: "60" },
                { tag: "empty list", choices: [], current: "anything", index: -1, text: "anything" },
                { tag: "empty list and value", choices: [], current: "", index: -1, text: "" },
                { tag: "earliest duplicate wins", choices: [{ value: "a", label: "First" }, { value: "a", label: "Second" }], current: "a", index: 0, text: "First" },
            ]
        }

        function test_currentAndDisplayText(data) {
            const choice = create({ choices: data.choices, current: data.current })
            compare(choice.currentIndex, data.index)
            compare(choice.displayText, data.text)
            compare(choice.contentItem.text, data.text)
        }

        function test_checkMarkOnlyOnStrictMatch() {
            const numeric = create({ choices: [{ value: 60, label: "60 Hz" }, { value: "60", label: "Sixty" }], current: "60" })
            const list = openList(numeric)
            compare(findChild(rowAt(list, 0), "check").opacity, 0)
            compare(findChild(rowAt(list, 1), "check").opacity, 1)
        }

        function test_currentFollowsOwner() {
            const choice = create({ choices: modes, current: "windowed" })
            choice.current = "borderless"
            compare(choice.displayText, "Borderless")
            choice.choices = [{ value: "borderless", label: "Без рамки" }]
            compare(choice.currentIndex, 0)
            compare(choice.displayText, "Без рамки")
        }

        // The value in force shows through a rebuilt list of as many rows (another language, a
        // file read again), whichever of the value and the list comes first, and after the value
        // changed before: that change is what let the new list's first row win.
        function test_choiceInForceThroughARebuiltList_data() {
            const relabelled = modes.map(mode => Object.assign({}, mode, { label: mode.label + " (ru)" }))
            return [
                { tag: "another language after a value read", earlier: "plain", value: "plain", valueFirst: false,
                  list: relabelled, index: 4, text: "Plain (ru)" },
                { tag: "a value read, then the list rebuilt", earlier: "windowed", value: "plain", valueFirst: true,
                  list: relabelled, index: 4, text: "Plain (ru)" },
                { tag: "the list rebuilt, then a value read", earlier: "windowed", value: "plain", valueFirst: false,
                  list: relabelled, index: 4, text: "Plain (ru)" },
                { tag: "the same list anew", earlier: "windowed", value: "borderless", valueFirst: true,
                  list: JSON.parse(JSON.stringify(modes)), index: 1, text: "Borderless" },
                { tag: "a shorter list", earlier: "windowed", value: "borderless", valueFirst: true,
                  list: relabelled.slice(0, 2), index: 1, text: "Borderless (ru)" },
                { tag: "a value no choice has", earlier: "windowed", value: "fullscreen", valueFirst: true,
                  list: relabelled, index: -1, text: "fullscreen" },
            ]
        }

        function test_choiceInForceThroughARebuiltList(data) {
            const choice = create({ choices: modes, current: "borderless" })
            choice.current = data.earlier
            const steps = [() => choice.current = data.value, () => choice.choices = data.list]
            if (!data.valueFirst)
                steps.reverse()
            steps.forEach(step => step())
            compare(choice.currentIndex, data.index)
            compare(choice.displayText, data.text)
            compare(choice.contentItem.text, data.text)
        }

        function test_pickedOnlyForEnabledRows_data() {
            return [
                { tag: "enabled", index: 1, picked: ["borderless"] },
                { tag: "enabled without the key", index: 4, picked: ["plain"] },
                { tag: "disabled with a reason", index: 2, picked: [] },
                { tag: "disabled without a reason", index: 3, picked: [] },
            ]
        }

        function test_pickedOnlyForEnabledRows(data) {
            const choice = create({ choices: modes, current: "windowed" })
            const picked = spy(choice, "picked")
            const list = openList(choice)
            mouseClick(rowAt(list, data.index))
            compare(picked.count, data.picked.length)
            if (data.picked.length)
                compare(picked.signalArguments[0][0], data.picked[0])
        }

        function test_keyboardOntoDisabledRowPicksNothing() {
            const choice = create({ choices: modes, current: "borderless" })
            const picked = spy(choice, "picked")
            choice.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(picked.count, 0)
            compare(choice.displayText, "Borderless")
            keyClick(Qt.Key_Up)
            compare(picked.count, 1)
            compare(picked.signalArguments[0][0], "windowed")
        }

        // The owner keeps the value in force when it refuses a pick: the box shows it again.
        function test_refusedPickSnapsBack() {
            const choice = create({ choices: modes, current: "windowed" })
            const list = openList(choice)
            mouseClick(rowAt(list, 1))
            compare(choice.currentIndex, 0)
            compare(choice.displayText, "Windowed")
            choice.current = "borderless"
            compare(choice.displayText, "Borderless")
        }

        function test_takenPickShows() {
            const choice = create({ choices: modes, current: "windowed" })
            choice.picked.connect(value => choice.current = value)
            const list = openList(choice)
            mouseClick(rowAt(list, 4))
            compare(choice.currentIndex, 4)
            compare(choice.displayText, "Plain")
        }

        function test_disabledRowLook() {
            const choice = create({ choices: modes, current: "windowed" })
            const list = openList(choice)
            const withReason = rowAt(list, 2)
            verify(!withReason.enabled)
            const reason = findChild(withReason, "reason")
            verify(reason.visible)
            compare(reason.text, "The runtime has no exclusive mode.")
            verify(!findChild(rowAt(list, 3), "reason").visible)
            verify(rowAt(list, 3).implicitHeight < withReason.implicitHeight)
            verify(!findChild(rowAt(list, 0), "reason").visible)
            verify(rowAt(list, 4).enabled)
        }

        function test_popupPlace() {
            const choice = create({ choices: modes, current: "windowed", width: 150 })
            openList(choice)
            compare(choice.popup.x, 0)
            compare(choice.popup.y, choice.height + Theme.px(4))
            compare(choice.popup.width, Theme.px(260))
            compare(choice.popup.padding, Theme.px(6))
            const list = choice.popup.contentItem
            compare(choice.popup.implicitHeight, list.contentHeight + Theme.px(12))
            choice.width = 400
            compare(choice.popup.width, 400)
        }

        function test_popupLimits_data() {
            return [
                { tag: "empty", count: 0 },
                { tag: "long", count: 30 },
            ]
        }

        function test_popupLimits(data) {
            const many = []
            for (let i = 0; i < data.count; ++i)
                many.push({ value: "v" + i, label: "Choice " + i })
            const choice = create({ choices: many })
            const list = openList(choice)
            if (data.count === 0) {
                compare(choice.popup.height, Theme.px(12))
            } else {
                compare(choice.popup.height, Theme.px(380))
                verify(list.contentHeight > Theme.px(380))
                compare(list.boundsBehavior, Flickable.StopAtBounds)
            }
        }

        // The list is built only once the box may open, and holds rows only while open.
        function test_rowsOnlyWhileOpen() {
            const choice = create({ choices: modes, current: "windowed" })
            compare(choice.popup, null)
            mouseMove(choice)
            verify(choice.popup)
            const list = choice.popup.contentItem
            compare(list.count, 0)
            openList(choice)
            compare(list.count, modes.length)
            choice.popup.close()
            tryCompare(choice.popup, "visible", false, Harness.timeout)
            compare(list.count, 0)
        }

        // Every way of opening the box finds its list built, whatever came before the opening
        // press or key.
        function test_opensByEveryWay_data() {
            return [
                { tag: "click", open: choice => mouseClick(choice) },
                {
                    tag: "touch",
                    open: choice => {
                        const touch = touchEvent(choice)
                        touch.press(0, choice, 20, 10).commit()
                        touch.release(0, choice, 20, 10).commit()
                    }
                },
                {
                    tag: "space",
                    open: choice => {
                        choice.forceActiveFocus()
                        keyClick(Qt.Key_Space)
                    }
                },
            ]
        }

        function test_opensByEveryWay(data) {
            const choice = create({ choices: modes, current: "windowed" })
            data.open(choice)
            verify(choice.popup)
            tryCompare(choice.popup, "opened", true, Harness.timeout)
            compare(choice.popup.contentItem.count, modes.length)
        }

        function test_disabledControl() {
            const choice = create({ choices: modes, current: "windowed", enabled: false })
            compare(choice.opacity, 0.45)
            mouseClick(choice)
            verify(Harness.waitForFrame(choice)) // a list that opened would be shown in this frame
            verify(!choice.popup || !choice.popup.visible)
        }

        function test_openLook() {
            const choice = create({ choices: modes, current: "windowed" })
            compare(choice.indicator.rotation, 0)
            openList(choice)
            compare(choice.indicator.rotation, 180)
            compare(String(choice.background.border.color), String(Theme.accent))
        }
    }
}
