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
    // How many lines the value and the sub line take, decided from the texts' own widths on one
    // line, so the tile's height follows its width and nothing else. A value that does not fit
    // at its smallest size wraps onto a second line at that size instead of losing its end.
    readonly property real textWidth: Math.max(0, width - 2 * Theme.px(16))
    readonly property int valueLines: exceeds(valueAtMinimum.advanceWidth) ? 2 : 1
    readonly property int subLines: sub === "" ? 0 : exceeds(subWidth.advanceWidth) ? 2 : 1

    signal activated()

    // Rounded up against a whole pixel less, so a text that only just fits by one measure and
    // wraps by the other is given its second line.
    function exceeds(advance) {
        return Math.ceil(advance) > Math.floor(textWidth) - 1
    }

    radius: Theme.radiusL
    implicitWidth: Theme.px(220)
    implicitHeight: column.implicitHeight + Theme.px(32)

    // The texts' widths on one line, measured as their Text items measure them.
    TextMetrics {
        id: valueAtMinimum
        font: minimumValueFont.font
        text: tile.value
    }

    TextMetrics {
        id: subWidth
        font: subFont.font
        text: tile.sub
    }

    FontMetrics {
        id: minimumValueFont
        font.family: Theme.display
        font.pixelSize: Theme.px(15)
        font.weight: Font.Bold
    }

    FontMetrics {
        id: valueFont
        font.family: Theme.display
        font.pixelSize: Theme.px(24)
        font.weight: Font.Bold
    }

    FontMetrics {
        id: subFont
        font.family: Theme.body
        font.pixelSize: Theme.px(12)
    }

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
        // At the top of a tile that a row stretches to a taller neighbour, spaced as always.
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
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
            readonly property bool wraps: tile.valueLines > 1

            objectName: "value"
            Layout.fillWidth: true
            Layout.preferredHeight: wraps ? 2 * Math.ceil(minimumValueFont.height)
                                          : Math.ceil(valueFont.height)
            // A size keeps its unit where the value wraps.
            text: Texts.wrapping(tile.value)
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: wraps ? Theme.px(15) : Theme.px(24)
            font.weight: Font.Bold
            fontSizeMode: wraps ? Text.FixedSize : Text.HorizontalFit
            minimumPixelSize: Theme.px(15)
            verticalAlignment: Text.AlignVCenter
            wrapMode: wraps ? Text.Wrap : Text.NoWrap
            maximumLineCount: tile.valueLines
            elide: Text.ElideRight
        }

        Text {
            objectName: "sub"
            Layout.fillWidth: true
            Layout.preferredHeight: tile.subLines * Math.ceil(subFont.height)
            visible: tile.sub !== ""
            text: Texts.wrapping(tile.sub)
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
