import QtQuick
import QtQuick.Controls.Basic
import Launcher

Slider {
    id: control

    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    implicitWidth: Theme.px(220)
    implicitHeight: Theme.px(26)
    opacity: enabled ? 1 : 0.4

    // Around the whole slider, track and handle, as around any other control: a mark on the
    // handle alone was too small to find.
    FocusRing {
        control: control
        radius: height / 2
    }

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: Theme.px(4)
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.12)

        Rectangle {
            objectName: "fill"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: Theme.accent
                }
                GradientStop {
                    position: 1
                    color: Theme.accent2
                }
            }
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: Theme.px(18)
        height: width
        radius: width / 2
        color: "#ffffff"
        scale: control.pressed ? 1.12 : control.hovered ? 1.06 : 1

        Behavior on scale {
            NumberAnimation {
                duration: Theme.fast
            }
        }
    }
}
