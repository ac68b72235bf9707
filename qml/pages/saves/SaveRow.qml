import QtQuick
import QtQuick.Layouts
import Launcher

// A save of the game in the saves page's list: its picture, its name, the game's own line about
// it and its facts, and a button that opens its folder.
ListRow {
    id: save

    required property var entry
    // The facts' outline, the same for the page's every row.
    property color factsOutline

    // A save's folder opens, as its folder button does.
    onActivated: saveFolderButton.clicked()

    height: Theme.px(92)
    radius: Theme.radiusM
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Theme.stroke

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(10)
        spacing: Theme.px(12)

        Rectangle {
            Layout.preferredWidth: Theme.px(72)
            Layout.preferredHeight: Theme.px(72)
            radius: Theme.radiusS
            color: Theme.bg2
            clip: true

            Image {
                objectName: "thumbnail"
                anchors.fill: parent
                source: save.entry.icon
                visible: save.entry.icon !== ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                // Save pictures can be large; the row never needs more.
                sourceSize: Qt.size(144, 144)
            }
            AppIcon {
                objectName: "thumbnailFallback"
                anchors.centerIn: parent
                name: "saves"
                size: Theme.px(28)
                color: Theme.textFaint
                visible: save.entry.icon === ""
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.px(2)

            Text {
                objectName: "saveName"
                Layout.fillWidth: true
                text: Texts.line(save.entry.title !== "" ? save.entry.title : save.entry.dir)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.body
                font.pixelSize: Theme.px(14)
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                objectName: "saveSubtitle"
                Layout.fillWidth: true
                visible: save.entry.subtitle !== ""
                text: Texts.line(save.entry.subtitle)
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.px(12)
                elide: Text.ElideRight
            }
            Text {
                objectName: "saveFacts"
                Layout.fillWidth: true
                text: [App.formatDate(save.entry.modified), save.entry.size,
                       Texts.line(save.entry.dir)].join(" · ")
                textFormat: Text.PlainText
                color: Theme.textFaint
                font.family: Theme.body
                font.pixelSize: Theme.px(11)
                elide: Text.ElideRight
                style: Text.Outline
                styleColor: save.factsOutline
            }
        }

        LButton {
            id: saveFolderButton
            objectName: "saveFolderButton"
            activeFocusOnTab: save.current || activeFocus
            compact: true
            kind: "ghost"
            iconName: "folder"
            onClicked: Saves.reveal(save.entry.path)
        }
    }
}
