import QtQuick
import QtQuick.Controls.Basic
import Launcher

AbstractButton {
    id: control

    property string iconName: ""
    property bool selected: false
    property string kind: "pill"

    readonly property bool rail: kind === "rail"
    readonly property bool list: kind === "list"
    readonly property bool pill: kind === "pill"
    // The row's width in the selected look, whatever the look now: the label is bold there, and
    // a list sized to its entries must not change its width when the selection moves.
    readonly property real selectedRowWidth: {
        const row = content.item?.positioner
        return row ? row.x + Theme.px(17) + row.spacing + boldLabel.advanceWidth : 0
    }

    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    Keys.onPressed: event => Keyboard.pressOnEnter(control, event)
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    implicitWidth: rail ? Theme.px(84) : list ? Theme.px(200) : (content.item?.positioner.implicitWidth ?? 0) + Theme.px(30)
    implicitHeight: rail ? Theme.px(64) : list ? Theme.px(40) : Theme.px(38)

    background: Rectangle {
        id: face
        radius: control.pill ? height / 2 : Theme.radiusM
        color: {
            if (control.selected)
                return control.rail ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                                    : Qt.rgba(1, 1, 1, 0.12)
            return control.hovered ? Theme.surfaceHover : "transparent"
        }

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }

        Rectangle {
            objectName: "marker"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(3)
            height: parent.height / 2
            radius: 2
            color: Theme.accent
            visible: control.selected && !control.pill
        }

        FocusRing {
            control: control
            offset: 2
        }
    }

    TextMetrics {
        id: boldLabel
        text: control.text
        font.family: Theme.body
        font.pixelSize: Theme.px(13)
        font.weight: Font.DemiBold
    }

    // Only the look of the button's kind is built: a page of list entries built the rail's
    // column too, for every entry, and never showed it.
    contentItem: Loader {
        id: content
        sourceComponent: control.rail ? railContent : rowContent
    }

    Component {
        id: rowContent

        Item {
            readonly property Item positioner: row

            Row {
                id: row
                objectName: "row"
                anchors.verticalCenter: parent.verticalCenter
                x: control.pill ? (parent.width - width) / 2 : control.list ? Theme.px(14) : 0
                spacing: Theme.px(10)

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: control.iconName
                    size: Theme.px(17)
                    color: control.selected ? Theme.text : Theme.textDim
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.text
                    textFormat: Text.PlainText
                    color: control.selected ? Theme.text : Theme.textDim
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    font.weight: control.selected ? Font.DemiBold : Font.Normal
                }
            }
        }
    }

    Component {
        id: railContent

        Item {
            Column {
                objectName: "column"
                anchors.centerIn: parent
                spacing: Theme.px(5)

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: control.iconName
                    size: Theme.px(20)
                    color: control.selected ? Theme.accent : Theme.textDim
                }

                Text {
                    objectName: "railLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, control.width - 6)
                    text: control.text
                    textFormat: Text.PlainText
                    color: control.selected ? Theme.text : Theme.textDim
                    font.family: Theme.body
                    font.pixelSize: Theme.px(11)
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
