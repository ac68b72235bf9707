import QtQuick
import Launcher

// Every message that waits to be seen (App.messages) as a small card at the bottom right, the
// newest nearest the bottom edge. A card tells the application while it shows its message; once
// the message has stood its time in sight, or was clicked, it counts as seen and leaves the list. The
// cards keep clear of what must stay in view while they show: the controls that keep the
// window's foot (a page's save bar, the shell's navigation), the notices and strips of the page
// and the buttons of an open dialog (each marked with a ToastObstacle, one mechanism for all of
// them), and the control that holds the keyboard focus. Where those leave the corner no room, the cards stand where they do
// (ToastPlacement). What the host reads is that handful of items and nothing else of the page,
// and only while a card shows, so that a card costs the same beside one row or thousands; a plain
// text or control may lie under a card for its few seconds. The host itself takes no input: only
// the cards do.
Item {
    id: host

    // As App.message (kind: a MessageKind, Info when left out): the message waits with the
    // others until it was seen.
    function show(text, kind) {
        App.message(text, kind === undefined ? MessageKind.Info : kind);
    }

    // Whether a card shows: the Repeater's count, which follows the messages' list.
    readonly property bool showing: cardViews.count > 0

    // The stack's foot: the host's bottom margin, or above the controls that keep the window's
    // foot (a page's save bar, the shell's navigation along the bottom edge) while they show
    // beside or under the stack's column, so that a click meant for them never lands on a toast.
    readonly property real floor: {
        let floor = Theme.px(22);
        if (!host.showing)
            return floor;
        for (const mark of ViewState.toastObstacles) {
            if (mark && mark.active && mark.floor)
                floor = Math.max(floor, host.lift(mark.area));
        }
        return floor;
    }

    readonly property real cardWidth: Math.min(Theme.px(460), host.width - Theme.px(44))

    // How far above the host's bottom edge the stack must stand to clear the guard: 0 for a
    // guard that is hidden or lies beside the column.
    function lift(guard) {
        const shown = host.shownRect(guard);
        const columnRight = host.width - Theme.px(22);
        if (!shown || shown.left >= columnRight || shown.right <= columnRight - host.cardWidth)
            return 0;
        return host.height - shown.top + Theme.px(8);
    }

    function intersection(a, b) {
        const r = { left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
                    right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) };
        return r.left < r.right && r.top < r.bottom ? r : null;
    }

    // Where `item` shows in the host: its rectangle cut to the clipping items around it, null
    // where it does not show. It reads the place of every item above it, so that a binding over
    // it follows the item when a list scrolls it or a page moves it (a few items deep, never the
    // item's neighbours).
    function shownRect(item) {
        if (!item || !item.visible || item.width <= 0 || item.height <= 0)
            return null;
        const corner = item.mapToItem(host, 0, 0);
        const far = item.mapToItem(host, item.width, item.height);
        let shown = host.intersection({ left: corner.x, top: corner.y, right: far.x, bottom: far.y },
                                      { left: 0, top: 0, right: host.width, bottom: host.height });
        for (let up = item; up && shown; up = up.parent) {
            up.x;
            up.y;
            up.scale;
            if (up.opacity <= 0)
                return null;
            if (up !== item && up.clip) {
                const at = up.mapToItem(host, 0, 0);
                shown = host.intersection(shown, { left: at.x, top: at.y, right: at.x + up.width, bottom: at.y + up.height });
            }
        }
        return shown;
    }

    // The control the keyboard acts on, with its row where it stands in a list. A holder as large
    // as a panel (a dialog itself, a log's text) is no place a card could keep clear of.
    function focusFrame() {
        const item = host.Window.activeFocusItem;
        if (!item)
            return null;
        const frame = Keyboard.frameOf(item);
        return frame.height <= host.height / 3 ? frame : null;
    }

    // What the cards keep clear of, in the host's coordinates; read only while a card shows.
    readonly property var obstacles: {
        if (!host.showing)
            return [];
        const found = [];
        const add = item => {
            const shown = host.shownRect(item);
            if (shown)
                found.push(shown);
        };
        for (const mark of ViewState.toastObstacles) {
            if (mark && mark.active)
                add(mark.area);
        }
        add(host.focusFrame());
        return found;
    }

    // Bumped as each card is built: the Repeater's count may change before its new card exists.
    property int builtCards: 0

    readonly property var placement: {
        host.builtCards;
        const heights = [];
        for (let i = 0; i < cardViews.count; ++i) {
            const card = cardViews.itemAt(i);
            heights.push(card ? card.height : 0);
        }
        return ToastPlacement.place({
            width: host.width,
            height: host.height,
            cardWidth: host.cardWidth,
            heights: heights,
            floor: host.floor,
            margin: Theme.px(22),
            gap: Theme.px(8),
            edge: Theme.px(4),
            obstacles: host.obstacles
        });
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
            model: App.messages

            delegate: Rectangle {
                id: card
                objectName: "toast"

                required property int index
                required property int messageId
                required property string text
                required property int kind
                readonly property bool isError: kind === MessageKind.Error
                readonly property bool isOk: kind === MessageKind.Ok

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
                // The card says which message it shows, from its start to its end. When that
                // counts as seen is the application's one rule for every view: its whole time in
                // frames that draw it whole (its entry done, nothing above it hidden or faded) on
                // the screen of a window the player is at; then the message leaves the list, and
                // the card.
                Component.onCompleted: {
                    opacity = 1
                    host.builtCards += 1
                    App.messageInView(card, card.messageId)
                }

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
                    // Notices carry paths and system errors: never read them as markup. A
                    // path breaks at its separators, a size stays with its unit.
                    textFormat: Text.PlainText
                    text: Texts.wrapping(card.text)
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.px(13)
                    wrapMode: Text.Wrap
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    onClicked: App.dismissMessage(card.messageId)
                }
            }
        }
    }
}
