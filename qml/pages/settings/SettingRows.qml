import QtQuick
import Launcher

// The settings page's rows of one section, group by group. A section not on show keeps no rows:
// another section or a rebuilt catalogue fills them again, at once.
Column {
    id: blocks

    // The section on show (an entry of the catalogue), null for none.
    property var section: null
    property real rowWidth: 0

    // A row's control changed its value.
    signal edited(Item control, Item row)

    // The row that shows the setting `sid`; null when the section has none.
    function rowFor(sid) {
        for (let b = 0; b < blocks.children.length; ++b) {
            const rows = blocks.children[b].rowRepeater
            for (let r = 0; r < (rows?.count ?? 0); ++r) {
                const row = rows.itemAt(r)
                if (row && row.sid === sid)
                    return row
            }
        }
        return null
    }

    readonly property var noGroup: ({ title: "", rows: [] })

    Repeater {
        model: blocks.section ? blocks.section.groups.length : 0

        Column {
            id: block

            required property int index
            // Empty while the repeater catches up with a section of fewer groups.
            readonly property var group: blocks.section?.groups[index] ?? blocks.noGroup
            readonly property alias rowRepeater: groupRows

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

                SettingRow {
                    id: settingRow

                    required property int index

                    width: block.width
                    model: block.group.rows[settingRow.index] ?? ({})
                    onEdited: control => blocks.edited(control, settingRow)
                }
            }
        }
    }
}
