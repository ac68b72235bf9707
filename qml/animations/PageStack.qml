import QtQuick
import Launcher

// The four pages of a shell. A page is created when it is first shown and then kept with
// everything it holds, so returning to it finds it as it was left.
Item {
    id: stack

    // Written out: a name read from States.js would be a binding, whose first value counts as
    // a change of page, and a stack would measure the cache once more than the start does.
    property string page: "home"
    property Component home: null
    property real topInset: 0
    property real bottomInset: 0
    property real leftInset: 0
    property real rightInset: 0
    // The page on show (its slot): the window's focus keeper looks for controls in it.
    readonly property Item shownPage: [homeSlot, settingsSlot, savesSlot, diagnosticsSlot].find(slot => slot.shown) ?? null

    // The home screens show the shader cache's size: the game or a clear may have changed it
    // while another page was on show.
    onPageChanged: if (page === States.Page.home) Diag.refreshCache()

    component Slot: Loader {
        id: slot

        required property string name
        // The stack that holds the slot (an inline component cannot see the file's ids).
        required property Item owner
        objectName: "page_" + name
        // The fade, so that a test can hold it (a duration of its own).
        readonly property alias fade: fadeAnimation
        property bool visited: false
        readonly property bool shown: owner.page === name
        readonly property bool inset: name !== States.Page.home

        anchors.fill: parent
        anchors.topMargin: inset ? owner.topInset : 0
        anchors.bottomMargin: inset ? owner.bottomInset : 0
        anchors.leftMargin: inset ? owner.leftInset : 0
        anchors.rightMargin: inset ? owner.rightInset : 0
        active: visited || shown
        opacity: shown ? 1 : 0
        visible: opacity > 0.01
        enabled: shown
        onShownChanged: if (shown) visited = true
        Component.onCompleted: if (shown) visited = true

        transform: Translate {
            y: (1 - slot.opacity) * Theme.px(16)
        }

        Behavior on opacity {
            NumberAnimation {
                id: fadeAnimation
                duration: Theme.normal
                easing.type: Theme.easing
                // Pages moved under glass panels without changing the panels' own geometry.
                onRunningChanged: if (!running) Theme.layoutTick += 1
            }
        }
    }

    Slot {
        id: homeSlot
        name: States.Page.home
        owner: stack
        sourceComponent: stack.home
    }
    Slot {
        id: settingsSlot
        name: States.Page.settings
        owner: stack
        sourceComponent: SettingsPage {}
    }
    Slot {
        id: savesSlot
        name: States.Page.saves
        owner: stack
        sourceComponent: SavesPage {}
    }
    Slot {
        id: diagnosticsSlot
        name: States.Page.diagnostics
        owner: stack
        sourceComponent: DiagnosticsPage {}
    }
}
