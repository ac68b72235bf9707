import QtQuick
import Launcher

// Stand-in for the settings page: one glass card over the slot it is given.
Item {
    GlassPanel {
        anchors.fill: parent
        anchors.margins: Theme.px(24)
    }
}
