import QtQuick
import Launcher

// Frosted glass without a blur of its own: each panel draws its own rectangle of the window-wide
// blurred art, tinted, straight from the one texture that all panels share (Theme.backdrop, a
// texture provider); without effects or art it is a plain surface.
Item {
    id: panel

    property real radius: Theme.radiusL
    property color tint: Theme.surfaceSolid
    property real tintAmount: 0.58
    property real light: 1.0
    property bool bordered: true
    // Theme.backdrop is published only while the blurred art is complete, so a panel never
    // samples a copy that is still loading or failed.
    readonly property bool sampling: Theme.backdrop !== null && Theme.effects
                                     && String(App.background).length > 0
    // Recomputed only on its own geometry, the layout tick and the backdrop: moves of ancestors
    // are caught by the next layout tick, not on every frame.
    readonly property rect area: {
        Theme.layoutTick;
        panel.x;
        panel.y;
        if (!panel.sampling)
            return Qt.rect(0, 0, 1, 1);
        const corner = panel.mapToItem(Theme.backdrop, 0, 0);
        return Qt.rect(corner.x, corner.y, Math.max(1, panel.width), Math.max(1, panel.height));
    }
    default property alias content: holder.data

    ShaderEffect {
        id: glass
        objectName: "glass"
        anchors.fill: parent
        visible: panel.sampling
        fragmentShader: "qrc:/glass.frag.qsb"

        property variant source: panel.sampling ? Theme.backdrop : null
        // The panel's rectangle as fractions of the shared texture.
        property vector4d area: {
            const backdrop = panel.sampling ? Theme.backdrop : null;
            if (!backdrop || backdrop.width <= 0 || backdrop.height <= 0)
                return Qt.vector4d(0, 0, 1, 1);
            return Qt.vector4d(panel.area.x / backdrop.width, panel.area.y / backdrop.height,
                               panel.area.width / backdrop.width, panel.area.height / backdrop.height);
        }
        property real tintAmount: panel.tintAmount
        property real light: panel.light
        property real radius: Math.min(panel.radius, Math.min(panel.width, panel.height) / 2)
        property size size: Qt.size(panel.width, panel.height)
        // Only the tint's red, green and blue count; ShaderEffect premultiplies a colour, so a
        // translucent tint would arrive darkened.
        property color tint: Qt.rgba(panel.tint.r, panel.tint.g, panel.tint.b, 1)
    }

    Rectangle {
        objectName: "fallback"
        anchors.fill: parent
        visible: !panel.sampling
        radius: panel.radius
        color: Qt.rgba(panel.tint.r, panel.tint.g, panel.tint.b, 0.94)
    }

    Rectangle {
        objectName: "border"
        anchors.fill: parent
        visible: panel.bordered
        radius: panel.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.stroke
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
