import QtQuick
import QtQuick.Layouts
import Launcher

// The game's settings by section, with the launcher's own preferences as one more entry. Values,
// pending edits and file writes all belong to GameSettings; the page only picks the section.
Item {
    id: page

    property string section: "display"
    readonly property var sections: GameSettings.sections
    // Null on the launcher's own entry, which is no section of the catalogue. Each entry of the
    // manager's list is read once: a read converts the whole section, rows and all.
    readonly property var current: {
        const list = page.sections || []
        for (let i = 0; i < list.length; ++i) {
            const entry = list[i]
            if (entry && entry.id === page.section)
                return entry
        }
        return null
    }
    readonly property bool onLauncher: section === "launcher"
    // A settings file the launcher cannot read or edit is never saved over.
    readonly property bool fileBlocksSaving: String(GameSettings.fileProblem).length > 0

    // The file may have been changed by hand while another page was on show, in a folder the
    // manager could not watch yet.
    onVisibleChanged: if (visible) GameSettings.followFileOnDisk()

    // A new section starts at its top rather than at the scroll position of the previous one.
    onSectionChanged: {
        page.scrollToRestore = -1
        rowList.contentY = 0
        ViewState.settingsSection = page.section
        ViewState.settingsScroll = page.onLauncher && prefs.item ? prefs.item.contentY : 0
    }

    // The section the last page showed, while the catalogue still has it.
    function openingSection() {
        const kept = ViewState.settingsSection
        if (kept === "launcher" || (GameSettings.sections || []).some(entry => entry && entry.id === kept))
            return kept
        return "display"
    }

    // How far the opening section's list goes down once its rows reach that far (they are
    // built once the list has its size); -1 once there, or once the list was moved otherwise.
    property real scrollToRestore: -1
    property bool restoring: false

    // Another design builds the page anew with its shell: it opens where the last page was. The
    // rows are built once the list has its size, after this.
    Component.onCompleted: {
        const scroll = ViewState.settingsScroll
        page.section = page.openingSection()
        if (scroll <= 0 || page.section !== (ViewState.settingsSection || "display"))
            return
        ViewState.settingsScroll = scroll
        page.scrollToRestore = scroll
        page.restoreScroll(page.onLauncher ? prefs.item : rowList)
    }

    function restoreScroll(list) {
        if (page.scrollToRestore < 0 || !list || list.height <= 0)
            return
        const reachable = Math.max(0, list.contentHeight - list.height)
        page.restoring = true
        list.contentY = Math.min(page.scrollToRestore, reachable)
        page.restoring = false
        if (reachable >= page.scrollToRestore)
            page.scrollToRestore = -1
    }

    function rememberScroll(list) {
        if (page.restoring)
            return
        page.scrollToRestore = -1
        ViewState.settingsScroll = list.contentY
    }

    // The control with which the player last changed a value: a row's, or Defaults. The focus
    // may have passed many rows since (on its way to the save bar), but this is the change the
    // player looks for after Revert or Save. A row keeps its item when another section or a
    // rebuilt catalogue gives it another setting: the edit is the row's only while it shows the
    // same setting.
    property Item lastEdit: null
    property Item lastEditRow: null
    property string lastEditId: ""

    function noteEdit(control, row) {
        page.lastEdit = control
        page.lastEditRow = row
        page.lastEditId = row ? row.sid : ""
    }

    // The control of the last edit while it still shows that edit's setting (or Defaults).
    function lastEditShown() {
        const edit = page.lastEdit
        if (edit === defaultsButton)
            return edit.visible ? edit : null
        if (page.lastEditId === "")
            return null
        // A row the rebuilt catalogue dropped is out of the list, though not yet destroyed.
        const row = page.lastEditRow
        if (edit && edit.visible && row && row.sid === page.lastEditId && Keyboard.encloses(rowList, edit))
            return edit
        // Another section shown in between built the row's control again, or the row itself:
        // the setting's row as the list shows it now.
        const shown = page.rowShowing(page.lastEditId)
        const control = shown ? shown.editControl() : null
        return control && control.visible ? control : null
    }

    // The row of the list that shows the setting `sid`; null when the section on show has none.
    // Asked late, from the focus keeper, it may find the page already going with its window.
    function rowShowing(sid) {
        return rows?.item?.rowFor(sid) ?? null
    }

    function sectionEntry(id) {
        return sectionList.entry(id)
    }

    // A toast over Revert or Save would take the click meant for them: the toasts stand above
    // the bar while it shows.
    ToastObstacle {
        area: saveBar
        floor: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.px(14)

        RowLayout {
            id: header
            objectName: "header"
            Layout.fillWidth: true
            spacing: Theme.px(12)

            ColumnLayout {
                // Known before the header is laid out: a subtitle that wrapped anew during that
                // pass left the header with the height of its earlier lines.
                Layout.preferredWidth: header.width - (defaultsButton.visible ? defaultsButton.implicitWidth + header.spacing : 0)
                Layout.fillWidth: true
                spacing: Theme.px(2)

                Text {
                    objectName: "title"
                    text: qsTr("Settings")
                    color: Theme.text
                    font.family: Theme.display
                    font.pixelSize: Theme.px(30)
                    font.weight: Font.Bold
                }

                Text {
                    id: subtitle
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    // The path's folder gives way from its middle, its file name and the sentence
                    // stay whole; a page too narrow for the sentence itself wraps it.
                    text: page.onLauncher
                          ? qsTr("The launcher's own preferences (they do not change the game)")
                          : Texts.fitPathLine(subtitleMetrics,
                                              qsTr("Written to %1 — the file the game reads; unknown keys and comments are kept"),
                                              [String(GameSettings.userFile).replace(/\//g, "\\")], 1, width)
                    textFormat: Text.PlainText
                    color: Theme.textFaint
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    wrapMode: Text.Wrap

                    FontMetrics {
                        id: subtitleMetrics
                        font: subtitle.font
                    }
                }
            }

            LButton {
                id: defaultsButton
                objectName: "defaultsButton"
                kind: "ghost"
                compact: true
                iconName: "undo"
                text: qsTr("Defaults")
                visible: !page.onLauncher
                enabled: GameSettings.editable
                onClicked: {
                    page.noteEdit(defaultsButton, null)
                    GameSettings.resetSection(page.section)
                }
            }
        }

        // The notices are built only while they have something to say: most showings have
        // neither, and building them made every first showing slower.
        Loader {
            objectName: "lockNotice"
            Layout.fillWidth: true
            active: !GameSettings.editable
            visible: active

            sourceComponent: SettingsNotice {
                tone: Theme.warn
                borderAlpha: 0.4
                icon: "lock"
                text: GameSettings.lockReason
            }
        }

        Loader {
            objectName: "fileNotice"
            Layout.fillWidth: true
            active: page.fileBlocksSaving
            visible: active

            sourceComponent: SettingsNotice {
                tone: Theme.danger
                borderAlpha: 0.45
                icon: "alert"
                text: GameSettings.fileProblem
            }
        }

        Loader {
            objectName: "fileChangedNotice"
            Layout.fillWidth: true
            active: String(GameSettings.fileChangedNotice).length > 0
            visible: active

            sourceComponent: SettingsNotice {
                tone: Theme.warn
                borderAlpha: 0.4
                icon: "info"
                text: GameSettings.fileChangedNotice
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.px(14)

            SettingsSectionList {
                id: sectionList
                objectName: "sectionList"
                // Longer words (Russian) would run into a section's count: the column then
                // widens to its widest entry, as far as the content panel keeps most of the page.
                Layout.preferredWidth: Math.max(Theme.px(244), Math.min(widestEntry + 2 * Theme.px(10),
                                                                        page.width * 0.4))
                Layout.fillHeight: true

                sections: page.sections
                section: page.section
                onChosen: sectionId => page.section = sectionId
            }

            GlassPanel {
                id: contentPanel
                objectName: "contentPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true

                ScrollPage {
                    id: rowList
                    objectName: "rowList"
                    anchors.fill: parent
                    anchors.margins: Theme.px(10)
                    // The last rows stay clear of the save bar.
                    anchors.bottomMargin: GameSettings.dirty ? saveBar.height + Theme.px(14) : Theme.px(10)
                    spacing: Theme.px(4)
                    visible: !page.onLauncher

                    onContentYChanged: if (!page.onLauncher) page.rememberScroll(rowList)
                    onContentHeightChanged: if (!page.onLauncher) page.restoreScroll(rowList)
                    onHeightChanged: {
                        if (page.onLauncher)
                            return
                        page.restoreScroll(rowList)
                        Keyboard.keepInView(rowList, rowList.Window.activeFocusItem, Theme.px(12))
                    }

                    // Built as soon as the list has its size, within the page's first frame, so
                    // that each row is built at its final width; then kept. Another section or a
                    // rebuilt catalogue fills the rows at once.
                    Loader {
                        id: rows
                        objectName: "rows"
                        active: false

                        Binding on active {
                            when: rowList.width > 0 && rowList.height > 0
                            value: true
                            restoreMode: Binding.RestoreNone
                        }

                        sourceComponent: SettingRows {
                            section: page.current
                            rowWidth: rowList.width - Theme.px(16)
                            spacing: rowList.spacing
                            onEdited: (control, row) => page.noteEdit(control, row)
                        }
                    }

                    Item {
                        width: 1
                        height: Theme.px(8)
                    }
                }

                // Built on their first showing, then kept: most visits of the page never open
                // the launcher's preferences, and building them made every first visit slower.
                Loader {
                    id: prefs

                    property bool wanted: false

                    anchors.fill: parent
                    anchors.margins: Theme.px(10)
                    active: prefs.wanted

                    Binding on wanted {
                        when: page.onLauncher
                        value: true
                        restoreMode: Binding.RestoreNone
                    }

                    sourceComponent: LauncherPrefs {
                        id: prefsList
                        objectName: "launcherPrefs"
                        visible: page.onLauncher

                        onContentYChanged: if (page.onLauncher) page.rememberScroll(prefsList)
                        onContentHeightChanged: if (page.onLauncher) page.restoreScroll(prefsList)
                        onHeightChanged: if (page.onLauncher) page.restoreScroll(prefsList)
                    }
                }

                SettingsSaveBar {
                    id: saveBar
                    objectName: "saveBar"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.px(10)
                    wanted: GameSettings.dirty && !page.onLauncher
                    blocked: page.fileBlocksSaving
                    // Revert or Save hides the bar under the focus: the window's focus keeper
                    // takes the focus back to the control of the last edit (scrolled into view,
                    // as any control given the focus), or, where that row went with its section
                    // or a rebuilt catalogue, to the shown section's entry, where the user can
                    // see it.
                    function focusGoesBackTo() {
                        return page.lastEditShown() ?? page.sectionEntry(page.section)
                    }
                }
            }
        }
    }
}
