import QtQuick
import QtQuick.Controls.Basic
import Launcher

Switch {
    id: control

    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    implicitWidth: Theme.px(46)
    implicitHeight: Theme.px(26)
    opacity: enabled ? 1 : 0.4

    contentItem: Item {}

    indicator: Rectangle {
        id: track
        x: 0
        y: 0
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Theme.accent : Qt.rgba(1, 1, 1, control.hovered ? 0.16 : 0.11)
        border.width: control.checked ? 0 : 1
        border.color: Theme.stroke

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }

        Rectangle {
            objectName: "knob"
            width: track.height - Theme.px(6)
            height: width
            radius: width / 2
            y: Theme.px(3)
            x: control.checked ? track.width - width - Theme.px(3) : Theme.px(3)
            color: "#ffffff"

            Behavior on x {
                NumberAnimation {
                    duration: Theme.normal
                    easing.type: Theme.easing
                }
            }
        }

        FocusRing {
            control: control
        }
    }
}
