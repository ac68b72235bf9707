import QtQuick
import Launcher

// The settings page's rows of one section, group by group, each row built in a slot of its own.
// A section not on show keeps no rows: another section or a rebuilt catalogue fills the slots
// again, at once.
Column {
    id: blocks

    // The section on show (an entry of the catalogue), null for none.
    property var section: null
    // Where each group's rows surely start, at the least, by the rows' maps alone.
    property var leastTops: []
    // The height of the list in view: a row that starts below it may come after the first frame.
    property real viewHeight: 0
    property real rowWidth: 0

    // A row's control changed its value.
    signal edited(Item control, Item row)

    // The row that shows the setting `sid`; null when the section has none.
    function rowFor(sid) {
        for (let b = 0; b < blocks.children.length; ++b) {
            const slots = blocks.children[b].slots
            for (let s = 0; s < (slots?.count ?? 0); ++s) {
                const row = slots.itemAt(s)?.item
                if (row && row.sid === sid)
                    return row
            }
        }
        return null
    }

    // The rows built with the page, until another section or catalogue comes: those are built at
    // once.
    property bool firstBuild: true
    onSectionChanged: blocks.firstBuild = false

    readonly property var noGroup: ({ title: "", rows: [] })

    Repeater {
        model: blocks.section ? blocks.section.groups.length : 0

        Column {
            id: block

            required property int index
            // Empty while the repeater catches up with a section of fewer groups.
            readonly property var group: blocks.section?.groups[index] ?? blocks.noGroup
            readonly property alias slots: groupRows

            objectName: "group"
            width: blocks.rowWidth
            spacing: Theme.px(2)

            Text {
                objectName: "groupTitle"
                width: block.width
                text: block.group.title
                textFormat: Text.PlainText
                color: Theme.accent2
                font.family: Theme.display
                font.pixelSize: Theme.px(14)
                font.weight: Font.Bold
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1.5
                topPadding: Theme.px(10)
                bottomPadding: Theme.px(4)
                leftPadding: Theme.px(14)
            }

            Repeater {
                id: groupRows
                model: block.group.rows.length

                // Most of the page's first build is its rows: on that build, a row that surely
                // starts below the part of the list in view comes just after the page's first
                // frame. Decided from the rows' maps alone, never from rows already built: a row
                // in view whose turn came before its neighbours had loaded would miss that frame.
                Loader {
                    id: slot

                    required property int index
                    readonly property real leastTop: blocks.leastTops[block.index]?.[slot.index] ?? 0

                    objectName: "rowSlot"
                    width: block.width
                    // Turned off during a load (a taller list, another section), it finishes the
                    // load at once.
                    asynchronous: blocks.firstBuild && slot.leastTop >= blocks.viewHeight

                    sourceComponent: SettingRow {
                        id: settingRow
                        model: block.group.rows[slot.index] ?? ({})
                        onEdited: control => blocks.edited(control, settingRow)
                    }
                }
            }
        }
    }
}
