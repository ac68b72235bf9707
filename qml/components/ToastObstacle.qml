import QtQuick
import Launcher

// Marks what no toast may cover (a notice, a strip, a dialog's buttons): the toast host keeps its
// cards clear of each marked area while it shows and the mark is active. Put it inside the area,
// or beside it with `area` set where the area is laid out by a layout.
Item {
    id: mark

    property Item area: parent
    property bool active: true

    // The host reads the marks that exist, never the page's items: a mark adds itself here and
    // takes itself away with its page.
    Component.onCompleted: Theme.toastObstacles = Theme.toastObstacles.concat([mark])
    Component.onDestruction: Theme.toastObstacles = Theme.toastObstacles.filter(other => other !== mark)
}
