import QtQuick
import Launcher

// A list that builds only the rows in view and a few around them, however long it is, and is one
// stop of Tab, as lists are on the desktop: Tab enters at its current row (a ListRow), the arrow,
// page and Home/End keys move that row and bring it into view, and Tab goes on through the current
// row's own controls and then out of the list. A new reading of the entries keeps the current
// entry, and the focus on it, by the entry's key: an entry that moved (a backup added above it)
// is still the one the keys act on.
ListView {
    id: view

    // The entries to show, as the manager gives them.
    required property var rows
    // What makes an entry the same one in a new reading (its path).
    property var keyOf: entry => entry
    // The entries the rows show now.
    property var shownRows: []

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The keys below move the current row: the view's own move only Up and Down.
    keyNavigationEnabled: false

    Component.onCompleted: {
        view.shownRows = view.rows
        view.model = view.rows
    }
    onRowsChanged: view.replaceRows()

    Keys.onPressed: event => view.moveByKey(event)

    // A view given a new model goes back to its top and to its first row, and drops the focus
    // with the rows it had built: both are put back as they were, on the same entry.
    function replaceRows() {
        const old = view.shownRows
        const before = view.currentIndex
        const key = old && before >= 0 && before < old.length ? view.keyOf(old[before]) : undefined
        const hadFocus = view.activeFocus
        const focused = view.Window.activeFocusItem
        const focusedName = hadFocus && focused && focused !== view.currentItem ? focused.objectName : ""
        const after = hadFocus ? Keyboard.stopAfter(view, view) : null
        const offset = view.contentY - view.originY

        view.shownRows = view.rows
        view.model = view.rows
        const found = key === undefined ? -1 : view.rows.findIndex(entry => view.keyOf(entry) === key)
        // An entry that is gone leaves its place to the one that came after it.
        const current = found >= 0 ? found : Math.min(Math.max(before, 0), view.count - 1)
        if (view.currentIndex !== current)
            view.currentIndex = current
        view.forceLayout()
        Keyboard.scrollTo(view, view.originY + offset)
        if (!hadFocus)
            return
        const row = view.currentItem
        if (!row) {
            if (after)
                after.forceActiveFocus(Qt.OtherFocusReason)
            return
        }
        const control = focusedName !== "" ? Keyboard.descendant(row, focusedName) : null
        const target = control && Keyboard.takesFocus(control) ? control : row
        target.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Up and Down move the current row by one, Page Up and Page Down to the last row whole in
    // view on that side (a view further when it is there already), Home and End (with or without
    // Ctrl: the list holds no text for them to act in) to its ends. Other keys pass on.
    function moveByKey(event) {
        const modifiers = event.modifiers & ~Qt.KeypadModifier
        const toEnd = event.key === Qt.Key_Home || event.key === Qt.Key_End
        if (view.count === 0 || (modifiers !== Qt.NoModifier && !(toEnd && modifiers === Qt.ControlModifier)))
            return
        const from = Math.max(0, view.currentIndex)
        const targets = {
            [Qt.Key_Up]: () => from - 1,
            [Qt.Key_Down]: () => from + 1,
            [Qt.Key_PageUp]: () => view.pageFrom(from, false),
            [Qt.Key_PageDown]: () => view.pageFrom(from, true),
            [Qt.Key_Home]: () => 0,
            [Qt.Key_End]: () => view.count - 1
        }
        const target = targets[event.key]
        if (!target)
            return
        event.accepted = true
        view.makeCurrent(Math.max(0, Math.min(view.count - 1, target())))
    }

    // The row comes whole into view (with its group's heading at the ends) and takes the focus,
    // which makes it the current row (ListRow): the row that had the focus lets it go first.
    function makeCurrent(index) {
        if (index === 0)
            view.positionViewAtBeginning()
        else if (index === view.count - 1)
            view.positionViewAtEnd()
        else
            view.positionViewAtIndex(index, ListView.Contain)
        const row = view.itemAtIndex(index)
        if (row)
            row.forceActiveFocus(Qt.OtherFocusReason)
        view.currentIndex = index
    }

    function pageFrom(from, forward) {
        // The rows at the edge, built as the view stands now, not at its next frame.
        view.forceLayout()
        const edge = view.wholeRowAtEdge(forward)
        if (edge >= 0 && (forward ? edge > from : edge < from))
            return edge
        // At the edge already: the view moves on so that the current row stands at its other
        // edge, and the row at the far edge then is a view further.
        view.positionViewAtIndex(from, forward ? ListView.Beginning : ListView.End)
        const further = view.wholeRowAtEdge(forward)
        return further >= 0 && (forward ? further > from : further < from) ? further : from + (forward ? 1 : -1)
    }

    // The last row that stands whole in view at its bottom (or first at its top); -1 when none is
    // built there.
    function wholeRowAtEdge(bottom) {
        const top = view.contentY
        const end = view.contentY + view.height
        const x = view.width / 2
        let index = -1
        // The edge may fall between two rows, in their spacing.
        for (let inset = 1; index < 0 && inset <= view.spacing + 1; inset += Math.max(1, view.spacing))
            index = view.indexAt(x, bottom ? end - inset : top + inset)
        if (index < 0)
            return -1
        const row = view.itemAtIndex(index)
        const whole = row && row.y >= top - 0.5 && row.y + row.height <= end + 0.5
        return whole ? index : index + (bottom ? -1 : 1)
    }
}
