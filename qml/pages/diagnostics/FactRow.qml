import QtQuick
import Launcher

// A fact of the diagnostics page: its state's dot, its label and its value, and a button that
// opens its folder where it names one.
ListRow {
    id: kv

    required property var entry

    readonly property string itemState: entry.state
    readonly property string shownValue: Texts.wrapping(entry.value)

    readonly property real textLeft: Theme.px(8) + Theme.px(8) + Theme.px(12)
    readonly property real textWidth: Math.max(0, kv.width - kv.textLeft - Theme.px(8))
    // The label's column, the same in every row.
    property real labelWidth: Theme.px(230)
    // The widest word of the shown value, as the view measures it in the value's font.
    property real valueWord: 0
    property font valueFont
    // Beside the label the value has what the label leaves. A value with a word
    // (an identifier such as the Content ID) that would break there but fits the
    // row's whole width goes under the label, so that it breaks nowhere.
    readonly property bool stacked: kv.valueWord > kv.textWidth - kv.labelWidth - Theme.px(12)
                                    && kv.valueWord <= kv.textWidth

    height: Math.max(Theme.px(34), texts.implicitHeight + Theme.px(14))
    radius: Theme.radiusS
    color: kvHover.hovered ? Theme.surfaceHover : "transparent"

    HoverHandler {
        id: kvHover
    }

    Rectangle {
        objectName: "dot"
        x: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(8)
        height: Theme.px(8)
        radius: width / 2
        color: kv.itemState === States.Check.ok ? Theme.ok
             : kv.itemState === States.Check.warn ? Theme.warn
             : kv.itemState === States.Check.error ? Theme.danger : Theme.textFaint
    }

    // The label and the value side by side, or one above the other (see stacked);
    // the folder button takes its room from the value while it shows.
    Item {
        id: texts

        readonly property real valueRoom: kv.textWidth - (folderButton.visible ? folderButton.width + Theme.px(12) : 0)

        x: kv.textLeft
        anchors.verticalCenter: parent.verticalCenter
        width: kv.textWidth
        implicitHeight: kv.stacked ? label.implicitHeight + Theme.px(2) + valueText.implicitHeight
                                   : Math.max(label.implicitHeight, valueText.implicitHeight)
        height: implicitHeight

        Text {
            id: label
            objectName: "label"
            width: kv.stacked ? texts.width : kv.labelWidth
            y: kv.stacked ? 0 : (texts.height - height) / 2
            text: kv.entry.label
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.body
            font.pixelSize: Theme.px(13)
            wrapMode: Text.Wrap
        }
        Text {
            id: valueText
            objectName: "value"
            x: kv.stacked ? 0 : kv.labelWidth + Theme.px(12)
            y: kv.stacked ? label.height + Theme.px(2) : (texts.height - height) / 2
            width: Math.max(0, texts.valueRoom - x)
            text: kv.shownValue
            textFormat: Text.PlainText
            color: kv.itemState === States.Check.unknown ? Theme.textFaint : Theme.text
            font: kv.valueFont
            wrapMode: Text.Wrap
        }
    }
    LButton {
        id: folderButton
        objectName: "folderButton"
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        kind: "ghost"
        iconName: "folder"
        // Also where the keyboard acts on the row: Tab reaches it from there.
        visible: kv.entry.path !== "" && (kvHover.hovered || (kv.focusInside && ViewState.keyboardFocus))
        activeFocusOnTab: kv.current || activeFocus
        onClicked: Saves.reveal(kv.entry.path)
    }
}
