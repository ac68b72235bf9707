import QtQuick
import QtQuick.Window
import QtTest
import Launcher

// Each concept's home screen in its shell, in the launch state that takes the most room (a
// failure with its message, details and two buttons): nothing of it lies outside the window or
// under the title bar, at the smallest window and at the design size.
TestCase {
    id: testCase
    name: "HomesFit"
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    function init() {
        Harness.reset()
    }

    function cases() {
        const rows = []
        for (const concept of ["cinematic", "neon", "desktop"]) {
            for (const lang of ["en", "ru"]) {
                for (const size of [[960, 600], [1280, 760]]) {
                    rows.push({ tag: concept + " " + lang + " " + size[0] + "x" + size[1], concept: concept,
                                lang: lang, w: size[0], h: size[1] })
                }
            }
        }
        return rows
    }

    function openHome(data, idle) {
        Harness.setLanguage(data.lang)
        App.concept = data.concept
        App.initialPage = "home"
        App.useGame(data.concept === "neon" ? "nocturn" : "cindral")
        App.background = "qrc:/brand/launcher.svg"
        const ru = data.lang === "ru"
        App.lastLaunchText = ru ? "3 марта 2026, 21:15 · 42 мин · завершилась с ошибкой"
                                : "March 3, 2026, 21:15 · 42 min · ended with an error"
        // More detail lines than the status shows: it stops at four.
        if (!idle)
            Game.setState("error",
                          ru ? "Произошла ошибка запуска. Откройте журнал для подробностей"
                             : "The game failed to start. Open the log for details",
                          "CreateProcessW: The system cannot find the file specified. (Win32 2)\n"
                          + "\"C:\\Games\\Vantor\\Cindral\\CindralPC.exe\" --fullscreen\n"
                          + "C:\\Games\\Vantor\\Cindral\\eboot.bin\nC:\\Games\\Vantor\\Cindral\\sce_module\n"
                          + "C:\\Games\\Vantor\\Cindral\\sce_sys\\param.sfo")
        const window = createTemporaryObject(mainComponent, testCase, { width: data.w, height: data.h })
        verify(window !== null)
        tryVerify(() => window.visibility !== Window.Hidden, Harness.timeout)
        tryVerify(() => window.built, Harness.timeout, "the shell is built")
        tryCompare(window.contentItem, "width", data.w, Harness.timeout)
        tryCompare(window.contentItem, "height", data.h, Harness.timeout)
        return window
    }

    // The home's own part: the desktop sidebar has a launch status of its own.
    function part(window, name) {
        const pages = findChild(window.contentItem, "pages")
        const found = findChild(name === "titleBar" ? window.contentItem : pages, name)
        verify(found !== null, name)
        return found
    }

    // The part's rectangle in the window lies between the title bar and the bottom edge.
    function fits(window, item) {
        const bar = part(window, "titleBar")
        const top = bar.mapToItem(window.contentItem, 0, bar.height).y
        const at = item.mapToItem(window.contentItem, 0, 0)
        return at.x >= 0 && at.y >= top - 0.5 && at.x + item.width <= window.width + 0.5
            && at.y + item.height <= window.height + 0.5
    }

    function settle(window) {
        for (const name of ["gameStatus", "playButton"])
            waitForItemPolished(part(window, name))
        const status = part(window, "gameStatus")
        tryVerify(() => findChild(status, "statusActions").visible && findChild(status, "dismissButton").width > 0,
                  Harness.timeout)
    }

    function test_everyPartInsideTheWindow_data() {
        return cases()
    }
    function test_everyPartInsideTheWindow(data) {
        const window = openHome(data)
        settle(window)
        const first = data.concept === "neon" ? "titleId" : data.concept === "desktop" ? "banner" : "hero"
        const last = data.concept === "neon" ? ["dismissButton", "lastLaunchTile", "profileTile", "cacheTile"]
                   : data.concept === "desktop" ? ["bannerText", "dismissButton", "cells", "cacheTile", "quickActions"]
                   : ["dismissButton", "chips"]
        const scroller = data.concept === "neon" ? part(window, "scroller") : null
        tryVerify(() => fits(window, part(window, first)), Harness.timeout, first)
        if (scroller) {
            // Scrolled to its end, the column's foot comes into the window.
            scroller.contentY = scroller.contentHeight - scroller.height
        }
        for (const name of last)
            tryVerify(() => fits(window, part(window, name)), Harness.timeout, name)
        // The column's content scrolls only where it does not fit; at the design size the
        // neon home keeps its look.
        if (scroller && data.w === 1280) {
            verify(!scroller.overflows, scroller.height + " " + part(window, "content").implicitHeight)
            verify(!scroller.interactive)
            compare(part(window, "content").height, data.h - Theme.px(70) - Theme.px(36))
        }
        if (scroller && data.w === 960)
            verify(scroller.interactive)
    }

    // Play dimmed for the saves says why under it in every concept: the whole reason, a lock file's
    // path included, inside the window.
    function test_playSaysWhyItWaits_data() {
        return cases()
    }
    function test_playSaysWhyItWaits(data) {
        const ru = data.lang === "ru"
        const backups = "C:\\Users\\Player\\AppData\\Local\\Vantor\\userdata\\savedata_backups"
        App.playWaitReason = ru
            ? "Прерванная работа с сохранениями ждёт, и отложенные ею сохранения до тех пор остаются в стороне: "
              + "не удаётся создать файл блокировки " + backups + "\\.launcher-restore.lock: " + backups
              + " — файл, а не папка. Попытка повторяется каждую секунду; копирование, восстановление и запуск игры ждут."
            : "Saves work that was cut short waits, and any saves it set aside stay aside until then: cannot create "
              + "the lock file " + backups + "\\.launcher-restore.lock: " + backups + " is a file, not a folder. "
              + "It is tried again every second; backups, restores and Play wait."
        const window = openHome(data, true)
        App.playAction = PressAction.Waits
        const status = part(window, "gameStatus")
        const message = findChild(status, "statusMessage")
        tryVerify(() => status.visible && message.height > 0, Harness.timeout)
        compare(findChild(status, "statusIcon").name, "clock")
        compare(message.text, Texts.wrapping(App.playWaitReason))
        verify(!part(window, "playButton").acts)
        if (data.concept === "neon") {
            const scroller = part(window, "scroller")
            scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height)
        }
        tryVerify(() => fits(window, message), Harness.timeout, "the reason")
        App.playAction = PressAction.Acts
        App.playWaitReason = ""
        tryVerify(() => !status.visible, Harness.timeout)
    }

    // A failure that is dismissed gives its room back, and a scrolled view returns within bounds.
    function test_neonScrollsBackWhenTheFailureGoes() {
        const window = openHome({ concept: "neon", lang: "ru", w: 960, h: 600 })
        settle(window)
        const scroller = part(window, "scroller")
        verify(scroller.overflows)
        scroller.contentY = scroller.contentHeight - scroller.height
        Game.acknowledge()
        tryVerify(() => !scroller.overflows, Harness.timeout)
        tryCompare(scroller, "contentY", 0, Harness.timeout)
        verify(!scroller.interactive)
        verify(fits(window, part(window, "cacheTile")))
    }
}
