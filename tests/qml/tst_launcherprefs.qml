import QtQuick
import QtTest
import Launcher

// The launcher's preferences over the fake application object: each control shows its App
// property and writes the user's choice straight into it.
Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: prefsComponent
        LauncherPrefs {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "LauncherPrefs"
        when: windowShown

        property var prefs: null

        function init() {
            Harness.reset()
        }

        function create() {
            prefs = createTemporaryObject(prefsComponent, root)
            verify(prefs)
            verify(Harness.waitForFrame(prefs))
        }

        function item(name) {
            const found = findChild(prefs, name)
            verify(found, name)
            return found
        }

        function test_loadsWithoutWarningsAndSizesRowsFromTheirControls() {
            failOnWarning(/.?/)
            create()
            const rows = [["languageRow", "languageChoice"], ["designRow", "designChoice"], ["reducedRow", "reducedSwitch"],
                          ["minimizeRow", "minimizeSwitch"], ["restoreRow", "restoreSwitch"]]
            for (const [name, controlName] of rows) {
                const row = item(name)
                const title = findChild(row, "prefTitle")
                const help = findChild(row, "prefHelp")
                verify(title.text.length > 0)
                verify(help.visible)
                const control = findChild(row, controlName)
                const textHeight = help.y + help.height
                compare(row.height, Math.max(textHeight, control.height) + Theme.px(24), name)
                // The control keeps its own size at the row's right end.
                const right = control.mapToItem(row, control.width, 0).x
                fuzzyCompare(right, row.width - Theme.px(14), 1)
            }
            compare(item("languageChoice").width, Theme.px(240))
            compare(item("designChoice").width, Theme.px(240))
            compare(item("reducedSwitch").width, Theme.px(46))
        }

        function test_choiceWidthFollowsTheScale_data() {
            return [{ tag: "smallest", w: 960, h: 600, width: 204 }, { tag: "1280x760", w: 1280, h: 760, width: 240 }]
        }
        function test_choiceWidthFollowsTheScale(data) {
            Theme.windowWidth = data.w
            Theme.windowHeight = data.h
            create()
            compare(item("languageChoice").width, data.width)
            compare(item("designChoice").width, data.width)
        }

        function test_choicesShowAndWriteTheirPreference_data() {
            return [
                { tag: "language", choice: "languageChoice", property: "language", start: "en", shown: "English", key: Qt.Key_Up, picked: "ru" },
                { tag: "design", choice: "designChoice", property: "concept", start: "cinematic", shown: "Cinematic", key: Qt.Key_Down, picked: "neon" },
                { tag: "design from desktop", choice: "designChoice", property: "concept", start: "desktop", shown: "Modern Desktop", key: Qt.Key_Up, picked: "neon" }
            ]
        }
        function test_choicesShowAndWriteTheirPreference(data) {
            App[data.property] = data.start
            create()
            const box = item(data.choice)
            compare(box.current, data.start)
            compare(box.displayText, data.shown)
            box.forceActiveFocus()
            keyClick(data.key)
            compare(App[data.property], data.picked)
            compare(box.current, data.picked)
        }

        function test_switchesShowAndWriteTheirPreference_data() {
            return [
                { tag: "reduced effects", name: "reducedSwitch", property: "reducedEffects" },
                { tag: "minimize", name: "minimizeSwitch", property: "minimizeOnLaunch" },
                { tag: "restore", name: "restoreSwitch", property: "restoreAfterExit" }
            ]
        }
        function test_switchesShowAndWriteTheirPreference(data) {
            create()
            const toggle = item(data.name)
            const start = App[data.property]
            compare(toggle.checked, start)
            mouseClick(toggle)
            compare(App[data.property], !start)
            compare(toggle.checked, !start)
            // A change made elsewhere shows at once: the flip did not break the binding.
            App[data.property] = start
            compare(toggle.checked, start)
            mouseClick(toggle)
            compare(App[data.property], !start)
        }

        function test_minimizeSwitchSaysWhereItHasNoEffect_data() {
            return [
                { tag: "where it works", works: true, language: "en", note: "" },
                { tag: "Wayland", works: false, language: "en",
                  note: "No effect on this system: under Wayland a program cannot bring its own minimized window back, so the launcher stays open while the game runs." },
                { tag: "Wayland, Russian, smallest window", works: false, language: "ru", w: 960, h: 600,
                  note: "На этой системе не действует: под Wayland программа не может сама вернуть своё свёрнутое окно, поэтому лаунчер остаётся открытым, пока идёт игра." }
            ]
        }
        function test_minimizeSwitchSaysWhereItHasNoEffect(data) {
            failOnWarning(/.?/)
            App.minimizeOnLaunchWorks = data.works
            verify(Harness.setLanguage(data.language))
            if (data.w) {
                Theme.windowWidth = data.w
                Theme.windowHeight = data.h
            }
            create()
            const row = item("minimizeRow")
            const note = findChild(row, "prefNote")
            compare(note.visible, !data.works)
            compare(note.text, data.note)
            // The row holds the note: it overlaps neither the switch nor the next row.
            const toggle = item("minimizeSwitch")
            const textBottom = data.works ? findChild(row, "prefHelp").y + findChild(row, "prefHelp").height
                                          : note.y + note.height
            compare(row.height, Math.max(textBottom, toggle.height) + Theme.px(24))
            verify(note.mapToItem(row, note.width, 0).x <= toggle.mapToItem(row, 0, 0).x)
            // The choice is kept for a session where it works.
            verify(toggle.enabled)
            mouseClick(toggle)
            compare(App.minimizeOnLaunch, false)
        }

        function test_everyPreferenceStaysEditableWhileTheGameRuns() {
            GameSettings.editable = false
            create()
            for (const name of ["languageChoice", "designChoice", "reducedSwitch", "minimizeSwitch", "restoreSwitch"])
                verify(item(name).enabled, name)
        }

        function test_languageSwitchRetranslatesTheList() {
            create()
            const retranslate = () => Harness.setLanguage(App.language)
            App.languageChanged.connect(retranslate)
            const box = item("languageChoice")
            box.forceActiveFocus()
            keyClick(Qt.Key_Up)
            App.languageChanged.disconnect(retranslate)
            compare(App.language, "ru")
            compare(findChild(item("languageRow"), "prefTitle").text, "Язык лаунчера")
            compare(findChild(item("reducedRow"), "prefTitle").text, "Уменьшить визуальные эффекты")
            compare(box.displayText, "Русский")
            compare(item("designChoice").displayText, "Cinematic")
            compare(item("designChoice").choices.map(c => c.label), ["Cinematic", "Neon Control", "Modern Desktop"])
        }
    }
}
