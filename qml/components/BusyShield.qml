import QtQuick

// Lies over a busy button and takes the pointer's presses before the button sees them: the
// button keeps the focus, which a disabled one would lose, and does nothing until its work ends.
MouseArea {
    required property Item control

    objectName: "busyShield"
    anchors.fill: parent
    z: 1
    visible: control.busy
    acceptedButtons: Qt.AllButtons
}
