import QtQuick
import Launcher

// Marks what no toast may cover (a notice, a strip, a dialog's buttons, the controls that keep the
// window's foot): the toast host keeps its cards clear of each marked area while it shows and the
// mark is active. Put it inside the area, or beside it with `area` set where the area is laid out
// by a layout.
Item {
    id: mark

    property Item area: parent
    property bool active: true
    // A control along the window's foot (a page's save bar, the shell's navigation): where it
    // lies under the cards' column, the stack stands on it rather than stepping around it, so
    // that the cards keep their corner.
    property bool floor: false

    // The host reads the marks that exist, never the page's items: a mark adds itself here and
    // takes itself away with its page.
    Component.onCompleted: ViewState.toastObstacles = ViewState.toastObstacles.concat([mark])
    Component.onDestruction: ViewState.toastObstacles = ViewState.toastObstacles.filter(other => other !== mark)
}
