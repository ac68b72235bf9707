import QtQuick
import Launcher

// What the window and its focus keeper ask of the shell of every concept, declared once: a shell
// that leaves a part of it out fails where it is built (a required property left unset), not
// only in the tests of its own concept.
Item {
    // The window's page. The shell shows it and never sets it: it asks the window through
    // navigate(). Written out, as the page stack's: a value that waits for a binding's first
    // evaluation would reach the stack as a change of page.
    property string page: "home"

    signal navigate(string page)

    // The page on show and its entry of the navigation: where the window's focus keeper takes the
    // focus on when what held it goes.
    required property Item shownPage
    required property Item shownEntry
}
