import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Effects
import Launcher

// The main call to action of every home screen: starts the chosen game and, while a launch is
// under way or the game runs, shows the launch state in place of "Play".
AbstractButton {
    id: control

    property int heightPx: Theme.px(64)
    property bool glow: Theme.effects
    readonly property string st: Game.state

    hoverEnabled: true
    onActiveFocusChanged: Keyboard.followFocus(control, Theme.px(12))
    Keys.onPressed: event => Keyboard.pressOnEnter(control, event)
    focusPolicy: Qt.StrongFocus
    // What a press does is the application's to say (App.playAction). Through the launch that
    // Play started and the game's run it stays busy rather than disabled: a disabled button would
    // hand the focus to the control beside it, which a quick second key then presses. So it does
    // while the saves wait (a repair, another launcher that holds them): it keeps the focus, and a
    // press is answered with why. A game found running that it did not start leaves it disabled,
    // as any other reason does. The one value moves from acting to busy in one step: between a
    // press and its launch the button never reads as disabled, which would hand the focus away
    // and back.
    readonly property bool busy: App.playAction === PressAction.Busy
    // It acts exactly while a press starts a launch (the copy of the saves before a launch must
    // not read what a backup, restore or repair is changing).
    readonly property bool acts: App.playAction === PressAction.Acts
    enabled: App.playAction !== PressAction.Off
    implicitHeight: heightPx
    implicitWidth: Math.max(Theme.px(250), label.implicitWidth + Theme.px(110))
    text: st === States.Launch.running ? qsTr("Game is running")
        : st === States.Launch.starting ? qsTr("Starting…")
        : st === States.Launch.preparing ? qsTr("Preparing…")
        : qsTr("Play")
    Accessible.name: text

    onClicked: App.play()

    background: Item {
        implicitWidth: control.implicitWidth
        implicitHeight: control.implicitHeight

        // Follows the face's geometry, not its press scale.
        RectangularShadow {
            objectName: "playGlow"
            anchors.fill: parent
            visible: control.glow
            radius: face.radius
            blur: Theme.px(28)
            spread: 0
            color: {
                const alpha = !control.acts ? 0.15 : control.hovered ? 0.75 : 0.5
                return Qt.rgba(Theme.glow.r, Theme.glow.g, Theme.glow.b, alpha)
            }
            Behavior on color {
                ColorAnimation { duration: Theme.normal }
            }
        }

        Rectangle {
            id: face
            objectName: "playFace"
            anchors.fill: parent
            radius: Theme.radiusM
            border.width: ViewState.marksFocus(control) ? 2 : 0
            border.color: "#ffffff"
            scale: control.down ? 0.985 : 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: control.acts ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
                }
                GradientStop {
                    position: 1
                    color: control.acts ? Theme.accent2 : Qt.rgba(1, 1, 1, 0.08)
                }
            }
            Behavior on scale {
                NumberAnimation { duration: Theme.fast }
            }

            Rectangle {
                objectName: "playHoverWash"
                anchors.fill: parent
                radius: face.radius
                color: "#ffffff"
                opacity: control.hovered && control.acts ? 0.08 : 0
                Behavior on opacity {
                    NumberAnimation { duration: Theme.fast }
                }
            }
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.px(14)

            Item {
                objectName: "playIconSlot"
                width: Theme.px(26)
                height: Theme.px(26)
                anchors.verticalCenter: parent.verticalCenter

                AppIcon {
                    objectName: "playIcon"
                    anchors.centerIn: parent
                    visible: control.st === States.Launch.idle || control.st === States.Launch.error
                    name: "play"
                    size: Theme.px(24)
                    color: Theme.textOnAccent
                }
                Spinner {
                    objectName: "playSpinner"
                    anchors.centerIn: parent
                    visible: control.st === States.Launch.preparing || control.st === States.Launch.starting
                    size: Theme.px(22)
                    color: Theme.text
                }
                AppIcon {
                    objectName: "playRunningMark"
                    anchors.centerIn: parent
                    visible: control.st === States.Launch.running
                    name: "check"
                    size: Theme.px(24)
                    color: Theme.ok
                }
            }

            Text {
                id: label
                objectName: "playLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                color: control.acts ? Theme.textOnAccent : Theme.textDim
                font.family: Theme.display
                font.weight: Font.Bold
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 2.5
                font.pixelSize: Math.floor(control.heightPx * 0.4 + 0.5)
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
            }
        }
    }

    BusyShield {
        control: control
    }
}
