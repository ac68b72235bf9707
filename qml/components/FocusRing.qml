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
    visible: ViewState.marksFocus(ring.control)

    // How far a band of the window's own dark reaches from the ring into the face, in fixed
    // pixels, the gap between them included. On a face filled with an accent near the ring's
    // colour (a primary button of the neutral look, before a game is chosen) the ring would
    // otherwise run into the face and barely show; on a dark face the band does not show.
    property int intoFace: 0

    Rectangle {
        objectName: "focusGap"
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: ring.offset - ring.border.width + ring.intoFace
        border.color: Theme.bg
        visible: ring.intoFace > 0
    }
}
