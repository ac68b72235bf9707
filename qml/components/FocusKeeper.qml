import QtQuick
import Launcher

// The one owner of the keyboard's focus when what holds it goes away. A control that is hidden,
// disabled or destroyed under the focus leaves it on a scope above it, or nowhere, where no
// control shows it and the next Tab starts from the top of the window. Here the focus goes on to
// the nearest control that takes it, in the order of Tab, inside the same page (else to the shown
// page's navigation entry), and comes back to the control that held it as soon as that one can
// take it again. A control destroyed with its page or screen and built anew (a change of design)
// gets it back by its name; what a detection screen held goes to the chosen game's first control
// (Play on home). A row of a list that goes alone (the list read again without it) leaves the
// focus to the control nearest the list. A panel that goes with the focus in it (the settings'
// save bar) may say where its focus goes back: its `focusGoesBackTo()`, asked while its
// `leaving` is true, and the panel's controls count as gone from then on, faded out or not.
// The mark follows the window's rule: it shows where the keyboard was in use. Dialogs give their
// focus back themselves, and what they cannot give back falls here like anything else. The shell
// declares the page on show (`shownPage`) and its navigation's entry (`shownEntry`), as its base
// type, Shell, requires.
QtObject {
    id: keeper

    required property Window window
    // The loaders of the shell and of the detection screen, the page the shell shows, and the
    // dialogs' layer, whose focus is the dialogs' own.
    required property Loader shellLoader
    required property Loader detectionLoader
    property string page: ""
    property Item overlay: null

    // The control the user left the focus on, and the one that stands in while it cannot take it.
    property Item held: null
    property Item standIn: null
    // Where the held control stood, to go on from when it is destroyed: its name, the page it was
    // on ("" outside the shell's pages), whether it was on a detection screen, the item around
    // it, and the list whose row held it.
    property string heldName: ""
    property string heldPage: ""
    property bool heldOnDetection: false
    property Item heldScope: null
    property Item heldList: null

    // The shell the loader holds, by the type that declares the contract: an item of another
    // type is refused where the loader builds it.
    readonly property Shell shell: keeper.shellLoader.item
    readonly property Item shownPage: keeper.shell ? keeper.shell.shownPage : null
    readonly property Item shownEntry: keeper.shell ? keeper.shell.shownEntry : null

    // Called whenever the window's focus moves.
    function focusMoved() {
        const item = keeper.window.activeFocusItem
        const before = keeper.lastItem
        keeper.lastItem = item
        if (item && keeper.overlay && Keyboard.encloses(keeper.overlay, item))
            return
        // A dialog that closed with nothing to give its focus back to left it nowhere.
        if (before && keeper.overlay && Keyboard.encloses(keeper.overlay, before) && !keeper.isStop(item)) {
            keeper.dialogLeftIt = true
            keeper.settleLater()
            return
        }
        if (keeper.isStop(item)) {
            if (item !== keeper.standIn)
                keeper.hold(item)
        } else if (keeper.fell(item)) {
            keeper.settleLater()
        }
    }

    // The held control while it stands in the window: a page or screen that goes takes its items
    // out of the window before it destroys them.
    function heldInWindow() {
        const held = keeper.held
        return held && Keyboard.encloses(keeper.window.contentItem, held) ? held : null
    }

    function isStop(item) {
        return item !== null && item.activeFocusOnTab && item.visible && item.enabled && !Keyboard.leaving(item)
    }

    // The control can have the focus now: shown, enabled, a stop of Tab, not in a panel that goes.
    function takes(item) {
        return Keyboard.takesFocus(item) && !Keyboard.leaving(item)
    }

    function hold(item) {
        keeper.held = item
        keeper.standIn = null
        keeper.heldName = item.objectName
        keeper.heldScope = item.parent
        keeper.heldList = Keyboard.listOf(item)
        keeper.heldOnDetection = Keyboard.encloses(keeper.detectionLoader, item)
        keeper.heldPage = Keyboard.encloses(keeper.shownPage, item) ? keeper.page : ""
    }

    // Whether the focus fell off the held control: it is nowhere, on something hidden or disabled,
    // or on a scope around where the control stood.
    function fell(item) {
        if (keeper.held === null && keeper.heldName === "" && !keeper.heldOnDetection)
            return false
        if (!item || !item.visible || !item.enabled || Keyboard.leaving(item))
            return true
        if (item.activeFocusOnTab)
            return false
        const held = keeper.heldInWindow()
        if (held)
            return Keyboard.fellFrom(keeper.window, held)
        return [keeper.heldScope, keeper.heldList, keeper.shellLoader, keeper.detectionLoader, keeper.window.contentItem]
            .some(around => around && Keyboard.encloses(item, around))
    }

    // After the bindings that hid or disabled the control have all run: a control disabled for a
    // moment and enabled again in the same turn keeps its place, and a page or screen built anew
    // in that turn is there to take the focus.
    property bool settling: false
    property Item lastItem: null
    property bool dialogLeftIt: false
    function settleLater() {
        if (keeper.settling)
            return
        keeper.settling = true
        Qt.callLater(keeper.settle)
    }

    function settle() {
        keeper.settling = false
        if (!keeper.window.active)
            return
        const item = keeper.window.activeFocusItem
        if (item && keeper.overlay && Keyboard.encloses(keeper.overlay, item))
            return
        const heldBack = keeper.held !== null && keeper.takes(keeper.held)
                         && (item === keeper.standIn || item === null)
        const leftByDialog = keeper.dialogLeftIt && !keeper.isStop(item)
        keeper.dialogLeftIt = false
        if (!heldBack && !leftByDialog && !keeper.fell(item))
            return
        // The game chosen on a detection screen: the keys go on at its first control.
        if (!keeper.heldInWindow() && keeper.heldOnDetection && keeper.shownPage) {
            const first = Keyboard.firstControlIn(keeper.shownPage)
            if (first)
                keeper.hold(first)
        }
        const back = keeper.goesBackTo()
        const target = back || keeper.target()
        if (!target || target === item)
            return
        // Where a panel that goes sends its focus, the focus stays: nothing comes back to the
        // panel when it shows again.
        if (!back && target !== keeper.held)
            keeper.standIn = target
        target.forceActiveFocus()
    }

    // Where the panel that goes with the held control sends the focus; null when it says nothing
    // or that control cannot take it.
    function goesBackTo() {
        const held = keeper.heldInWindow()
        if (!held || keeper.takes(held))
            return null
        const back = Keyboard.focusGoesBackFrom(held)
        return back && keeper.takes(back) ? back : null
    }

    // Where the focus goes: the held control where it can take it, else the nearest control in
    // the order of Tab in its page, else the shown page's entry.
    function target() {
        const held = keeper.heldInWindow()
        if (held && keeper.takes(held))
            return held
        const page = keeper.shownPage
        const detection = keeper.detectionLoader.item
        const area = page || detection
        if (held && area && Keyboard.encloses(area, held) && (area !== page || keeper.heldPage === keeper.page)) {
            const near = Keyboard.nearestInOrder(held, area)
            if (near)
                return near
        }
        if (!held && area && (keeper.heldPage === keeper.page || area === detection)) {
            // Destroyed alone (a row of a list, or a control whose panel stays): the nearest
            // control from where it stood. Destroyed with what was around it, and built anew: the
            // control of the same name.
            const stays = around => around && Keyboard.encloses(area, around) && Keyboard.encloses(keeper.window.contentItem, around)
            const scope = [keeper.heldScope, keeper.heldList].find(stays)
            if (scope) {
                const near = Keyboard.nearestInOrder(scope, area)
                if (near)
                    return near
            } else {
                const same = keeper.heldName !== "" ? Keyboard.descendant(area, keeper.heldName) : null
                if (same && keeper.takes(same))
                    return same
            }
        }
        const entry = keeper.shownEntry
        if (entry && keeper.takes(entry))
            return entry
        return area ? Keyboard.stopInOrder(area, area, true, null) : null
    }

    // Qt leaves the focus on a control whose page, panel or line is hidden, or that is disabled
    // with it: the keys would go to a control no one sees.
    readonly property bool heldGone: keeper.held !== null && keeper.held.activeFocus
                                     && !(keeper.held.visible && keeper.held.enabled && !Keyboard.leaving(keeper.held))
    onHeldGoneChanged: {
        if (keeper.heldGone)
            keeper.settleLater()
    }

    // The control that held the focus can take it again, or the window is back.
    readonly property bool heldReady: keeper.held !== null && keeper.window.active && keeper.takes(keeper.held)
    onHeldReadyChanged: {
        if (keeper.heldReady)
            keeper.settleLater()
    }
}
