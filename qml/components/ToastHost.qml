import QtQuick
import Launcher

// Every App.message as a small card at the bottom right, the newest nearest the bottom edge,
// stepping around the control that holds the keyboard focus and an open dialog's buttons, so that
// a notice never hides what the user is about to use. The host itself takes no input: only the
// cards do.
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

    // Bumped whenever a card may have to move without anything the placement reads telling: a
    // card built or grown, and, while cards show, every little while, since what holds the focus
    // may scroll under them without the focus moving.
    property int placementRevision: 0

    Timer {
        interval: 200
        repeat: true
        running: toasts.count > 0
        onTriggered: host.placementRevision += 1
    }

    function rectOf(item) {
        const corner = item.mapToItem(host, 0, 0);
        return { left: corner.x, top: corner.y, right: corner.x + item.width, bottom: corner.y + item.height };
    }

    // What the cards keep clear of, in the host's coordinates: the control that holds the keyboard
    // focus, with its row where it stands in a list, and the buttons of the dialog that holds the
    // focus. A focus holder as large as a panel (a dialog itself, a log's text) is no place a card
    // could keep clear of.
    function keptClear() {
        const focused = host.Window.activeFocusItem;
        const clear = [];
        if (!focused)
            return clear;
        const frame = Keyboard.frameOf(focused);
        if (frame.visible && frame.height <= host.height / 3)
            clear.push(host.rectOf(frame));
        for (let item = focused; item; item = item.parent) {
            if (item.opened === true && item.buttonRow) {
                clear.push(host.rectOf(item.buttonRow));
                break;
            }
        }
        return clear;
    }

    // The cards' tops in a column whose left edge is `left`: from the floor upwards, the newest
    // lowest, each card moved up past any kept-clear rectangle it would cover.
    function stackTops(left, heights, clear) {
        const gap = Theme.px(8);
        const right = left + host.cardWidth;
        const tops = [];
        let bottom = host.height - host.floor;
        for (let i = heights.length - 1; i >= 0; --i) {
            let top = bottom - heights[i];
            for (let moved = true; moved;) {
                moved = false;
                for (const r of clear) {
                    if (r.left < right && r.right > left && r.top < bottom + gap && r.bottom > top - gap) {
                        bottom = r.top - gap;
                        top = bottom - heights[i];
                        moved = true;
                    }
                }
            }
            tops[i] = top;
            bottom = top - gap;
        }
        return tops;
    }

    // Where the cards stand: the right-hand column, or the left-hand one when keeping clear pushed
    // the stack out of the window's top and there it fits.
    readonly property var placement: {
        host.placementRevision;
        const heights = [];
        for (let i = 0; i < cardViews.count; ++i) {
            const card = cardViews.itemAt(i);
            heights.push(card ? card.height : 0);
        }
        const margin = Theme.px(22);
        const clear = host.keptClear();
        const right = { left: host.width - margin - host.cardWidth, tops: host.stackTops(host.width - margin - host.cardWidth, heights, clear) };
        if (heights.length === 0 || clear.length === 0 || right.tops[0] >= margin)
            return right;
        const left = { left: margin, tops: host.stackTops(margin, heights, clear) };
        return left.tops[0] >= margin ? left : right;
    }

    Item {
        id: stack
        objectName: "toastStack"

        readonly property var tops: host.placement.tops
        readonly property real foot: host.height - host.floor

        x: host.placement.left
        y: stack.tops.length > 0 ? stack.tops[0] : stack.foot
        width: host.cardWidth
        height: cardViews.count > 0 && cardViews.itemAt(cardViews.count - 1)
                ? stack.tops[cardViews.count - 1] + cardViews.itemAt(cardViews.count - 1).height - stack.y : 0

        Repeater {
            id: cardViews
            model: toasts

            delegate: Rectangle {
                id: card
                objectName: "toast"

                required property int index
                required property string text
                required property string kind
                readonly property bool isError: kind === "error"
                readonly property bool isOk: kind === "ok"

                y: (stack.tops[card.index] ?? stack.y) - stack.y
                width: host.cardWidth
                height: label.implicitHeight + Theme.px(24)
                color: Theme.surfaceSolid
                radius: Theme.radiusM
                border.width: 1
                border.color: isError ? Theme.danger
                            : isOk ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.6)
                            : Theme.strokeStrong
                opacity: 0
                Component.onCompleted: {
                    opacity = 1
                    host.placementRevision += 1
                }
                onHeightChanged: host.placementRevision += 1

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
