import QtQuick
import Launcher

// The one mark of the keyboard's focus that every control shows: a ring just outside its face,
// in the same colour and width in every design, so that the focus is as easy to find on a slider
// or a choice as on a button. Put inside the face; it follows the face's shape.
Rectangle {
    id: ring

    // The control whose focus the ring shows.
    required property Item control
    // How far the ring stands outside the face, in fixed pixels.
    property int offset: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -offset
    radius: parent ? parent.radius + offset : offset
    color: "transparent"
    border.width: 2
    border.color: Theme.accent2
    visible: Theme.marksFocus(ring.control)
}
