import QtQuick
import QtQuick.Layouts
import Launcher

// The game's saves beside the backups of them. Every fact and every action goes through the
// save manager; the outcome of a backup or a restore comes back as a toast, not on the page.
Item {
    id: page

    // The rows' facts are in the faintest colour, on glass that lets the art's brightest spots
    // through (at 2560x1440 the moon of the cinematic art stands behind the first backup's
    // size): a dark outline keeps them apart from any light behind them.
    readonly property color factsOutline: Qt.rgba(0, 0, 0, 0.6)

    // The saves wait while a repair is due or waits, and while another launcher holds them: the
    // wait strip says why (the manager holds backups and restores for it).
    readonly property bool savesWait: Saves.repairing || Saves.heldElsewhere

    // A restore that the manager asks about opens its question; a page that goes takes its
    // question with it, and the manager's with it.
    readonly property bool restoreAsked: Saves.restoreAsked
    onRestoreAskedChanged: {
        if (page.restoreAsked && !confirm.opened)
            confirm.open()
    }

    // The lists the start is listing already are shown as they come, not listed a second time.
    Component.onCompleted: Saves.refreshIfIdle()
    Component.onDestruction: {
        if (confirm.opened)
            Saves.cancelRestore()
    }

    component PanelHeading: Text {
        color: Theme.accent2
        font.family: Theme.display
        font.pixelSize: Theme.px(15)
        font.bold: true
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1.5
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.px(14)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.px(10)

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.px(2)

                Text {
                    text: qsTr("Saves")
                    color: Theme.text
                    font.family: Theme.display
                    font.pixelSize: Theme.px(30)
                    font.bold: true
                }
                Text {
                    id: subtitle
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    // Its width is what the header leaves, never what its own text asks for.
                    Layout.preferredWidth: 0
                    // The folder gives way from its middle, keeping its own name; the game and its
                    // Title ID stay whole.
                    text: Texts.fitPathLine(subtitleMetrics, qsTr("%1 · Title ID %2 · %3"),
                                            [App.gameName, App.titleId, Saves.savesRoot], 3, width)
                    textFormat: Text.PlainText
                    color: Theme.textFaint
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    elide: Text.ElideMiddle

                    FontMetrics {
                        id: subtitleMetrics
                        font: subtitle.font
                    }
                }
            }

            LButton {
                objectName: "refreshButton"
                compact: true
                kind: "ghost"
                iconName: "refresh"
                text: qsTr("Refresh")
                pressAction: Saves.busy ? PressAction.Busy : PressAction.Acts
                // The player asks to read the disk again: every backup is measured anew.
                onClicked: Saves.refreshFromDisk()
            }
            LButton {
                objectName: "savesFolderButton"
                compact: true
                kind: "secondary"
                iconName: "folder"
                text: qsTr("Saves folder")
                onClicked: Saves.reveal(Saves.savesRoot)
            }
            LButton {
                objectName: "backupNowButton"
                compact: true
                kind: "primary"
                iconName: "archive"
                text: qsTr("Back up now")
                // The manager's rule: a wait keeps the focus here, and a press says why.
                pressAction: Saves.backupAction
                onClicked: Saves.backupNow()
            }
        }

        GameRunningStrip {
            objectName: "lockStrip"
            Layout.fillWidth: true
            // While the saves wait, backing up waits too: the wait strip says so instead.
            visible: Saves.locked && !page.savesWait
        }

        // What a launcher stopped half-way left in the saves is settled before anything else
        // touches them, and another launcher that holds them is waited for; until then the page
        // says so, and backing up, restoring and playing wait.
        SavesWaitStrip {
            objectName: "repairStrip"
            Layout.fillWidth: true
            visible: page.savesWait
        }

        // What the last repair did stays until the user has read it: it may have moved saves
        // aside or failed, and it may have ended before this page was ever shown.
        RepairNoticeStrip {
            objectName: "repairNotice"
            Layout.fillWidth: true
        }

        // Two columns side by side on a wide page, else one above the other; either way the two
        // panels share the room equally. Placed by hand: a GridLayout whose column count changes
        // before its first layout keeps the cells of the earlier count.
        Item {
            id: grid
            objectName: "grid"

            readonly property int columns: page.width > Theme.px(980) ? 2 : 1
            readonly property int spacing: Theme.px(14)
            readonly property real cellWidth: columns === 2 ? Math.round((width - spacing) / 2) : width
            readonly property real cellHeight: columns === 2 ? height : Math.round((height - spacing) / 2)

            Layout.fillWidth: true
            Layout.fillHeight: true

            GlassPanel {
                objectName: "savesPanel"
                width: grid.cellWidth
                height: grid.cellHeight

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: Theme.px(16)
                    spacing: Theme.px(10)

                    RowLayout {
                        Layout.fillWidth: true

                        PanelHeading {
                            objectName: "savesHeading"
                            text: qsTr("Game saves")
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Spinner {
                            objectName: "spinner"
                            size: Theme.px(14)
                            visible: Saves.busy
                        }
                        Text {
                            objectName: "totalSize"
                            text: Saves.totalSize
                            textFormat: Text.PlainText
                            color: Theme.textFaint
                            font.family: Theme.body
                            font.pixelSize: Theme.px(12)
                        }
                    }

                    Text {
                        id: savesEmpty
                        objectName: "savesEmpty"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // Saves set aside by work cut short are not listed until the repair has settled them.
                        visible: Saves.saves.length === 0 && !Saves.busy && !Saves.repairing
                        text: qsTr("No saves yet. They appear here after the game saves for the first time.")
                        color: Theme.textDim
                        font.family: Theme.body
                        font.pixelSize: Theme.px(13)
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    // While the list is loading there is neither a list nor its empty text: this
                    // takes their room, so that the heading stays at the top.
                    Item {
                        Layout.fillHeight: true
                        visible: !savesEmpty.visible && !savesList.visible
                    }

                    RowList {
                        id: savesList
                        objectName: "savesList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: Saves.saves.length > 0
                        rows: Saves.saves
                        keyRole: "path"
                        spacing: Theme.px(8)

                        delegate: SaveRow {
                            width: savesList.width
                            factsOutline: page.factsOutline
                        }
                    }

                    Text {
                        objectName: "footnote"
                        Layout.fillWidth: true
                        visible: Saves.saves.length > 0
                        text: qsTr("The line under a save's name is the game's own description of it.")
                        color: Theme.textFaint
                        font.family: Theme.body
                        font.pixelSize: Theme.px(11)
                        wrapMode: Text.Wrap
                    }
                }
            }

            GlassPanel {
                objectName: "backupsPanel"
                x: grid.columns === 2 ? grid.width - width : 0
                y: grid.columns === 2 ? 0 : grid.height - height
                width: grid.columns === 2 ? grid.width - grid.cellWidth - grid.spacing : grid.width
                height: grid.columns === 2 ? grid.height : grid.height - grid.cellHeight - grid.spacing

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: Theme.px(16)
                    spacing: Theme.px(10)

                    RowLayout {
                        Layout.fillWidth: true

                        PanelHeading {
                            objectName: "backupsHeading"
                            text: qsTr("Backups")
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Spinner {
                            objectName: "backupsSpinner"
                            size: Theme.px(14)
                            visible: Saves.backupsLoading
                        }
                        Text {
                            objectName: "copiesCount"
                            // Not "0 copies" before the backups are known: they would look gone.
                            // While Refresh measures every backup again, how far it has got.
                            text: Saves.backupsToMeasure > 0
                                  ? Texts.fill(qsTr("measured %1 of %2"), [Saves.backupsMeasured, Saves.backupsToMeasure])
                                  : Saves.backupsListed ? qsTr("%n copies", "", Saves.backupsCount) : "\u2026"
                            color: Theme.textFaint
                            font.family: Theme.body
                            font.pixelSize: Theme.px(12)
                        }
                        LButton {
                            objectName: "backupsFolderButton"
                            compact: true
                            kind: "ghost"
                            iconName: "folder"
                            onClicked: Saves.reveal(Saves.backupsRoot)
                        }
                    }

                    // The glass lets the art's brightest spots through (the moon of the cinematic
                    // art stands right behind this note at some sizes): on its dark backing the
                    // note stays readable over any art.
                    Rectangle {
                        objectName: "backupsNote"
                        Layout.fillWidth: true
                        implicitHeight: backupsNote.implicitHeight + Theme.px(12)
                        radius: Theme.radiusS
                        color: Qt.rgba(0, 0, 0, 0.55)

                        Text {
                            id: backupsNote
                            objectName: "backupsNoteText"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: Theme.px(10)
                            anchors.rightMargin: Theme.px(10)
                            text: qsTr("A copy is made before every start (as the game's own launcher does) and before every restore. Old copies are never deleted automatically.")
                            color: Theme.textDim
                            font.family: Theme.body
                            font.pixelSize: Theme.px(11)
                            wrapMode: Text.Wrap
                        }
                    }

                    Text {
                        id: backupsEmpty
                        objectName: "backupsEmpty"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: Saves.backupsCount === 0 && !Saves.busy && !Saves.backupsLoading
                        text: qsTr("No backups yet.")
                        color: Theme.textDim
                        font.family: Theme.body
                        font.pixelSize: Theme.px(13)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    Item {
                        Layout.fillHeight: true
                        visible: !backupsEmpty.visible && !backupList.visible
                    }

                    RowList {
                        id: backupList
                        objectName: "backupList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: Saves.backupsCount > 0
                        keyedRows: Saves.backupsModel
                        spacing: Theme.px(6)

                        delegate: BackupRow {
                            width: backupList.width
                            factsOutline: page.factsOutline
                            factsMetrics: backupFactsMetrics
                        }
                    }
                }
            }
        }
    }

    // One for all the backup rows, which may be thousands.
    FontMetrics {
        id: backupFactsMetrics
        font.family: Theme.body
        font.pixelSize: Theme.px(11)
    }

    ModalDialog {
        id: confirm
        objectName: "restoreConfirm"
        parent: ViewState.overlay
        icon: "undo"
        tone: Theme.warn
        // The manager keeps the backup after the answer: the question names it while it fades.
        title: Texts.fill(qsTr("Restore the saves of %1?"), [Saves.restoreChoice.created !== undefined
                                                              ? App.formatDate(Saves.restoreChoice.created) : ""])
        text: Texts.fill(qsTr("The current saves of %1 are copied to a new backup first, then replaced by this copy. Only this game's saves (Title ID %2) change; the copy itself stays."),
                         [App.gameName, App.titleId])
        acceptText: qsTr("Restore")
        rejectText: qsTr("Cancel")
        onAccepted: Saves.confirmRestore()
        onRejected: Saves.cancelRestore()
    }

    // The manager ignores a restore asked while a backup or a refresh runs, so a confirmation
    // given then would be lost without a word: it waits until the operation has ended.
    Binding {
        target: Keyboard.descendant(confirm, "acceptButton")
        property: "enabled"
        value: !Saves.busy
    }
}
