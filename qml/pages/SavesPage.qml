import QtQuick
import Launcher

// Stand-in for the saves page: one glass card; the save list is read once per page.
Item {
    Component.onCompleted: Saves.refresh()

    GlassPanel {
        anchors.fill: parent
        anchors.margins: Theme.px(24)
    }
}
