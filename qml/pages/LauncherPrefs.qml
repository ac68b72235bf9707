import QtQuick
import QtQuick.Layouts
import Launcher

// The launcher's own preferences. Each control shows an App property and assigns the user's
// choice to it at once; the application object normalises and stores it. A new language or
// design rebuilds or destroys this list from inside the assignment, so each handler ends with it.
ScrollPage {
    id: prefs

    spacing: Theme.px(4)

    Heading {
        text: qsTr("Interface")
        topPadding: Theme.px(10)
    }

    PrefRow {
        objectName: "languageRow"
        title: qsTr("Launcher language")
        help: qsTr("Switches at once. The game's own language is in Settings → Game.")

        LChoice {
            objectName: "languageChoice"
            implicitWidth: Theme.px(240)
            choices: [
                { value: "ru", label: "Русский", enabled: true },
                { value: "en", label: "English", enabled: true }
            ]
            current: App.language
            onPicked: value => App.language = value
        }
    }

    PrefRow {
        objectName: "designRow"
        title: qsTr("Design")
        help: qsTr("Three layouts of the same launcher: Cinematic (the art in full), Neon Control (a side rail and tiles), Modern Desktop (a sidebar and cards).")

        LChoice {
            objectName: "designChoice"
            implicitWidth: Theme.px(240)
            choices: [
                { value: States.Concept.cinematic, label: qsTr("Cinematic"), enabled: true },
                { value: States.Concept.neon, label: qsTr("Neon Control"), enabled: true },
                { value: States.Concept.desktop, label: qsTr("Modern Desktop"), enabled: true }
            ]
            current: App.concept
            onPicked: value => App.concept = value
        }
    }

    PrefRow {
        objectName: "reducedRow"
        title: qsTr("Reduce visual effects")
        help: qsTr("No smoke, particles, glow or glass; transitions without animation. Less work for the GPU.")

        PrefSwitch {
            objectName: "reducedSwitch"
            preference: "reducedEffects"
        }
    }

    Heading {
        text: qsTr("While the game runs")
        topPadding: Theme.px(14)
    }

    PrefRow {
        objectName: "minimizeRow"
        title: qsTr("Minimize the launcher")
        help: qsTr("The launcher stops its animations and stays out of the way; closing it never closes the game.")
        // The preference is kept for another session: only this window system ignores it.
        note: App.minimizeOnLaunchWorks ? ""
            : qsTr("No effect on this system: under Wayland a program cannot bring its own minimized window back, so the launcher stays open while the game runs.")

        PrefSwitch {
            objectName: "minimizeSwitch"
            preference: "minimizeOnLaunch"
        }
    }

    PrefRow {
        objectName: "restoreRow"
        title: qsTr("Bring the launcher back after the game")
        help: qsTr("When the game ends, the launcher's window returns (always after a failed start).")

        PrefSwitch {
            objectName: "restoreSwitch"
            preference: "restoreAfterExit"
        }
    }

    component Heading: Text {
        color: Theme.accent2
        font.family: Theme.display
        font.pixelSize: Theme.px(14)
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1.5
        leftPadding: Theme.px(14)
    }

    // A switch showing one boolean App property.
    component PrefSwitch: LSwitch {
        id: toggle

        property string preference

        checked: App[preference] === true
        onToggled: {
            const on = checked
            // Back to the value in force, in case the flip broke the binding.
            checked = Qt.binding(() => App[toggle.preference] === true)
            App[preference] = on
        }
    }

    component PrefRow: Item {
        id: row

        property string title: ""
        property string help: ""
        // Why the control has no effect here; shown under the help, empty where it has.
        property string note: ""
        default property alias control: holder.data

        width: prefs.width - Theme.px(16)
        // Sized from the control's own rectangle: the control must not anchor inside the holder,
        // or its position and the holder's size would feed each other.
        implicitHeight: Math.max(texts.implicitHeight, holder.childrenRect.height) + Theme.px(24)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.px(14)
            anchors.rightMargin: Theme.px(14)
            spacing: Theme.px(20)

            ColumnLayout {
                id: texts
                Layout.fillWidth: true
                spacing: Theme.px(4)

                Text {
                    objectName: "prefTitle"
                    Layout.fillWidth: true
                    text: row.title
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "prefHelp"
                    Layout.fillWidth: true
                    text: row.help
                    visible: row.help.length > 0
                    color: Theme.textDim
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "prefNote"
                    Layout.fillWidth: true
                    text: row.note
                    visible: row.note.length > 0
                    color: Theme.warn
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    wrapMode: Text.Wrap
                }
            }

            Item {
                id: holder
                Layout.preferredWidth: childrenRect.width
                Layout.preferredHeight: childrenRect.height
            }
        }
    }
}
