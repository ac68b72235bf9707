import QtQuick
import QtQuick.Controls.Basic
import Launcher

AbstractButton {
    id: control

    property string kind: "secondary"
    property string iconName: ""
    property bool compact: false
    // The answer that Enter gives in its dialog: the focus on it is marked however it came.
    property bool isDefault: false
    // What a press does now (a PressAction), as the owner of its work says. Busy: the work that
    // it started runs (a backup for "Back up now"). A disabled button loses the keyboard's focus
    // to the control beside it, which the next key then presses: a busy one keeps the focus and
    // its place in the order of Tab, looks as when disabled and ignores presses until the work
    // ends. Waits: it cannot act until something outside it ends (a repair of the saves, another
    // launcher that holds them): it looks as a busy one and keeps the focus as one, but a press
    // still clicks, so that its handler says what it waits for. Off: disabled.
    property int pressAction: PressAction.Acts
    readonly property bool busy: pressAction === PressAction.Busy
    readonly property bool waits: pressAction === PressAction.Waits
    readonly property bool acts: enabled && pressAction === PressAction.Acts

    readonly property bool primary: kind === "primary"
    readonly property bool danger: !primary && kind === "danger"
    readonly property bool ghost: !primary && !danger && kind === "ghost"
    readonly property color contentColor: primary ? Theme.textOnAccent : danger ? Theme.danger : Theme.text

    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    Keys.onPressed: event => Keyboard.pressOnEnter(control, event)
    focusPolicy: Qt.StrongFocus
    enabled: pressAction !== PressAction.Off
    implicitHeight: compact ? Theme.px(30) : Theme.px(38)
    implicitWidth: Math.max(implicitHeight, row.implicitWidth + (compact ? Theme.px(20) : Theme.px(30)))
    opacity: control.acts ? 1 : 0.45

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.fast
        }
    }

    background: Rectangle {
        id: face
        radius: Theme.radiusM
        readonly property bool lit: control.hovered && control.acts
        color: {
            if (control.primary)
                return control.down ? Qt.darker(Theme.accent, 1.15)
                                    : face.lit ? Qt.lighter(Theme.accent, 1.12) : Theme.accent
            if (control.danger)
                return Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, face.lit ? 0.28 : 0.18)
            if (control.ghost)
                return face.lit ? Theme.surfaceHover : "transparent"
            return Qt.rgba(1, 1, 1, control.down ? 0.12 : face.lit ? 0.09 : 0.05)
        }
        border.width: control.primary || control.ghost ? 0 : 1
        border.color: control.danger ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.5) : Theme.stroke

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }

        FocusRing {
            control: control
            // A primary face is filled with the accent, close to the ring's own colour.
            intoFace: 2
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.px(8)

            AppIcon {
                objectName: "icon"
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: control.compact ? Theme.px(15) : Theme.px(17)
                color: control.contentColor
                visible: control.iconName !== ""
            }

            Text {
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                color: control.contentColor
                font.family: Theme.body
                font.pixelSize: control.compact ? Theme.px(13) : Theme.fontBody
                font.weight: Font.DemiBold
                visible: control.text !== ""
            }
        }
    }

    BusyShield {
        control: control
    }
}
