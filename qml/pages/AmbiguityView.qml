import QtQuick
import Launcher

// Stand-in for the ambiguity screen: one card per candidate, each naming its folder.
Item {
    Column {
        anchors.centerIn: parent
        spacing: Theme.px(16)

        Repeater {
            model: App.detectionCandidates

            delegate: GlassPanel {
                id: card

                required property var modelData

                width: Theme.px(640)
                height: Theme.px(72)

                Text {
                    anchors.centerIn: parent
                    width: card.width - Theme.px(48)
                    textFormat: Text.PlainText
                    text: String(card.modelData.root || "")
                    color: Theme.textDim
                    font.family: Theme.body
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
