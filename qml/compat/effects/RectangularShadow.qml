import QtQuick
import Qt5Compat.GraphicalEffects

// Qt's RectangularShadow for Qt versions that lack it: the glow of a rounded rectangle, drawn
// analytically by the Qt 5 rectangular glow.
Item {
    id: shadow

    property real blur: 10
    property real spread: 0
    property real radius: 0
    property color color: "black"
    property vector2d offset: Qt.vector2d(0, 0)
    property bool cached: false

    RectangularGlow {
        x: shadow.offset.x - shadow.spread
        y: shadow.offset.y - shadow.spread
        width: shadow.width + 2 * shadow.spread
        height: shadow.height + 2 * shadow.spread
        glowRadius: shadow.blur
        spread: 0
        color: shadow.color
        cornerRadius: Math.min(shadow.radius + shadow.spread + shadow.blur,
                               Math.min(width, height) / 2 + shadow.blur)
        cached: shadow.cached
    }
}
