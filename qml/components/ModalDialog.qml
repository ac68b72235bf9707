import QtQuick
import QtQuick.Layouts
import Launcher

Item {
    id: dialog

    property string title: ""
    property string text: ""
    property string icon: "info"
    property color tone: Theme.accent2
    property string acceptText: qsTr("OK")
    property string rejectText: ""
    property string acceptKind: "primary"
    property int cardWidth: Theme.px(560)
    property bool opened: false
    // A third answer beside accepting and cancelling, at the row's left end; no button while
    // empty.
    property string alternativeText: ""
    property string alternativeKind: "danger"
    default property alias content: contentArea.data
    readonly property alias buttonRow: buttons
    // A toast over the buttons would take the click meant for them.
    ToastObstacle {
        area: buttons
        active: dialog.opened
    }

    // The dialog opens with the focus and its mark on the accept button, so that Enter gives that
    // answer at once; otherwise the dialog itself takes the focus and the first Tab enters it.
    property bool acceptByDefault: false
    // Where the keyboard focus was before the dialog took it, so closing can give it back. The
    // dialog's own: it is set as the dialog opens, and others ask focusGoesBackTo().
    property Item focusBefore: null

    signal accepted()
    signal rejected()
    signal alternativeChosen()

    function encloses(item) {
        return Keyboard.encloses(dialog, item)
    }

    function holdsFocus() {
        return dialog.encloses(dialog.Window.activeFocusItem)
    }

    function moveFocus(forward) {
        const start = dialog.Window.activeFocusItem
        const first = start.nextItemInFocusChain(forward)
        let item = first
        while (item && !dialog.encloses(item)) {
            item = item.nextItemInFocusChain(forward)
            // Round the whole chain without a stop inside: the focus stays where it is.
            if (item === first)
                return
        }
        if (item)
            item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    // A dialog opened from the answer of another, which still closes (the log shown from "It could
    // not be opened"), goes on from the control that opened the first: closing, it gives the focus
    // back there, not to the first dialog that is gone by then.
    function open() {
        const current = dialog.Window.activeFocusItem
        if (!dialog.holdsFocus())
            dialog.focusBefore = current && current.closingDialog ? current.closingDialog.focusGoesBackTo() : current
        dialog.closing = false
        dialog.opened = true
        dialog.forceActiveFocus()
        if (dialog.acceptByDefault)
            acceptButton.forceActiveFocus()
    }

    // From the answer until the dialog has faded out and its answer's handlers have run, the keys
    // go nowhere: a second Enter pressed at once would otherwise give the answer again, or press
    // the control under the dialog that the focus went back to. Then the focus goes back to the
    // control that had it when the dialog opened.
    property bool closing: false

    function close() {
        const held = dialog.holdsFocus()
        if (held) {
            dialog.closing = true
            keySink.forceActiveFocus()
        }
        dialog.opened = false
        if (held)
            Qt.callLater(dialog.finishClosing)
    }

    function finishClosing() {
        if (!dialog.closing || dialog.opacity > 0)
            return
        // Unless a dialog opened from the answer has taken the focus on.
        if (keySink.activeFocus) {
            const target = dialog.focusGoesBackTo()
            dialog.focusBefore = null
            // Where the control that opened it cannot take it (the answer disabled it, or it went
            // with its page), the focus falls, and the window's focus keeper takes it on to the
            // control nearest to that one, or to the page's entry.
            if (target && Keyboard.takesFocus(target))
                target.forceActiveFocus()
            else
                keySink.focus = false
        }
        dialog.closing = false
    }

    // The control the focus goes back to as the dialog closes: the one that had it when the
    // dialog opened, or, for a dialog opened from another's answer, the one the first goes back to.
    function focusGoesBackTo() {
        return dialog.focusBefore
    }

    // An answer counts once: a button pressed again while the dialog closes gives nothing.
    function answer(signal) {
        if (!dialog.opened)
            return
        dialog.close()
        signal()
    }

    onOpenedChanged: {
        ViewState.openDialogs += dialog.opened ? 1 : -1
        dialog.fadeTo(dialog.opened ? 1 : 0)
    }
    Component.onDestruction: {
        if (dialog.opened)
            ViewState.openDialogs -= 1
    }

    anchors.fill: parent
    z: 100
    // While it fades out it keeps the keys it holds (see closing); its buttons are no stop of Tab.
    enabled: opened || closing
    opacity: 0
    // Shown from the moment it opens, when the fade still stands at 0: an invisible item could
    // not take the keyboard focus that open() gives it.
    visible: opened || opacity > 0 || closing

    onOpacityChanged: {
        if (dialog.closing && dialog.opacity === 0)
            Qt.callLater(dialog.finishClosing)
    }

    // An animation of its own rather than a Behavior, so that a test can hold the fade for as
    // long as it needs (a duration of its own) and end it (complete()) at the moment it chooses.
    NumberAnimation {
        id: fade
        objectName: "fade"
        target: dialog
        property: "opacity"
        duration: Theme.normal
        easing.type: Theme.easing
    }
    function fadeTo(value) {
        fade.stop()
        fade.to = value
        fade.start()
    }
    Component.onCompleted: dialog.opacity = dialog.opened ? 1 : 0

    Keys.onEscapePressed: event => {
        if (!dialog.opened) {
            event.accepted = false
            return
        }
        dialog.answer(dialog.rejected)
    }

    // Holds the focus while the dialog closes and takes every key, shortcuts included.
    Item {
        id: keySink
        objectName: "closingKeys"
        readonly property Item closingDialog: dialog.closing ? dialog : null
        Keys.onShortcutOverride: event => event.accepted = true
        Keys.onPressed: event => event.accepted = true
        Keys.onReleased: event => event.accepted = true
    }

    // A control moves the focus along the window's chain, through the page under the dim layer,
    // before its parents see the Tab. Shortcuts come before any control: while the dialog holds
    // the keyboard, these keep Tab and Shift+Tab among its own controls.
    Shortcut {
        sequence: "Tab"
        enabled: dialog.opened && dialog.holdsFocus()
        onActivated: dialog.moveFocus(true)
    }
    Shortcut {
        // One sequence only: the window system may offer the key as both Shift+Tab and Backtab,
        // and two matching sequences make the shortcut ambiguous, which swallows the key.
        sequence: "Shift+Tab"
        enabled: dialog.opened && dialog.holdsFocus()
        onActivated: dialog.moveFocus(false)
    }

    Rectangle {
        objectName: "dim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)

        // What it dims is not in the player's sight: a message under it counts no time.
        MessageCover {
            anchors.fill: parent
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {}
            // The page under an open dialog must not scroll.
            onWheel: wheel => wheel.accepted = true
        }
    }

    GlassPanel {
        id: card
        objectName: "card"
        anchors.centerIn: parent
        tintAmount: 0.82
        width: Math.min(dialog.cardWidth, dialog.width - Theme.px(48))
        height: Math.min(column.implicitHeight + Theme.px(48), dialog.height - Theme.px(48))
        scale: dialog.opened ? 1 : 0.96
        // While it fades out, its buttons are no stop of Tab, nor can they be pressed.
        enabled: dialog.opened

        Behavior on scale {
            NumberAnimation {
                duration: Theme.normal
                easing.type: Theme.easing
            }
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: Theme.px(24)
            spacing: Theme.px(14)

            RowLayout {
                spacing: Theme.px(12)
                Layout.fillWidth: true

                Rectangle {
                    objectName: "badge"
                    Layout.preferredWidth: Theme.px(36)
                    Layout.preferredHeight: Theme.px(36)
                    radius: Theme.radiusM
                    color: Qt.rgba(dialog.tone.r, dialog.tone.g, dialog.tone.b, 0.16)

                    AppIcon {
                        anchors.centerIn: parent
                        name: dialog.icon
                        size: Theme.px(20)
                        color: dialog.tone
                    }
                }

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: dialog.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.display
                    font.pixelSize: Theme.px(22)
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }

            Text {
                objectName: "text"
                Layout.fillWidth: true
                visible: dialog.text !== ""
                text: dialog.text
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.px(14)
                wrapMode: Text.Wrap
                lineHeight: 1.2
            }

            Item {
                id: contentArea
                objectName: "contentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: childrenRect.height
                visible: children.length > 0
            }

            RowLayout {
                id: buttons
                objectName: "buttonRow"
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(10)

                // Built only for the dialogs that ask for it.
                Loader {
                    objectName: "alternativeSlot"
                    active: dialog.alternativeText !== ""
                    visible: active

                    sourceComponent: LButton {
                        objectName: "alternativeButton"
                        kind: dialog.alternativeKind
                        text: dialog.alternativeText
                        onClicked: dialog.answer(dialog.alternativeChosen)
                    }
                }

                LButton {
                    objectName: "rejectButton"
                    kind: "ghost"
                    text: dialog.rejectText
                    visible: dialog.rejectText !== ""
                    onClicked: dialog.answer(dialog.rejected)
                }

                LButton {
                    id: acceptButton
                    objectName: "acceptButton"
                    isDefault: dialog.acceptByDefault
                    kind: dialog.acceptKind
                    text: dialog.acceptText
                    onClicked: dialog.answer(dialog.accepted)
                }
            }
        }
    }
}
