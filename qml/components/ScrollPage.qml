import QtQuick
import QtQuick.Controls.Basic
import Launcher

Flickable {
    id: page

    default property alias content: column.data
    property alias spacing: column.spacing
    property int padding: Theme.px(4)

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * padding
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    pressDelay: 0

    Column {
        id: column
        objectName: "column"
        x: page.padding
        y: page.padding
        width: page.width - 2 * page.padding - Theme.px(8)
        spacing: Theme.px(12)
    }

    ScrollBar.vertical: ScrollBar {
        id: bar
        policy: page.contentHeight > page.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

        contentItem: Rectangle {
            implicitWidth: Theme.px(5)
            radius: width / 2
            color: Qt.rgba(1, 1, 1, bar.pressed ? 0.4 : bar.hovered ? 0.3 : 0.18)
        }
    }
}
