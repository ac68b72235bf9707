import QtQuick

// One grid of the ambient layer's particles (the embers or the dust), drawn as a small quad per
// dot rather than by a pass over every pixel: see ambientdots.vert for how the mesh becomes the
// dots. The owner gives the grid's shape and look and the time; the layer's size gives the
// aspect ratio and how many cells can show.
ShaderEffect {
    id: dots

    property real time: 0
    property real intensity: 1.0
    property real density: 9        // cells per item height
    property real speed: 0.2        // cells the grid scrolls per unit of time
    property real size: 0.05        // the dot's radius, in cells
    property real strength: 1.0
    property real alphaWeight: 0.9  // how much a dot darkens what lies under it
    property real fadeTop: 0        // 1 hides the dots toward the item's top edge
    property vector4d tint: Qt.vector4d(1, 1, 1, 0) // premultiplied colour at full strength
    property point offset: Qt.point(0, 0)           // the grid's shift, in item fractions

    readonly property size resolution: Qt.size(width, height)
    // Cells that can show at once: across, the item's width in cells and one more for a shift;
    // down, one more than the height for the scroll.
    readonly property size slots: Qt.size(Math.ceil(width / Math.max(height, 1) * density) + 1,
                                          Math.ceil(density) + 1)

    blending: true
    vertexShader: "qrc:/ambientdots.vert.qsb"
    fragmentShader: "qrc:/ambientdots.frag.qsb"
    // Four vertex columns per cell; two rows.
    mesh: GridMesh {
        resolution: Qt.size(4 * dots.slots.width * dots.slots.height - 1, 1)
    }
}
