import QtQuick
import Launcher

// A row of a RowList. While it is the list's current row it is the list's stop of Tab, marked by
// the ring where the keys act on it, and its own controls follow it in the order of Tab: they
// bind `activeFocusOnTab: row.current || activeFocus`, and report the focus they take through `focusInside`, so
// that a control of another row taking the focus (a click) makes its row the current one.
Rectangle {
    id: row

    required property int index
    readonly property bool current: ListView.isCurrentItem
    // The focus is on the row or on one of its controls.
    property bool focusInside: activeFocus

    activeFocusOnTab: current || activeFocus
    Accessible.role: Accessible.ListItem

    // After the change of focus that led here: the view gives its current row the focus, which
    // would take it from the control that has just taken it.
    onFocusInsideChanged: {
        if (focusInside && !current)
            Qt.callLater(row.becomeCurrent)
    }

    function becomeCurrent() {
        const view = row.ListView.view
        if (!view || !row.focusInside || row.current)
            return
        const control = row.Window.activeFocusItem
        const reason = control.focusReason
        view.currentIndex = row.index
        if (control !== row && !control.activeFocus)
            control.forceActiveFocus(reason)
    }
    // Tab enters at the current row wherever the list was scrolled to.
    onActiveFocusChanged: {
        if (activeFocus && row.ListView.view)
            row.ListView.view.positionViewAtIndex(row.index, ListView.Contain)
    }

    FocusRing {
        control: row
        offset: 0
    }
}
