import QtQuick
import Launcher

// Keeps the keyboard's place while an action runs. A control that starts some work is often
// disabled by it (Clear once nothing is left to clear) and Qt then leaves the focus on the nearest
// scope above it, where no control shows it and the next Tab starts at the top of the window. Here
// the focus goes on to the control nearest the one that held it and comes back to that one as soon
// as it is enabled again. The mark follows the window's rule: it shows where the keyboard was in
// use.
QtObject {
    id: keeper

    required property Window window

    // The control the user left the focus on, and the one that stands in while it cannot take it.
    property Item held: null
    property Item standIn: null

    // Called whenever the window's focus moves.
    function focusMoved() {
        const item = keeper.window.activeFocusItem
        if (item && item.activeFocusOnTab) {
            if (item !== keeper.standIn) {
                keeper.held = item
                keeper.standIn = null
            }
        } else if (keeper.held && Keyboard.fellFrom(keeper.window, keeper.held)) {
            // After the bindings that disabled it have all run: a control disabled for a moment
            // and enabled again in the same turn keeps its place.
            Qt.callLater(keeper.placeFocus)
        }
    }

    function placeFocus() {
        const held = keeper.held
        if (!held || !keeper.window.active || !Keyboard.fellFrom(keeper.window, held))
            return
        if (Keyboard.takesFocus(held)) {
            held.forceActiveFocus()
            return
        }
        const near = Keyboard.nearestStop(held)
        if (near) {
            keeper.standIn = near
            near.forceActiveFocus()
        }
    }

    // It gets the focus back from its stand-in, unless the user has moved it since.
    function heldEnabled() {
        const held = keeper.held
        if (!held || !keeper.window.active || !Keyboard.takesFocus(held))
            return
        const current = keeper.window.activeFocusItem
        if ((keeper.standIn && current === keeper.standIn) || Keyboard.fellFrom(keeper.window, held))
            held.forceActiveFocus()
    }

    // The control that started the work can take the focus again, or the window is back.
    readonly property bool heldReady: keeper.held !== null && keeper.window.active && Keyboard.takesFocus(keeper.held)
    onHeldReadyChanged: {
        if (keeper.heldReady)
            Qt.callLater(keeper.heldEnabled)
    }
}
