import QtQuick
import Launcher

// A slow procedural atmosphere over the art. Its time advances by fixed ticks at about 30 Hz and
// only while it runs and is visible, so a still layer never makes the window redraw.
ShaderEffect {
    id: layer

    property bool running: false
    property real time: 0
    property real mode: Theme.nocturn ? 1 : 0
    property real intensity: 1.0
    property size resolution: Qt.size(width, height)
    property color colorA: Theme.nocturn ? "#8b5cff" : "#3a3330"
    property color colorB: Theme.nocturn ? "#ff3fa4" : "#ff7a22"

    blending: true
    fragmentShader: "qrc:/ambient.frag.qsb"

    Timer {
        objectName: "ambientTimer"
        interval: 33
        repeat: true
        running: layer.running && layer.visible
        onTriggered: layer.time += 0.033
    }
}
