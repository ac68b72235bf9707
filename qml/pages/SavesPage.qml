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

    // Backing up and restoring wait while a repair is due or waits, and while another launcher
    // holds the saves; the wait strip says why.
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
                busy: Saves.busy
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
                enabled: !page.savesWait
                busy: Saves.busy
                onClicked: Saves.backupNow()
            }
        }

        Rectangle {
            objectName: "lockStrip"
            // Says what the saves are going through: no toast stands over it.
            ToastObstacle {}
            Layout.fillWidth: true
            implicitHeight: Math.max(Theme.px(40), lockText.implicitHeight + Theme.px(20))
            // While the saves wait, backing up waits too: the wait strip says so instead.
            visible: Saves.locked && !page.savesWait
            radius: Theme.radiusM
            color: Qt.rgba(Theme.warn.r, Theme.warn.g, Theme.warn.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(Theme.warn.r, Theme.warn.g, Theme.warn.b, 0.4)

            RowLayout {
                anchors.fill: parent
                anchors.margins: Theme.px(10)

                AppIcon {
                    name: "lock"
                    color: Theme.warn
                }
                Text {
                    id: lockText
                    objectName: "lockText"
                    Layout.fillWidth: true
                    text: qsTr("The game is running: saves can be viewed and backed up, not restored.")
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    wrapMode: Text.Wrap
                }
            }
        }

        // What a launcher stopped half-way left in the saves is settled before anything else
        // touches them, and another launcher that holds them is waited for; until then the page
        // says so, and backing up, restoring and playing wait.
        Rectangle {
            objectName: "repairStrip"
            // Says what the saves are going through: no toast stands over it.
            ToastObstacle {}
            Layout.fillWidth: true
            implicitHeight: Math.max(Theme.px(40), repairText.implicitHeight + Theme.px(20))
            visible: page.savesWait
            radius: Theme.radiusM
            color: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.4)

            RowLayout {
                anchors.fill: parent
                anchors.margins: Theme.px(10)

                Spinner {
                    id: repairSpinner
                    objectName: "repairSpinner"
                    size: Theme.px(14)
                    // Only while it works: a wait for the game or for another launcher may be long.
                    // The enum stands first, where the QML linter checks its name.
                    visible: RepairWait.NotWaiting === Saves.repairWait && Saves.repairing
                }
                AppIcon {
                    objectName: "waitIcon"
                    name: "clock"
                    color: Theme.info
                    visible: !repairSpinner.visible
                }
                Text {
                    id: repairText
                    objectName: "repairText"
                    Layout.fillWidth: true
                    // Its width is what the strip leaves, never what its own text asks for.
                    Layout.preferredWidth: 0
                    // The application's one reason why Play, backups and restores wait for it.
                    // A value in it (a lock file's computer and program) turns no word round.
                    text: Texts.withoutDirectionMarks(App.playWaitReason)
                    // It may name a computer and a program as a lock file wrote them.
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    wrapMode: Text.Wrap
                }
            }
        }

        // What the last repair did stays until the user has read it: it may have moved saves
        // aside or failed, and it may have ended before this page was ever shown.
        Rectangle {
            id: repairNotice
            objectName: "repairNotice"
            // Says what the saves are going through: no toast stands over it.
            ToastObstacle {}
            readonly property color tone: Saves.repairNoticeOk ? Theme.ok : Theme.danger
            // Read here, the notice counts as seen as much as its toast, by the same rule (its
            // time in frames that draw the strip, its page shown, on the screen of a window the
            // player is at): the record that keeps it for a later start may then go. The strip
            // says which notice it shows; whether it is drawn is the rule's to judge.
            readonly property real shownNotice: Saves.repairNoticeSerial
            onShownNoticeChanged: App.noticeInView(repairNotice, shownNotice)
            Component.onCompleted: App.noticeInView(repairNotice, shownNotice)
            Layout.fillWidth: true
            implicitHeight: Math.max(Theme.px(40), noticeRow.implicitHeight + 2 * Theme.px(8))
            visible: Saves.repairNotice !== ""
            radius: Theme.radiusM
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)

            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.leftMargin: Theme.px(10)
                anchors.rightMargin: Theme.px(8)
                anchors.topMargin: Theme.px(8)
                anchors.bottomMargin: Theme.px(8)
                spacing: Theme.px(10)

                AppIcon {
                    Layout.alignment: Qt.AlignTop
                    name: Saves.repairNoticeOk ? "check" : "alert"
                    color: repairNotice.tone
                }
                Text {
                    objectName: "repairNoticeText"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    // Paths and system errors, as the manager wrote them; a path breaks only
                    // at its separators.
                    text: Texts.wrapping(Saves.repairNotice)
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    // At spaces and separators where it can, inside a long name where it must;
                    // never cut, as it says where the saves are.
                    wrapMode: Text.Wrap
                }
                LButton {
                    id: dismissNotice
                    objectName: "dismissNoticeButton"
                    Layout.alignment: Qt.AlignTop
                    compact: true
                    kind: "ghost"
                    text: qsTr("Dismiss")
                    // The button goes with the notice: the window's focus keeper takes the focus
                    // on to the control after it, where Tab would have taken it.
                    onClicked: Saves.dismissRepairNotice()
                }
            }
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

                        delegate: ListRow {
                            id: save

                            required property var entry

                            // A save's folder opens, as its folder button does.
                            onActivated: saveFolderButton.clicked()

                            width: savesList.width
                            height: Theme.px(92)
                            radius: Theme.radiusM
                            color: Qt.rgba(1, 1, 1, 0.04)
                            border.width: 1
                            border.color: Theme.stroke

                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: Theme.px(10)
                                spacing: Theme.px(12)

                                Rectangle {
                                    Layout.preferredWidth: Theme.px(72)
                                    Layout.preferredHeight: Theme.px(72)
                                    radius: Theme.radiusS
                                    color: Theme.bg2
                                    clip: true

                                    Image {
                                        objectName: "thumbnail"
                                        anchors.fill: parent
                                        source: save.entry.icon
                                        visible: save.entry.icon !== ""
                                        fillMode: Image.PreserveAspectCrop
                                        asynchronous: true
                                        // Save pictures can be large; the row never needs more.
                                        sourceSize: Qt.size(144, 144)
                                    }
                                    AppIcon {
                                        objectName: "thumbnailFallback"
                                        anchors.centerIn: parent
                                        name: "saves"
                                        size: Theme.px(28)
                                        color: Theme.textFaint
                                        visible: save.entry.icon === ""
                                    }
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.px(2)

                                    Text {
                                        objectName: "saveName"
                                        Layout.fillWidth: true
                                        text: Texts.line(save.entry.title !== "" ? save.entry.title : save.entry.dir)
                                        textFormat: Text.PlainText
                                        color: Theme.text
                                        font.family: Theme.body
                                        font.pixelSize: Theme.px(14)
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        objectName: "saveSubtitle"
                                        Layout.fillWidth: true
                                        visible: save.entry.subtitle !== ""
                                        text: Texts.line(save.entry.subtitle)
                                        textFormat: Text.PlainText
                                        color: Theme.textDim
                                        font.family: Theme.body
                                        font.pixelSize: Theme.px(12)
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        objectName: "saveFacts"
                                        Layout.fillWidth: true
                                        text: [App.formatDate(save.entry.modified), save.entry.size,
                                               Texts.line(save.entry.dir)].join(" · ")
                                        textFormat: Text.PlainText
                                        color: Theme.textFaint
                                        font.family: Theme.body
                                        font.pixelSize: Theme.px(11)
                                        elide: Text.ElideRight
                                        style: Text.Outline
                                        styleColor: page.factsOutline
                                    }
                                }

                                LButton {
                                    id: saveFolderButton
                                    objectName: "saveFolderButton"
                                    activeFocusOnTab: save.current || activeFocus
                                    compact: true
                                    kind: "ghost"
                                    iconName: "folder"
                                    onClicked: Saves.reveal(save.entry.path)
                                }
                            }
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

                        delegate: ListRow {
                            id: backup

                            required property var entry

                            // A restore, which asks first; nothing where Restore could not act.
                            onActivated: {
                                if (Keyboard.acts(restoreButton))
                                    restoreButton.clicked()
                            }

                            width: backupList.width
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
                                        font: backupFactsMetrics.font
                                        wrapMode: Text.Wrap
                                        // Outlined as the save rows' facts are, for the art's bright spots.
                                        style: Text.Outline
                                        styleColor: page.factsOutline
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
                                    enabled: backup.entry.hasTitle === true && !Saves.locked && !Saves.busy && !page.savesWait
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
