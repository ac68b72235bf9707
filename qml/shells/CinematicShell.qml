import QtQuick
import QtQuick.Layouts
import Launcher

// The cinematic concept: the art fills the window, the title bar floats over it, the pages open
// as a sheet between the title bar and a pill-shaped glass navigation at the bottom centre.
// The shell never sets its page: it asks the window through navigate().
Shell {
    id: shell

    shownPage: pages.shownPage
    shownEntry: Keyboard.selectedIn(navEntries)

    // The navigation lies along the foot of the window, where the toasts stack: they stand
    // above it.
    ToastObstacle {
        area: navBar
        floor: true
    }

    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.55)
        opacity: shell.page === States.Page.home ? 0 : 1
        Behavior on opacity {
            NumberAnimation { duration: Theme.slow; easing.type: Theme.easing }
        }
    }

    function focusEntry(index) {
        const entry = navEntries.itemAt(Math.max(0, Math.min(navEntries.count - 1, index)))
        if (entry)
            entry.forceActiveFocus(Qt.TabFocusReason)
    }

    PageStack {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        page: shell.page
        home: Component {
            HomeCinematic {
                onNavigate: (p) => shell.navigate(p)
            }
        }
        topInset: titleBar.height + Theme.px(8)
        bottomInset: navBar.height + Theme.px(40)
        leftInset: Theme.px(40)
        rightInset: Theme.px(40)
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        fill: shell.page === States.Page.home ? "transparent" : Qt.rgba(0, 0, 0, 0.2)
    }

    GlassPanel {
        id: navBar
        objectName: "navBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.px(22)
        width: navRow.implicitWidth + Theme.px(12)
        height: Theme.px(50)
        radius: height / 2
        tintAmount: 0.7

        Row {
            id: navRow
            anchors.centerIn: parent
            spacing: Theme.px(4)

            Repeater {
                id: navEntries
                model: [
                    { page: States.Page.home, icon: "home", label: qsTr("Home") },
                    { page: States.Page.settings, icon: "settings", label: qsTr("Settings") },
                    { page: States.Page.saves, icon: "saves", label: qsTr("Saves") },
                    { page: States.Page.diagnostics, icon: "diagnostics", label: qsTr("Diagnostics") }
                ]

                NavButton {
                    required property var modelData
                    required property int index

                    objectName: "nav_" + modelData.page
                    text: modelData.label
                    iconName: modelData.icon
                    selected: shell.page === modelData.page
                    onClicked: shell.navigate(modelData.page)
                    // The pill lies below the page it leads to, last in the order of Tab: as a bar
                    // of tabs, it is one stop, its selected entry, so that Tab from there goes
                    // into the page rather than on through the other entries. Left and Right move
                    // along it.
                    activeFocusOnTab: selected || activeFocus
                    Keys.onLeftPressed: shell.focusEntry(index - 1)
                    Keys.onRightPressed: shell.focusEntry(index + 1)
                }
            }
        }
    }
}
