import QtQuick
import Launcher

// A list that builds only the rows in view and a few around them, however long it is, and is one
// stop of Tab, as lists are on the desktop: Tab enters at its current row (a ListRow), the arrow,
// page and Home/End keys move that row and bring it into view, and Tab goes on through the current
// row's own controls and then out of the list. A new reading of the entries reaches the view as
// the rows added, removed, moved and changed by the entry's key (KeyedListModel): the rows that
// stay are the same rows, and the current one keeps the focus where it was in it. With its last
// row gone, the window's focus keeper takes the focus on to the control nearest the list.
ListView {
    id: view

    // The entries to show, as the manager gives them: a list of maps...
    property var rows: []
    // ...and the key of an entry's map that makes it the same entry in a new reading (its path).
    property string keyRole
    // Or the manager's own keyed model of them, for a list of thousands that the manager keeps
    // in step by key itself, so that it never crosses into the interface whole.
    property KeyedListModel keyedRows: null

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The keys below move the current row: the view's own move only Up and Down.
    keyNavigationEnabled: false

    model: view.keyedRows ?? listRows

    KeyedListModel {
        id: listRows
        keyRole: view.keyRole
        rows: view.keyedRows ? [] : view.rows
    }

    Connections {
        target: view.model
        // The view applies a model's changes at its next layout: until then its current index
        // is the one before, and a key pressed meanwhile would act on another entry. A row with
        // the focus that moved away stays in view, where the keys act.
        function onRowsChanged() {
            view.forceLayout()
            if (view.activeFocus && view.currentIndex >= 0 && !view.standsWhole(view.currentIndex))
                view.bringIntoView(view.currentIndex)
        }
    }

    Keys.onPressed: event => view.moveByKey(event)

    // The row the keys brought into view, kept there while the rows around it settle: a row's
    // own layout gives it its height only at the next frame, which moves the rows below it. Let
    // go once the view is scrolled by other means or another row becomes current.
    property int keptInView: -1
    property bool positioning: false
    onContentYChanged: {
        if (!view.positioning)
            view.keptInView = -1
    }
    onCurrentIndexChanged: {
        if (view.currentIndex !== view.keptInView)
            view.keptInView = -1
    }
    onContentHeightChanged: {
        if (view.keptInView >= 0 && !view.standsWhole(view.keptInView))
            view.bringIntoView(view.keptInView)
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
        view.keptInView = index
        view.bringIntoView(index)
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
        return view.standsWhole(index) ? index : index + (bottom ? -1 : 1)
    }

    // The view places rows it has not built yet by the height of those it has: where rows differ
    // in height (a backup's facts that wrap), a place taken before the rows around it are built
    // misses by what they differ. It is taken again once they are, until it holds.
    function bringIntoView(index) {
        view.positioning = true
        for (let attempt = 0; attempt < 4; ++attempt) {
            if (index === 0)
                view.positionViewAtBeginning()
            else if (index === view.count - 1)
                view.positionViewAtEnd()
            else
                view.positionViewAtIndex(index, ListView.Contain)
            view.forceLayout()
            if (view.standsWhole(index))
                break
        }
        view.positioning = false
    }

    // The row is built and stands in view from its top to its bottom.
    function standsWhole(index) {
        const row = view.itemAtIndex(index)
        return row !== null && row.y >= view.contentY - 0.5 && row.y + row.height <= view.contentY + view.height + 0.5
    }
}
