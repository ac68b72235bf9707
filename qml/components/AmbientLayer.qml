import QtQuick
import Launcher

// A slow procedural atmosphere over the art. Its time advances by fixed ticks at about 30 Hz and
// only while it runs and is visible, so a still layer never makes the window redraw.
//
// Every change of the picture redraws the whole window (the art and the shell above it too), and
// on a software renderer that frame costs more than the layer's own shaders. So the time the
// shaders see follows the ticks in steps of `ticksPerFrame`: the picture is drawn again once its
// parts have moved by a few pixels, not at every sub-pixel step. (A picture drawn at a fraction
// of the resolution and scaled up saves nothing here: its texture is drawn again one frame
// later, which doubles the frames.)
//
// The picture is a soft pass over the whole layer (the smoke, or the neon lines and haze) and
// the particles on top, as small quads: the embers in two grids, or the dust.
Item {
    id: layer

    // A dot near an edge is cut there, as its cell is.
    clip: true

    property bool running: false
    property real time: 0
    property real mode: Theme.nocturn ? 1 : 0
    property real intensity: 1.0
    property size resolution: Qt.size(width, height)
    property color colorA: Theme.nocturn ? "#8b5cff" : "#3a3330"
    property color colorB: Theme.nocturn ? "#ff3fa4" : "#ff7a22"
    readonly property bool smoke: layer.mode < 0.5

    // Ticks per drawn frame: the smoke moves about a pixel of a 760-pixel-high window per tick
    // and the embers less, so a frame moves them by at most about three pixels.
    readonly property int ticksPerFrame: 3
    readonly property real shownTime: layer.running
                                      ? Math.floor(layer.time / (0.033 * ticksPerFrame) + 1e-6) * 0.033 * ticksPerFrame
                                      : layer.time

    ShaderEffect {
        id: picture
        objectName: "ambientPicture"
        anchors.fill: parent

        readonly property real time: layer.shownTime
        readonly property real mode: layer.mode
        readonly property real intensity: layer.intensity
        readonly property size resolution: layer.resolution
        readonly property color colorA: layer.colorA
        readonly property color colorB: layer.colorB

        blending: true
        vertexShader: "qrc:/ambient.vert.qsb"
        // One shader per look, each without the other look's half (see ambient.frag).
        fragmentShader: layer.smoke ? "qrc:/ambient-smoke.frag.qsb" : "qrc:/ambient-neon.frag.qsb"
        // The soft noise is computed at the grid's points, 48 pixels apart, and blended between
        // them: the smoke and the haze are faint, so even their finest octave, whose cells span
        // about 50 pixels of the smallest window, moves no pixel by more than a few levels, and
        // a finer grid costs more in triangles than it saves in noise.
        mesh: GridMesh {
            resolution: Qt.size(Math.max(1, Math.ceil(picture.width / 48)), Math.max(1, Math.ceil(picture.height / 48)))
        }
    }

    readonly property vector4d emberTint: Qt.vector4d(colorB.r * 1.6, colorB.g * 1.6, colorB.b * 1.6, 0)

    AmbientDots {
        objectName: "embers"
        anchors.fill: parent
        visible: layer.smoke
        time: layer.shownTime
        intensity: layer.intensity
        density: 9
        speed: 0.22
        size: 0.06
        fadeTop: 1
        tint: layer.emberTint
    }

    AmbientDots {
        objectName: "smallEmbers"
        anchors.fill: parent
        visible: layer.smoke
        time: layer.shownTime * 1.1
        intensity: layer.intensity
        density: 15
        speed: 0.35
        size: 0.05
        strength: 0.7
        fadeTop: 1
        tint: layer.emberTint
        offset: Qt.point(0.37, 0.37)
    }

    AmbientDots {
        objectName: "dust"
        anchors.fill: parent
        visible: !layer.smoke
        time: layer.shownTime
        intensity: layer.intensity
        density: 22
        speed: 0.05
        size: 0.04
        strength: 0.6
        alphaWeight: 0.5
        tint: {
            const c = Qt.tint(layer.colorA, Qt.rgba(1, 1, 1, 0.4));
            return Qt.vector4d(c.r, c.g, c.b, 0);
        }
    }

    Timer {
        objectName: "ambientTimer"
        interval: 33
        repeat: true
        running: layer.running && layer.visible
        onTriggered: layer.time += 0.033
    }
}
