import QtQuick
import QtQuick.Layouts
import Launcher

// A backup in the saves page's list: when it was made, its folder's name and what it holds, a
// restore from it and a button that opens its folder.
ListRow {
    id: backup

    required property var entry
    // The facts' outline and the metrics of their font, the same for the page's every row.
    property color factsOutline
    property FontMetrics factsMetrics

    // The width of a fact's text on one line. By the metrics, not the Text's own implicit width:
    // that width changes as the width given to the Text does, a binding loop.
    function factWidth(text) {
        const metrics = backup.factsMetrics
        return metrics && metrics.font.pixelSize > 0 ? Math.ceil(metrics.advanceWidth(text)) : 0
    }

    // A restore, which asks first; nothing where Restore could not act.
    onActivated: {
        if (Keyboard.acts(restoreButton))
            restoreButton.clicked()
    }

    // Taller when the facts wrap: a backup's folder name is what tells
    // backups apart, and shows whole.
    height: Math.max(Theme.px(58), backupTexts.implicitHeight + Theme.px(16))
    radius: Theme.radiusM
    color: hoverB.hovered ? Theme.surfaceHover : Qt.rgba(1, 1, 1, 0.03)
    border.width: 1
    border.color: Theme.stroke

    HoverHandler {
        id: hoverB
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.px(12)
        anchors.rightMargin: Theme.px(6)
        spacing: Theme.px(10)

        // A positioner, not a layout: a layout kept the height the facts had
        // while they wrapped at an earlier width, over the row's edge.
        Column {
            id: backupTexts
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            spacing: Theme.px(2)

            Text {
                objectName: "backupDate"
                width: backupTexts.width
                text: App.formatDate(backup.entry.created)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.body
                font.pixelSize: Theme.px(13)
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            // The facts as items on lines of their own: a line breaks only between the
            // folder's name, the count and the size (with its unit), or the phrase that
            // stands for them, and each stays whole; a name wider than the whole line
            // alone breaks inside itself.
            // A backup not measured yet shows "…" for what its walk
            // will tell, as the totals do before they are known. Each
            // says why its Restore waits or stays greyed: the look for
            // the game's saves in it is under way, or it has none.
            Flow {
                id: facts
                objectName: "backupFacts"
                width: backupTexts.width

                readonly property string template: backup.entry.titleKnown === false
                      ? qsTr("%1 · looking for this game's saves…")
                      : backup.entry.hasTitle !== true
                      ? qsTr("%1 · no saves of this game")
                      : qsTr("%1 · saves: %2 · %3")
                readonly property var values: backup.entry.titleKnown !== false && backup.entry.hasTitle === true
                      && backup.entry.measured === false
                      ? [backup.entry.name, "\u2026", "\u2026"]
                      : [backup.entry.name, backup.entry.saves, backup.entry.size]
                // The facts as one line, as a screen reader says them.
                readonly property string text: Texts.fillLine(template, values)
                Accessible.name: text

                Repeater {
                    id: factItems
                    model: Texts.fillItems(facts.template, facts.values)

                    Text {
                        required property string modelData
                        required property int index
                        objectName: "backupFact"
                        // The space after an item's separator, where the line goes on.
                        readonly property real lineWidth: backup.factWidth(text)
                                                          + (index < factItems.count - 1 ? backup.factWidth(" ") : 0)
                        width: Math.min(lineWidth, facts.width)
                        text: Texts.wrapping(modelData)
                        textFormat: Text.PlainText
                        color: Theme.textFaint
                        font: backup.factsMetrics.font
                        // Only a name wider than the whole line breaks, anywhere in it.
                        wrapMode: lineWidth > facts.width ? Text.WrapAnywhere : Text.NoWrap
                        // Outlined as the save rows' facts are, for the art's bright spots.
                        style: Text.Outline
                        styleColor: backup.factsOutline
                    }
                }
            }
        }

        LButton {
            id: restoreButton
            objectName: "restoreButton"
            activeFocusOnTab: backup.current || activeFocus
            compact: true
            kind: "secondary"
            iconName: "undo"
            text: qsTr("Restore")
            // The manager's rule: the row says whether this backup can be restored at all, the
            // manager what holds every restore now (a wait keeps the focus here, and a press says
            // why).
            pressAction: backup.entry.restorable === true ? Saves.restoreAction : PressAction.Off
            // The manager asks, and the confirmation below opens; the
            // window's focus keeper gives this button the focus back
            // once the restore has ended.
            onClicked: Saves.askRestore(backup.entry.path)
        }
        LButton {
            id: backupFolderButton
            objectName: "backupFolderButton"
            activeFocusOnTab: backup.current || activeFocus
            compact: true
            kind: "ghost"
            iconName: "folder"
            onClicked: Saves.reveal(backup.entry.path)
        }
    }
}
