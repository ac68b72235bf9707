pragma Singleton
import QtQuick

// The palette, scale, type, shapes and timing of the whole interface. The root window feeds
// the inputs; everything else is a binding over them, so a game change, the reduced-effects
// preference or a resize restyles the interface live without re-creating items.
QtObject {
    id: theme

    // Inputs, bound by the root window.
    property string themeId: ""
    property bool reduced: false
    property real windowWidth: 1280
    property real windowHeight: 760
    property Item backdrop: null
    property int layoutTick: 0
    // Qt's software scene graph draws no shader or effect. It is the scene graph that the window
    // reports, not the platform plugin, that tells: the software scene graph also runs on a
    // display (QT_QUICK_BACKEND=software), and the offscreen platform may draw with OpenGL.
    property bool softwareScene: false

    readonly property bool cindral: themeId === "cindral"
    readonly property bool nocturn: themeId === "nocturn"

    // Without a scene graph that draws effects they are off as with reduced effects. Every
    // effect, glow and shader asks this one flag.
    readonly property bool effects: !reduced && !softwareScene

    readonly property real k: Math.max(0.85, Math.min(1.75, Math.min(windowWidth / 1280, windowHeight / 760)))

    // The nearest integer, an exact half going up. The product of a design size and a scale
    // such as 1312 / 1280 can land a hair below the half in floating point (60 x 1.025 gives
    // 61.4999...), so a tolerance far below a pixel's fraction keeps the half a half.
    function px(v) {
        return Math.floor(v * k + 0.5 + 1e-9)
    }

    function pick(nocturnValue, cindralValue, neutralValue) {
        return nocturn ? nocturnValue : cindral ? cindralValue : neutralValue
    }

    readonly property color bg: pick("#0b0a12", "#0d0c0e", "#0e0f12")
    readonly property color bg2: pick("#151225", "#18161a", "#171a20")
    readonly property color surfaceSolid: pick("#171427", "#1a181b", "#1a1d23")
    readonly property color surfaceHover: nocturn ? Qt.rgba(1, 0.85, 1, 0.07) : Qt.rgba(1, 1, 1, 0.06)
    readonly property color stroke: nocturn ? Qt.rgba(0.85, 0.7, 1, 0.12) : Qt.rgba(1, 1, 1, 0.09)
    readonly property color strokeStrong: nocturn ? Qt.rgba(0.95, 0.75, 1, 0.22) : Qt.rgba(1, 1, 1, 0.18)
    readonly property color text: nocturn ? "#f5f1ff" : "#f5f2ef"
    readonly property color textDim: pick("#b4abd0", "#b3aca6", "#aab0bb")
    readonly property color textFaint: pick("#7a7196", "#7b7470", "#737a86")
    readonly property color accent: pick("#ff3fa4", "#ea3b2a", "#7aa2ff")
    readonly property color accent2: pick("#8b5cff", "#ff8a2b", "#9fb8ff")
    readonly property color glow: pick("#ff4fd8", "#ff6a1f", "#7aa2ff")
    readonly property color textOnAccent: "#ffffff"
    readonly property color ok: "#58d08f"
    readonly property color warn: "#f3b544"
    readonly property color danger: "#ff5b52"
    readonly property color info: nocturn ? "#c9a8ff" : "#9fb8ff"

    // A family list such as "Cascadia Mono, Consolas" is no fallback list in every Qt the
    // launcher builds with, so the first installed family is chosen here. Linux has neither
    // Windows font: the body falls back to the system's sans font, logs stay monospaced.
    readonly property var installedFamilies: Qt.fontFamilies()
    function firstInstalled(families, otherwise) {
        for (let i = 0; i < families.length; ++i) {
            if (installedFamilies.indexOf(families[i]) >= 0)
                return families[i]
        }
        return otherwise
    }

    readonly property string display: "Roboto Condensed"
    readonly property string body: firstInstalled(["Segoe UI"], Qt.application.font.family)
    readonly property string mono: firstInstalled(["Cascadia Mono", "Consolas", "DejaVu Sans Mono"], "monospace")
    readonly property int fontBody: px(14)
    readonly property int fontHero: px(84)

    readonly property int radiusS: px(6)
    readonly property int radiusM: px(10)
    readonly property int radiusL: px(16)

    readonly property int fast: reduced ? 0 : 150
    readonly property int normal: reduced ? 0 : 230
    readonly property int slow: reduced ? 0 : 340
    readonly property int easing: Easing.OutCubic
}
