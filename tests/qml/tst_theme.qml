import QtQuick
import QtTest
import Launcher

TestCase {
    id: testCase
    name: "Theme"

    function init() {
        Theme.themeId = ""
        Theme.reduced = false
        Theme.softwareScene = false
        Theme.windowWidth = 1280
        Theme.windowHeight = 760
    }

    function test_scale_data() {
        return [
            { tag: "design size", w: 1280, h: 760, k: 1, px: [[1, 1], [14, 14], [46, 46], [60, 60]] },
            { tag: "minimum window", w: 960, h: 600, k: 0.85, px: [[14, 12], [16, 14], [46, 39]] },
            { tag: "full HD: the height decides", w: 1920, h: 1080, k: 1080 / 760, px: [[14, 20], [46, 65]] },
            { tag: "2560 x 1440: the cap", w: 2560, h: 1440, k: 1.75, px: [[14, 25], [6, 11], [10, 18]] },
            { tag: "beyond the cap", w: 3840, h: 2160, k: 1.75, px: [[14, 25], [16, 28]] },
            { tag: "only wider", w: 2000, h: 760, k: 1, px: [[46, 46]] },
            { tag: "only taller", w: 1280, h: 1000, k: 1, px: [[46, 46]] },
            // 60 x 1312 / 1280 is 61.5 exactly, but floating point lands a hair below it.
            { tag: "a half just below in floating point", w: 1312, h: 800, k: 1.025, px: [[60, 62], [20, 21]] },
        ]
    }
    function test_scale(data) {
        Theme.windowWidth = data.w
        Theme.windowHeight = data.h
        fuzzyCompare(Theme.k, data.k, 1e-9)
        for (const [v, expected] of data.px)
            compare(Theme.px(v), expected, "px(" + v + ")")
    }

    function test_bindingsFollowTheScale() {
        compare(Theme.fontBody, 14)
        compare(Theme.radiusL, 16)
        Theme.windowWidth = 2560
        Theme.windowHeight = 1440
        compare(Theme.fontBody, 25)
        compare(Theme.fontHero, 147)
        compare(Theme.radiusS, 11)
        compare(Theme.radiusM, 18)
        compare(Theme.radiusL, 28)
    }

    function compareColor(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function test_palette_data() {
        const nocturn = { bg: "#0b0a12", bg2: "#151225", surfaceSolid: "#171427", text: "#f5f1ff",
            textDim: "#b4abd0", textFaint: "#7a7196", accent: "#ff3fa4", accent2: "#8b5cff",
            glow: "#ff4fd8", info: "#c9a8ff", surfaceHover: Qt.rgba(1, 0.85, 1, 0.07),
            stroke: Qt.rgba(0.85, 0.7, 1, 0.12), strokeStrong: Qt.rgba(0.95, 0.75, 1, 0.22) }
        const cindral = { bg: "#0d0c0e", bg2: "#18161a", surfaceSolid: "#1a181b", text: "#f5f2ef",
            textDim: "#b3aca6", textFaint: "#7b7470", accent: "#ea3b2a", accent2: "#ff8a2b",
            glow: "#ff6a1f", info: "#9fb8ff", surfaceHover: Qt.rgba(1, 1, 1, 0.06),
            stroke: Qt.rgba(1, 1, 1, 0.09), strokeStrong: Qt.rgba(1, 1, 1, 0.18) }
        const neutral = { bg: "#0e0f12", bg2: "#171a20", surfaceSolid: "#1a1d23", text: "#f5f2ef",
            textDim: "#aab0bb", textFaint: "#737a86", accent: "#7aa2ff", accent2: "#9fb8ff",
            glow: "#7aa2ff", info: "#9fb8ff", surfaceHover: Qt.rgba(1, 1, 1, 0.06),
            stroke: Qt.rgba(1, 1, 1, 0.09), strokeStrong: Qt.rgba(1, 1, 1, 0.18) }
        return [
            { tag: "nocturn", id: "nocturn", look: nocturn },
            { tag: "cindral", id: "cindral", look: cindral },
            { tag: "no game", id: "", look: neutral },
            { tag: "another id", id: "vantor", look: neutral },
            { tag: "letter case differs", id: "Cindral", look: neutral },
        ]
    }
    function test_palette(data) {
        Theme.themeId = data.id
        for (const member in data.look)
            compareColor(Theme[member], data.look[member], member)
        // The same in every look.
        compareColor(Theme.textOnAccent, "#ffffff", "textOnAccent")
        compareColor(Theme.ok, "#58d08f", "ok")
        compareColor(Theme.warn, "#f3b544", "warn")
        compareColor(Theme.danger, "#ff5b52", "danger")
    }

    function test_durations_data() {
        return [
            { tag: "full effects", reduced: false, fast: 150, normal: 230, slow: 340 },
            { tag: "reduced effects", reduced: true, fast: 0, normal: 0, slow: 0 },
        ]
    }
    function test_durations(data) {
        Theme.reduced = !data.reduced
        Theme.reduced = data.reduced
        compare([Theme.fast, Theme.normal, Theme.slow], [data.fast, data.normal, data.slow])
        compare(Theme.easing, Easing.OutCubic)
    }

    // Effects need a scene graph that draws shaders and no reduced effects. Until the window
    // reports its scene graph, one that draws them is assumed.
    function test_effectsNeedAShaderSceneGraphAndFullEffects_data() {
        return [
            { tag: "defaults", reduced: false, software: false, effects: true },
            { tag: "reduced effects", reduced: true, software: false, effects: false },
            { tag: "software scene graph", reduced: false, software: true, effects: false },
            { tag: "both", reduced: true, software: true, effects: false },
        ]
    }
    function test_effectsNeedAShaderSceneGraphAndFullEffects(data) {
        verify(!Theme.softwareScene)
        verify(Theme.effects)
        Theme.reduced = data.reduced
        Theme.softwareScene = data.software
        compare(Theme.effects, data.effects)
    }

    function test_fonts() {
        const families = Qt.fontFamilies()
        compare(Theme.display, "Roboto Condensed")
        verify(families.indexOf(Theme.display) >= 0, "the embedded display font is registered")
        // Neither Windows font exists here: the body takes the system's font, logs a monospaced one.
        verify(families.indexOf(Theme.body) >= 0, Theme.body)
        compare(Theme.mono, families.indexOf("Cascadia Mono") >= 0 ? "Cascadia Mono"
                            : families.indexOf("Consolas") >= 0 ? "Consolas" : "DejaVu Sans Mono")
    }

    function test_windowItemsStartEmpty() {
        compare(Theme.backdrop, null)
        compare(ViewState.overlay, null)
        compare(Theme.layoutTick, 0)
    }
}
