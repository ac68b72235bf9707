import QtQuick
import QtQuick.Window
import QtTest
import Launcher

// Values read from files and folder names, holding line breaks and a right-to-left override, in
// the places one line high that show them: each stays one line, and the launcher's own words
// around a value keep their order.
TestCase {
    id: testCase
    name: "DataLines"
    when: windowShown

    readonly property string override: "\u202e"
    readonly property date june: new Date(2026, 5, 14, 9, 30)

    Component {
        id: mainComponent
        Main {}
    }

    function init() {
        Harness.reset()
        // A damaged param.sfo of the game.
        App.useGame("cindral")
        App.titleId = "ZKVA\r\n40021"
        App.gameVersion = override + "01.00\nbuild 7"
        App.background = "qrc:/brand/launcher.svg"
    }

    function openWindow(concept, page) {
        App.concept = concept
        App.initialPage = page
        const window = createTemporaryObject(mainComponent, testCase)
        verify(window !== null)
        tryVerify(() => window.visibility !== Window.Hidden, Harness.timeout)
        tryVerify(() => window.built, Harness.timeout, "the shell is built")
        return window
    }

    function part(root, name) {
        const found = findChild(root, name)
        verify(found !== null, name)
        return found
    }

    // One line of text, no character that breaks it or turns it around, and the expected words.
    function oneLine(item, expected) {
        tryVerify(() => item.lineCount === 1, Harness.timeout, item.objectName + ": " + JSON.stringify(item.text))
        verify(!/[\u0000-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]/.test(item.text),
               JSON.stringify(item.text))
        compare(item.text, expected)
    }

    // oneLine() for a line laid out as items: each of them one line, all on the same one.
    function oneLineOfItems(line, expected) {
        const items = Array.from(line.children).filter(child => child.objectName !== "" && child.text !== undefined)
        verify(items.length > 0, line.objectName)
        for (const item of items) {
            oneLine(item, item.text)
            compare(item.y, items[0].y, item.text)
        }
        verify(!/[\u0000-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]/.test(line.text),
               JSON.stringify(line.text))
        compare(line.text, expected)
    }

    function test_editionLines_data() {
        return [
            { tag: "cinematic home", concept: "cinematic", parts: [["edition", "Version 01.00 build 7 · ZKVA 40021"]] },
            { tag: "neon home", concept: "neon", parts: [["titleId", "ZKVA 40021"], ["version", "Version 01.00 build 7"]] },
            { tag: "desktop home and sidebar", concept: "desktop",
              parts: [["edition", "PC Edition · version 01.00 build 7 · ZKVA 40021"],
                      ["cardIds", "ZKVA 40021 · 01.00 build 7"]] },
        ]
    }
    function test_editionLines(data) {
        const window = openWindow(data.concept, "home")
        // The title bar's brand mark has an edition line of its own.
        const pages = part(window.contentItem, "pages")
        for (const [name, expected] of data.parts)
            oneLine(part(name === "cardIds" ? window.contentItem : pages, name), expected)
    }

    function test_savesAndBackups() {
        Saves.savesRoot = "/home/user/Games/Cindral/userdata/home\nx"
        Saves.saves = [
            // A title and subtitle with line breaks; a folder name with one and an override.
            { user: "1000", dir: "SAVE0001", path: "/s/SAVE0001", title: "The Ashen\nRoad", detail: "", icon: "",
              subtitle: override + "Chapter 2\r\nThe Gate", size: "1.2 MB", modified: june },
            // No param.sfo: the folder's name stands in for the title.
            { user: "1000", dir: override + "SAVE\n0002", path: "/s/SAVE0002", title: "", subtitle: "", detail: "",
              icon: "", size: "500 B", modified: june },
        ]
        Saves.listedBackups = [
            { name: "20240106_120000_line1\nline2", path: "/b/1", size: "500 B", saves: 1, hasTitle: true, created: june },
            { name: override + "20240107_120000", path: "/b/2", size: "500 B", saves: 0, hasTitle: false, created: june },
        ]
        const window = openWindow("desktop", "saves")
        const savesList = part(window.contentItem, "savesList")
        const backupList = part(window.contentItem, "backupList")
        tryVerify(() => savesList.itemAtIndex(1) !== null && backupList.itemAtIndex(1) !== null, Harness.timeout)
        const date = App.formatDate(june)

        oneLine(part(window.contentItem, "subtitle"),
                "Vantor: Cindral · Title ID ZKVA 40021 · /home/user/Games/Cindral/userdata/home x")
        const first = savesList.itemAtIndex(0)
        oneLine(part(first, "saveName"), "The Ashen Road")
        oneLine(part(first, "saveSubtitle"), "Chapter 2 The Gate")
        const second = savesList.itemAtIndex(1)
        oneLine(part(second, "saveName"), "SAVE 0002")
        oneLine(part(second, "saveFacts"), date + " · 500 B · SAVE 0002")
        oneLineOfItems(part(backupList.itemAtIndex(0), "backupFacts"), "20240106_120000_line1 line2 · saves: 1 · 500 B")
        oneLineOfItems(part(backupList.itemAtIndex(1), "backupFacts"), "20240107_120000 · no saves of this game")

        // The rows keep their height: nothing spills into the next one.
        const rowBottom = (list, i) => list.itemAtIndex(i).y + list.itemAtIndex(i).height
        verify(rowBottom(savesList, 0) <= savesList.itemAtIndex(1).y)
        verify(rowBottom(backupList, 0) <= backupList.itemAtIndex(1).y)
        for (const name of ["saveName", "saveSubtitle", "saveFacts"]) {
            const text = part(first, name)
            verify(text.mapToItem(first, 0, text.height).y <= first.height, name + " inside its row")
        }
    }

    function test_settingsSubtitle() {
        GameSettings.userFile = "/home/user/App\nData/Local/CindralPC/settings.toml"
        const window = openWindow("neon", "settings")
        oneLine(part(window.contentItem, "subtitle"),
                "Written to \\home\\user\\App Data\\Local\\CindralPC\\settings.toml — the file the game reads; unknown keys and comments are kept")
    }

    // Places of several lines that show values inside the launcher's sentences keep the values'
    // lines, but no override turns the sentence around.
    function test_severalLinePlacesDropDirectionMarks() {
        Diag.items = [{ group: "Game", label: "Game version", state: "ok", path: "",
                        value: override + "01.00\nbuild 7 (APP_VER), 01.00 (VERSION)" }]
        Game.setState("error", "The game failed to start. Open the log for details",
                      "CreateProcessW: not found (Win32 2)\n\"/games/" + override + "Cindral/CindralPC.exe\"")
        const window = openWindow("neon", "diagnostics")
        const value = part(part(window.contentItem, "list"), "value")
        tryCompare(value, "text", "01.00\nbuild 7 (APP_VER), 01.00 (VERSION)", Harness.timeout)
        tryCompare(value, "lineCount", 2, Harness.timeout)

        App.message("Restored from " + override + "20240107_120000.", MessageKind.Ok)
        const toast = part(window.contentItem, "toast")
        tryVerify(() => listed(toast.children).some(c => c.text === "Restored from 20240107_120000."), Harness.timeout)

        window.page = "home"
        const details = part(part(window.contentItem, "pages"), "statusDetails")
        tryCompare(details, "text", Texts.wrapping("CreateProcessW: not found (Win32 2)\n\"/games/Cindral/CindralPC.exe\""),
                   Harness.timeout)
    }

    // The detection screens show the folders they searched and what they found there.
    function test_detectionScreens_data() {
        return [
            { tag: "not found", status: "notfound",
              parts: [["origin", "Searched from: /games/Vantor one"],
                      ["evidence", "\u2212 Title ID ZKVA40021 in /games/Vantor one/param.sfo is not Vantor: Nocturn"]] },
            { tag: "ambiguous", status: "ambiguous",
              parts: [["candidateEvidence", "+ Configuration file found: /games/Vantor one/CindralPC.toml"]] },
        ]
    }
    function test_detectionScreens(data) {
        const folder = "/games/" + override + "Vantor one"
        App.dropGame(data.status)
        App.searchedFolder = folder
        App.detectionEvidence = [{ positive: false,
                                   text: "Title ID ZKVA40021 in " + folder + "/param.sfo is not Vantor: Nocturn" }]
        App.detectionCandidates = [{ id: "cindral", name: "Vantor: Cindral", root: folder, titleId: "ZKVA40021",
                                     complete: true,
                                     evidence: ["+ Configuration file found: " + folder + "/CindralPC.toml"] }]
        const window = openWindow("cinematic", "home")
        const screen = part(window.contentItem, "detection")
        for (const [name, expected] of data.parts)
            tryCompare(part(screen, name), "text", expected, Harness.timeout)
        if (data.status === "ambiguous")
            verify(part(screen, "explanation").text.indexOf("/games/Vantor one has signs") > 0)
    }

    function listed(list) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i])
        return out
    }
}
