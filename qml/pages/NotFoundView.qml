import QtQuick
import Launcher

// Stand-in for the not-found screen: what happened and the folder the search started from.
Item {
    Column {
        anchors.centerIn: parent
        width: Theme.px(640)
        spacing: Theme.px(20)

        Text {
            width: parent.width
            text: qsTr("No supported game found")
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Theme.px(32)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        GlassPanel {
            width: parent.width
            height: Theme.px(72)

            Text {
                anchors.centerIn: parent
                width: Theme.px(592)
                textFormat: Text.PlainText
                text: App.searchedFolder
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.fontBody
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
