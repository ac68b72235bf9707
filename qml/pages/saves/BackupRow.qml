import QtQuick
import QtQuick.Layouts
import Launcher

// A backup in the saves page's list: when it was made, its folder's name and what it holds, a
// restore from it and a button that opens its folder.
ListRow {
    id: backup

    required property var entry
    // The facts' outline and font, the same for the page's every row.
    property color factsOutline
    property font factsFont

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
            Text {
                objectName: "backupFacts"
                width: backupTexts.width
                // Wrapped at its words where it is too long for the row: the
                // folder's name, the count and the size (with its unit) all
                // stay whole.
                // A backup not measured yet shows "…" for what its walk
                // will tell, as the totals do before they are known. Each
                // says why its Restore waits or stays greyed: the look for
                // the game's saves in it is under way, or it has none.
                text: Texts.wrapping(backup.entry.titleKnown === false
                      ? Texts.fillLine(qsTr("%1 · looking for this game's saves…"), [backup.entry.name])
                      : backup.entry.hasTitle !== true
                      ? Texts.fillLine(qsTr("%1 · no saves of this game"), [backup.entry.name])
                      : backup.entry.measured === false
                      ? Texts.fillLine(qsTr("%1 · saves: %2 · %3"),
                                       [backup.entry.name, "\u2026", "\u2026"])
                      : Texts.fillLine(qsTr("%1 · saves: %2 · %3"),
                                       [backup.entry.name, backup.entry.saves,
                                        backup.entry.size]))
                textFormat: Text.PlainText
                color: Theme.textFaint
                font: backup.factsFont
                wrapMode: Text.Wrap
                // Outlined as the save rows' facts are, for the art's bright spots.
                style: Text.Outline
                styleColor: backup.factsOutline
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
            enabled: backup.entry.restorable === true && SavesAction.Off !== Saves.restoreAction
            busy: SavesAction.Busy === Saves.restoreAction
            waits: SavesAction.Waits === Saves.restoreAction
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
