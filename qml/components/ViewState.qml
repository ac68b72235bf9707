pragma Singleton
import QtQuick

// What the window's views share of the state of the interface, beside the theme's style: where
// dialogs stand and how many are open, whether the keyboard is in use, what no toast may cover,
// and where the settings page was. The root window and the parts named here write it; views only
// read it.
QtObject {
    id: state

    // The layer above the pages where the dialogs stand; the root window sets it.
    property Item overlay: null
    // How many dialogs stand open over the window; each dialog counts itself. While one does, the
    // window's page keys do nothing: the page behind the dialog must not change under it.
    property int openDialogs: 0
    // Whether the keyboard moved the focus last (Tab, Shift+Tab, a shortcut) rather than a click.
    // The root window keeps it from the reasons its focus moves for.
    property bool keyboardFocus: false
    // The marks (ToastObstacle) of what no toast may cover, the controls that keep the window's
    // foot among them: each adds and removes itself.
    property var toastObstacles: []
    // Where the settings page was (its section and how far its list was scrolled), kept for the
    // page that a change of design builds anew with its shell; the page keeps it up to date.
    property string settingsSection: ""
    property real settingsScroll: 0

    // Whether the control draws its focus mark: where the keyboard put the focus, and also where
    // the focus comes back by itself while the keyboard is in use (a dialog closed with Escape, a
    // button enabled again after the action it started, the window active again), for which
    // Qt's visualFocus is false. Never for focus that a click gave, except on a dialog's default
    // answer (`isDefault`), whose mark says what Enter does.
    function marksFocus(control) {
        return control.visualFocus
               || (control.activeFocus && state.keyboardFocus && control.focusReason !== Qt.MouseFocusReason)
               || (control.activeFocus && control.isDefault === true)
    }
}
