import QtQuick
import QtQuick.Controls.Basic
import Launcher

ComboBox {
    id: control

    property var choices: []
    property string current: ""

    signal picked(string value)

    // Follows the list's visibility.
    property bool listShown: false
    // The list is built the first time the box may open: the pointer over it, the focus on it or
    // a touch on it all come before the press or key that opens it. The base control builds its
    // list when the box is built, and the list cost as much as the rest of the box.
    readonly property bool approached: hovered || activeFocus || pressed

    onApproachedChanged: if (approached && !popup) popup = listComponent.createObject(control)

    // The index of the choice whose value is the value in force; strict, so the number 60 never
    // matches the text "60". Bound through the row count too: a box's first list counts its rows
    // only once the box is complete.
    function matchingIndex() {
        control.count
        const list = control.choices || []
        for (let i = 0; i < list.length; ++i) {
            if (list[i] && list[i].value === control.current)
                return i
        }
        return -1
    }

    model: choices
    textRole: "label"
    valueRole: "value"
    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    implicitWidth: Theme.px(280)
    // Taller when the value in force wraps: a choice's value shows whole. Measured apart from the
    // shown text, whose size is the box's own: reading that back while a layout sizes the box
    // loops. A layout gives the box the width it asks for; only a narrower one counts.
    implicitHeight: Math.max(Theme.px(36), Math.ceil(valueHeight.implicitHeight) + Theme.px(12))
    leftPadding: 0
    rightPadding: 0
    opacity: enabled ? 1 : 0.45
    currentIndex: matchingIndex()
    // The base control puts a new model's first row in force, though the index's binding may
    // have run before it for the same new list (which binding hears of a new list first changes
    // as bindings run again): the binding is set anew once the new model is in, so a rebuilt
    // list of as many rows (another language, a file read again) never shows its first choice.
    onModelChanged: control.currentIndex = Qt.binding(control.matchingIndex)
    displayText: currentIndex >= 0 && currentIndex < choices.length ? String(choices[currentIndex].label ?? "") : current

    onActivated: index => {
        const choice = control.choices[index]
        // The base control moved its index to the activated row; the box shows the value in force
        // again, so a pick the owner did not take (or a disabled row) does not stay shown. This
        // comes before the pick: an owner may destroy the box from inside `picked`.
        control.currentIndex = Qt.binding(control.matchingIndex)
        if (choice && choice.enabled !== false)
            control.picked(choice.value)
    }

    background: Rectangle {
        radius: Theme.radiusM
        color: Qt.rgba(1, 1, 1, control.pressed || control.listShown ? 0.1 : control.hovered ? 0.08 : 0.05)
        border.width: 1
        border.color: control.listShown ? Theme.accent : Theme.stroke

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }

        FocusRing {
            control: control
        }
    }

    contentItem: Text {
        id: shown
        objectName: "shownValue"
        leftPadding: Theme.px(12)
        rightPadding: Theme.px(34)
        text: control.displayText
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.body
        font.pixelSize: Theme.px(13)
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    Text {
        id: valueHeight
        visible: false
        width: control.width > 0 ? Math.min(control.implicitWidth, control.width) : control.implicitWidth
        leftPadding: shown.leftPadding
        rightPadding: shown.rightPadding
        text: control.displayText
        textFormat: Text.PlainText
        font: shown.font
        wrapMode: Text.Wrap
    }

    indicator: AppIcon {
        name: "chevron-down"
        size: Theme.px(16)
        color: Theme.textDim
        x: control.width - width - Theme.px(12)
        y: (control.height - height) / 2
        rotation: control.listShown ? 180 : 0

        Behavior on rotation {
            NumberAnimation {
                duration: Theme.fast
            }
        }
    }

    delegate: ItemDelegate {
        id: row

        required property var modelData
        required property int index

        readonly property string reason: String(modelData.reason ?? "")
        readonly property bool showsReason: !enabled && reason !== ""

        width: ListView.view ? ListView.view.width : implicitWidth
        enabled: modelData.enabled !== false
        hoverEnabled: true
        highlighted: index === control.highlightedIndex
        implicitHeight: label.implicitHeight + (showsReason ? reasonText.implicitHeight + Theme.px(4) : 0)
                        + Theme.px(16)

        background: Rectangle {
            radius: Theme.radiusS
            color: row.highlighted || row.hovered ? Theme.surfaceHover : "transparent"
        }

        contentItem: Column {
            spacing: Theme.px(2)
            leftPadding: Theme.px(6)

            Row {
                spacing: Theme.px(8)

                AppIcon {
                    objectName: "check"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: Theme.px(14)
                    color: Theme.accent
                    opacity: row.modelData.value === control.current ? 1 : 0
                }

                Text {
                    id: label
                    objectName: "label"
                    width: row.width - Theme.px(40)
                    text: String(row.modelData.label ?? "")
                    textFormat: Text.PlainText
                    color: row.enabled ? Theme.text : Theme.textFaint
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    wrapMode: Text.Wrap
                }
            }

            Text {
                id: reasonText
                objectName: "reason"
                visible: row.showsReason
                leftPadding: Theme.px(22)
                width: row.width - Theme.px(16)
                text: row.reason
                textFormat: Text.PlainText
                color: Theme.textFaint
                font.family: Theme.body
                font.pixelSize: Theme.px(11)
                wrapMode: Text.Wrap
            }
        }
    }

    popup: null

    Component {
        id: listComponent

        Popup {
            id: listPopup

            x: 0
            onVisibleChanged: control.listShown = visible
            y: control.height + Theme.px(4)
            width: Math.max(control.width, Theme.px(260))
            implicitHeight: Math.min(list.contentHeight + Theme.px(12), Theme.px(380))
            padding: Theme.px(6)

            enter: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: Theme.fast
                }
            }
            exit: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: Theme.fast
                }
            }

            background: Rectangle {
                radius: Theme.radiusM
                color: Theme.surfaceSolid
                border.width: 1
                border.color: Theme.strokeStrong
            }

            contentItem: ListView {
                id: list
                clip: true
                implicitHeight: contentHeight
                model: listPopup.visible ? control.delegateModel : null
                currentIndex: control.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds

                ScrollIndicator.vertical: ScrollIndicator {}
            }
        }
    }
}
