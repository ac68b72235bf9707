import QtQuick
import Qt5Compat.GraphicalEffects

// The part of Qt's MultiEffect that the launcher uses, for Qt versions that lack it, built from
// the graphical effects of Qt 5: blur, colour (saturation, brightness), mask, then a shadow
// behind the result. Each step costs a pass only while it is switched on.
Item {
    id: effect

    property var source: null
    property bool autoPaddingEnabled: true

    property bool blurEnabled: false
    property real blur: 0
    property int blurMax: 32
    property real blurMultiplier: 0

    property real saturation: 0
    property real brightness: 0

    property bool maskEnabled: false
    property var maskSource: null
    property bool maskInverted: false

    property bool shadowEnabled: false
    property color shadowColor: "black"
    property real shadowOpacity: 1
    property real shadowBlur: 1
    property real shadowHorizontalOffset: 0
    property real shadowVerticalOffset: 0

    readonly property bool blurring: blurEnabled && blur > 0
    readonly property bool colouring: saturation !== 0 || brightness !== 0
    readonly property bool masking: maskEnabled && maskSource !== null
    readonly property var blurredOutput: blurring ? blurred : source
    readonly property var colouredOutput: colouring ? coloured : blurredOutput
    readonly property Item output: masking ? masked : colouring ? coloured : blurring ? blurred : passThrough

    // MultiEffect reaches blurMax at blur 1, and the multiplier stretches that radius further.
    function blurRadius(amount) {
        return amount * blurMax * (1 + blurMultiplier)
    }

    Item {
        id: shadow
        anchors.fill: parent
        visible: effect.shadowEnabled && effect.source !== null

        ColorOverlay {
            id: shadowShape
            anchors.fill: parent
            visible: false
            source: effect.output
            color: Qt.rgba(effect.shadowColor.r, effect.shadowColor.g, effect.shadowColor.b, 1)
        }
        // The shadow is soft: it is blurred from a half-size copy of its shape and drawn twice
        // as large, so that the blur's passes and the textures they keep hold a quarter of
        // the pixels.
        ShaderEffectSource {
            id: smallShape
            width: Math.ceil(shadow.width / 2)
            height: Math.ceil(shadow.height / 2)
            visible: false
            sourceItem: shadowShape
            textureSize: Qt.size(width, height)
            smooth: true
        }
        FastBlur {
            x: effect.shadowHorizontalOffset
            y: effect.shadowVerticalOffset
            width: smallShape.width
            height: smallShape.height
            scale: 2
            transformOrigin: Item.TopLeft
            source: smallShape
            radius: effect.shadowBlur * effect.blurMax / 2
            transparentBorder: true
            opacity: effect.shadowColor.a * effect.shadowOpacity
        }
    }

    FastBlur {
        id: blurred
        anchors.fill: parent
        visible: effect.output === blurred
        source: effect.blurring ? effect.source : null
        radius: effect.blurRadius(effect.blur)
        transparentBorder: effect.autoPaddingEnabled
    }

    HueSaturation {
        id: coloured
        anchors.fill: parent
        visible: effect.output === coloured
        source: effect.colouring ? effect.blurredOutput : null
        saturation: effect.saturation
        lightness: effect.brightness
    }

    OpacityMask {
        id: masked
        anchors.fill: parent
        visible: effect.output === masked
        source: effect.masking ? effect.colouredOutput : null
        maskSource: effect.masking ? effect.maskSource : null
        invert: effect.maskInverted
    }

    // The source as it is: the overlay's proxy takes a plain item, an item's layer or a
    // texture provider alike, and a transparent colour changes nothing.
    ColorOverlay {
        id: passThrough
        anchors.fill: parent
        visible: effect.output === passThrough
        source: visible || effect.shadowEnabled ? effect.source : null
        color: "transparent"
    }
}
