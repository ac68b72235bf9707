import QtQuick
import QtQuick.Layouts
import Launcher

GlassPanel {
    id: tile

    property string icon: "info"
    property string caption: ""
    property string value: ""
    property string sub: ""
    property color tone: Theme.accent
    property bool clickable: false

    signal activated()

    radius: Theme.radiusL
    implicitWidth: Theme.px(220)
    implicitHeight: column.implicitHeight + Theme.px(32)

    Rectangle {
        objectName: "wash"
        anchors.fill: parent
        radius: tile.radius
        color: tile.clickable && mouse.containsMouse ? Theme.surfaceHover : "transparent"

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }
    }

    ColumnLayout {
        id: column
        objectName: "column"
        anchors.fill: parent
        anchors.margins: Theme.px(16)
        spacing: Theme.px(6)

        RowLayout {
            spacing: Theme.px(8)
            Layout.fillWidth: true

            Rectangle {
                objectName: "badge"
                Layout.preferredWidth: Theme.px(28)
                Layout.preferredHeight: Theme.px(28)
                radius: Theme.radiusS
                color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.16)

                AppIcon {
                    anchors.centerIn: parent
                    name: tile.icon
                    size: Theme.px(16)
                    color: tile.tone
                }
            }

            Text {
                objectName: "caption"
                Layout.fillWidth: true
                text: tile.caption
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.display
                font.pixelSize: Theme.px(13)
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1.2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.px(10)
                elide: Text.ElideRight
            }
        }

        Text {
            objectName: "value"
            Layout.fillWidth: true
            text: tile.value
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Theme.px(24)
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.px(15)
            elide: Text.ElideRight
        }

        Text {
            objectName: "sub"
            Layout.fillWidth: true
            visible: tile.sub !== ""
            text: tile.sub
            textFormat: Text.PlainText
            color: Theme.textFaint
            font.family: Theme.body
            font.pixelSize: Theme.px(12)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: tile.clickable
        hoverEnabled: tile.clickable
        cursorShape: tile.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.activated()
    }
}
