import QtQuick
import QtQuick.Layouts
import Launcher

// The settings page's bar of unsaved edits: how many wait and whether they can be saved, with
// Revert and Save. It fades in while there are edits and out once they are saved or reverted.
Rectangle {
    id: saveBar

    // The game's settings have edits to save, and the page shows them.
    property bool wanted: false
    // A problem with the file stops any saving: the bar says so.
    property bool blocked: false

    // Taller when its sentence wraps (a narrow window, a longer language).
    height: Math.max(Theme.px(54), (saveBarContents.item ? saveBarContents.item.implicitHeight : 0)
                                   + Theme.px(16))
    radius: Theme.radiusM
    color: Theme.surfaceSolid
    border.width: 1
    border.color: Theme.accent
    // Revert or Save hides the bar under the focus: its buttons take no focus from then on,
    // though the bar still fades, and the window's focus keeper takes the focus where the page
    // says, by the bar's `focusGoesBackTo()`.
    readonly property bool leaving: !saveBar.wanted

    opacity: saveBar.wanted ? 1 : 0
    // A faded bar takes no clicks.
    visible: opacity > 0
    // The fade, so that a test can hold it (a duration of its own).
    readonly property alias fade: saveBarFade

    Behavior on opacity {
        NumberAnimation {
            id: saveBarFade
            duration: Theme.normal
        }
    }

    // Hidden until there are edits: its contents follow the page's first frame, well before
    // anything can be edited.
    Loader {
        id: saveBarContents
        objectName: "saveBarContents"
        anchors.fill: parent
        anchors.leftMargin: Theme.px(16)
        anchors.rightMargin: Theme.px(10)
        asynchronous: true

        sourceComponent: RowLayout {
            spacing: Theme.px(10)

            AppIcon {
                name: "info"
                color: Theme.accent
            }

            Text {
                objectName: "pendingText"
                Layout.fillWidth: true
                // While the file has a problem nothing can be saved: the bar says so.
                text: saveBar.blocked
                      ? qsTr("Cannot be saved: see the problem above")
                      : qsTr("Unsaved changes: %1. The game reads them at its next start.")
                        .arg(GameSettings.pendingCount)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.body
                font.pixelSize: Theme.px(13)
                wrapMode: Text.Wrap
            }

            LButton {
                objectName: "revertButton"
                kind: "ghost"
                compact: true
                text: qsTr("Revert")
                onClicked: GameSettings.revert()
            }

            LButton {
                objectName: "saveButton"
                kind: "primary"
                compact: true
                iconName: "check"
                text: qsTr("Save")
                enabled: GameSettings.editable && !saveBar.blocked
                onClicked: GameSettings.save()
            }
        }
    }
}
