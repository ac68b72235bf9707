import QtQuick
import Launcher

// A row of a RowList. While it is the list's current row it is the list's stop of Tab, marked by
// the ring where the keys act on it, and its own controls follow it in the order of Tab: they
// bind `activeFocusOnTab: row.current || activeFocus`. The row is a focus scope: the view gives
// its current row the focus, which lands where it was inside the row (the row itself or one of
// its controls), and a control of another row taking the focus (a click) makes its row the
// current one. A click on the row itself (its texts) gives it the focus, unmarked as after any
// click: it becomes the current row and the list's keys act at once. Return, Enter and Space on
// the row itself do its main action (`activated`).
FocusScope {
    id: row

    required property int index
    readonly property bool current: ListView.isCurrentItem
    // The focus is on the row or on one of its controls.
    readonly property bool focusInside: activeFocus
    // The row's face: its colour, corners and outline.
    property alias color: face.color
    property alias radius: face.radius
    property alias border: face.border
    default property alias content: face.data

    // The row's main action, asked by the keys on the row itself.
    signal activated()

    Accessible.role: Accessible.ListItem

    onActiveFocusChanged: {
        const view = row.ListView.view
        if (!row.activeFocus || !view)
            return
        if (!row.current)
            view.currentIndex = row.index
        // Tab enters at the current row wherever the list was scrolled to.
        view.positionViewAtIndex(row.index, ListView.Contain)
    }

    Rectangle {
        id: face
        objectName: "rowFace"
        anchors.fill: parent
        // Where the focus is when the row itself has it: the scope keeps it here until one of
        // the row's controls takes it.
        focus: true
        activeFocusOnTab: row.current || activeFocus
        // The focus came by a click on the row, until it leaves the row's face.
        property bool byClick: false
        onActiveFocusChanged: {
            if (!face.activeFocus)
                face.byClick = false
        }

        // Under the row's content, whose controls take their own clicks.
        MouseArea {
            objectName: "rowClickArea"
            anchors.fill: parent
            onPressed: {
                face.byClick = true
                face.forceActiveFocus(Qt.MouseFocusReason)
            }
        }

        Keys.onPressed: event => {
            const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
            if (!enter || (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
                return
            event.accepted = true
            if (!event.isAutoRepeat)
                row.activated()
        }

        FocusRing {
            control: face
            offset: 0
            visible: ViewState.marksFocus(face) && !face.byClick
        }
    }
}
