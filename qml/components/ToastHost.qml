import QtQuick
import Launcher

// Every App.message as a small card at the bottom right, the newest nearest the bottom edge.
// The host itself takes no input: only the cards do.
Item {
    id: host

    function show(text, kind) {
        toasts.append({ text: text, kind: kind ? kind : "info" });
    }

    ListModel {
        id: toasts
    }

    Connections {
        target: App
        function onMessage(text, kind) {
            host.show(text, kind);
        }
    }

    // The stack's foot: the host's bottom margin, or above the controls that keep the window's
    // foot (a page's save bar, the shell's navigation along the bottom edge) while they show
    // beside or under the stack's column, so that a click meant for them never lands on a toast.
    readonly property real floor: {
        const margin = Theme.px(22);
        // Read for their notifications: the guards move with their page or shell as the window
        // resizes, and the column widens with it.
        Theme.layoutTick;
        host.height;
        host.width;
        return Math.max(margin, host.lift(Theme.toastFloor), host.lift(Theme.toastNavigation));
    }

    readonly property real cardWidth: Math.min(Theme.px(460), host.width - Theme.px(44))

    // How far above the host's bottom edge the stack must stand to clear the guard: 0 for a
    // guard that is hidden or lies beside the column.
    function lift(guard) {
        if (!guard || !guard.visible)
            return 0;
        guard.x;
        guard.y;
        guard.width;
        guard.height;
        const corner = guard.mapToItem(host, 0, 0);
        const columnRight = host.width - Theme.px(22);
        if (corner.x >= columnRight || corner.x + guard.width <= columnRight - host.cardWidth)
            return 0;
        return host.height - corner.y + Theme.px(8);
    }

    Column {
        id: stack
        objectName: "toastStack"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.px(22)
        anchors.bottomMargin: host.floor
        spacing: Theme.px(8)

        Repeater {
            model: toasts

            delegate: Rectangle {
                id: card
                objectName: "toast"

                required property int index
                required property string text
                required property string kind
                readonly property bool isError: kind === "error"
                readonly property bool isOk: kind === "ok"

                width: host.cardWidth
                height: label.implicitHeight + Theme.px(24)
                color: Theme.surfaceSolid
                radius: Theme.radiusM
                border.width: 1
                border.color: isError ? Theme.danger
                            : isOk ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.6)
                            : Theme.strokeStrong
                opacity: 0
                Component.onCompleted: opacity = 1

                Behavior on opacity {
                    NumberAnimation { duration: Theme.normal }
                }

                AppIcon {
                    id: icon
                    objectName: "toastIcon"
                    x: Theme.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.isError ? "error" : card.isOk ? "check" : "info"
                    color: card.isError ? Theme.danger : card.isOk ? Theme.ok : Theme.info
                }

                Text {
                    id: label
                    anchors.left: icon.right
                    anchors.leftMargin: Theme.px(12)
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    // Notices carry paths and system errors: never read them as markup.
                    textFormat: Text.PlainText
                    text: Texts.withoutDirectionMarks(card.text)
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    wrapMode: Text.Wrap
                }

                Timer {
                    objectName: "toastTimer"
                    interval: card.isError ? 9000 : 4500
                    running: true
                    onTriggered: toasts.remove(card.index)
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    onClicked: toasts.remove(card.index)
                }
            }
        }
    }
}
