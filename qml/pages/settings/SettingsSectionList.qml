import QtQuick
import Launcher

// The settings page's list of sections: one entry for each section of the game's settings, with
// how many of its settings are available where not all are, and the launcher's own beneath.
GlassPanel {
    id: sectionList

    // The sections as the page lists them, and the one shown.
    property var sections: []
    property string section: ""

    signal chosen(string sectionId)

    // The entry of a section, for the keys to go to.
    function entry(id) {
        for (let i = 0; i < entries.children.length; ++i) {
            if (entries.children[i].objectName === "section_" + id)
                return entries.children[i]
        }
        return null
    }

    readonly property real widestEntry: {
        let widest = 0
        for (let i = 0; i < entries.children.length; ++i) {
            const needed = entries.children[i].neededWidth
            if (needed !== undefined)
                widest = Math.max(widest, needed)
        }
        return widest
    }

    Column {
        id: entries
        anchors.fill: parent
        anchors.margins: Theme.px(10)
        spacing: Theme.px(4)

        // By position: a list handed to a Repeater is converted whole into a
        // copy, and again for each delegate's entry.
        Repeater {
            model: sectionList.sections ? sectionList.sections.length : 0

            NavButton {
                id: entry

                required property int index
                readonly property var entryData: sectionList.sections[index] ?? ({})

                // The bold label, a gap and the count with its margin.
                readonly property real neededWidth: selectedRowWidth + Theme.px(12)
                                                    + (count.visible ? count.implicitWidth + Theme.px(12) : 0)

                objectName: "section_" + entryData.id
                kind: "list"
                width: entries.width
                text: entryData.title
                iconName: entryData.icon
                selected: sectionList.section === entryData.id
                onClicked: sectionList.chosen(entryData.id)

                Text {
                    id: count
                    objectName: "count"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.entryData.available + "/" + entry.entryData.total
                    textFormat: Text.PlainText
                    visible: entry.entryData.available < entry.entryData.total
                    color: Theme.textFaint
                    font.family: Theme.body
                    font.pixelSize: Theme.px(11)
                }
            }
        }

        Rectangle {
            width: entries.width
            height: 1
            color: Theme.stroke
        }

        NavButton {
            readonly property real neededWidth: selectedRowWidth + Theme.px(12)

            objectName: "section_launcher"
            kind: "list"
            width: entries.width
            text: qsTr("Launcher")
            iconName: "palette"
            selected: sectionList.section === "launcher"
            onClicked: sectionList.chosen("launcher")
        }
    }
}
