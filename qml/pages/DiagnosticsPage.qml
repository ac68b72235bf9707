import QtQuick
import Launcher

// Stand-in for the diagnostics page: one glass card; the diagnostics are gathered once per page
// unless a refresh already runs.
Item {
    Component.onCompleted: {
        if (!Diag.loading)
            Diag.refresh();
    }

    GlassPanel {
        anchors.fill: parent
        anchors.margins: Theme.px(24)
    }
}
