import QtQuick
import Launcher

// A slow procedural atmosphere over the art. Its time advances by fixed ticks at about 30 Hz and
// only while it runs and is visible, so a still layer never makes the window redraw.
//
// Every change of the picture redraws the whole window (the art and the shell above it too), and
// on a software renderer that frame costs more than the layer's own shader. So the time the
// shader sees follows the ticks in steps of `ticksPerFrame`: the picture is drawn again once its
// parts have moved by a few pixels, not at every sub-pixel step. (A picture drawn at a fraction
// of the resolution and scaled up saves nothing here: its texture is drawn again one frame
// later, which doubles the frames.)
Item {
    id: layer

    property bool running: false
    property real time: 0
    property real mode: Theme.nocturn ? 1 : 0
    property real intensity: 1.0
    property size resolution: Qt.size(width, height)
    property color colorA: Theme.nocturn ? "#8b5cff" : "#3a3330"
    property color colorB: Theme.nocturn ? "#ff3fa4" : "#ff7a22"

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
        fragmentShader: layer.mode < 0.5 ? "qrc:/ambient-smoke.frag.qsb" : "qrc:/ambient-neon.frag.qsb"
        // The soft noise is computed at the grid's points, 48 pixels apart, and blended between
        // them: the smoke and the haze are faint, so even their finest octave, whose cells span
        // about 50 pixels of the smallest window, moves no pixel by more than a few levels, and
        // a finer grid costs more in triangles than it saves in noise.
        mesh: GridMesh {
            resolution: Qt.size(Math.max(1, Math.ceil(picture.width / 48)), Math.max(1, Math.ceil(picture.height / 48)))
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
