import QtQuick
import QtTest
import Launcher

// The window loads without a single QML warning, for every concept, page and language with a
// game, and for the detection screens without one.
Item {
    id: root
    width: 100
    height: 100

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        id: testCase
        name: "Main"
        when: windowShown

        function init() {
            Harness.reset()
        }

        function test_loadsWithoutWarnings_data() {
            const rows = []
            for (const lang of ["en", "ru"]) {
                for (const game of ["cindral", "nocturn"]) {
                    for (const concept of ["cinematic", "neon", "desktop", "unknown"]) {
                        for (const page of ["home", "settings", "saves", "diagnostics"])
                            rows.push({ tag: [game, concept, page, lang].join(" "), game: game, concept: concept, page: page, lang: lang })
                    }
                }
                for (const status of ["notfound", "ambiguous"])
                    rows.push({ tag: ["no game", status, lang].join(" "), status: status, lang: lang, page: "home", concept: "cinematic" })
            }
            for (const concept of ["cinematic", "neon", "desktop"])
                rows.push({ tag: "reduced effects " + concept, game: "nocturn", concept: concept, page: "home", lang: "en", reduced: true })
            rows.push({ tag: "screenshot at 1600 x 900", game: "cindral", concept: "cinematic", page: "home", lang: "en", shot: true })
            return rows
        }
        function test_loadsWithoutWarnings(data) {
            failOnWarning(/.?/)
            verify(Harness.setLanguage(data.lang))
            App.concept = data.concept
            App.initialPage = data.page
            App.reducedEffects = data.reduced === true
            if (data.shot) {
                App.screenshotMode = true
                App.contentSize = Qt.size(1600, 900)
            }
            if (data.game) {
                App.useGame(data.game)
            } else {
                App.dropGame(data.status)
                if (data.status === "ambiguous") {
                    App.detectionCandidates = [
                        { id: "cindral", name: "Vantor: Cindral", root: "C:\\Games\\Vantor", titleId: "ZKVA40021", complete: true, evidence: [] },
                        { id: "nocturn", name: "Vantor: Nocturn", root: "C:\\Games\\Vantor", titleId: "ZKVA51873", complete: false, evidence: [] },
                    ]
                }
            }
            const window = createTemporaryObject(mainComponent, root)
            verify(window)
            verify(Harness.waitForFrame(window.contentItem))
            // The shell or the detection screen comes after the first frame, and with it its warnings.
            tryVerify(() => window.built, Harness.timeout, "the shell or the detection screen is built")
            verify(Harness.waitForFrame(window.contentItem))
            // Whatever the shown page still loads comes inside the test, with its warnings.
            tryVerify(() => window.loaded, Harness.timeout, "the shown page has loaded")
            verify(Harness.waitForFrame(window.contentItem))
            compare(Theme.themeId, data.game ? data.game : "")
        }

        // The start measures the shader cache itself: the page the window opens on is no change
        // of page for the shell, whichever page and design; a later return home is one.
        function test_theFirstPageIsNoChangeOfPage_data() {
            const rows = []
            for (const concept of ["cinematic", "neon", "desktop"]) {
                for (const page of ["home", "saves"])
                    rows.push({ tag: concept + " " + page, concept: concept, page: page })
            }
            return rows
        }
        function test_theFirstPageIsNoChangeOfPage(data) {
            App.concept = data.concept
            App.initialPage = data.page
            App.useGame("cindral")
            const window = createTemporaryObject(mainComponent, root)
            verify(window)
            tryVerify(() => window.loaded, Harness.timeout, "the shown page has loaded")
            verify(Harness.waitForFrame(window.contentItem))
            compare(Diag.callsTo("refreshCache").length, 0, "no look at the cache beside the start's own")
            window.showPage(data.page === "home" ? "diagnostics" : "home", Qt.OtherFocusReason)
            window.showPage("home", Qt.OtherFocusReason)
            compare(Diag.callsTo("refreshCache").length, 1, "home shown again: the cache measured again")
        }
    }
}
