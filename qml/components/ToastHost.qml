import QtQuick
import Launcher

// Every App.message as a small card at the bottom right, the newest nearest the bottom edge; where
// the cards would cover a control or a text there, they stand where they cover none (another part
// of the page, the title bar's band), never over the control that holds the keyboard focus, a
// notice or strip of the page, nor the buttons of any open dialog, so that a notice never hides
// what the user is about to use or has just been told. The host itself takes no input: only the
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

    // What the last free placement was found for, and where it was: kept in an object whose
    // fields change without notice, as the placement that writes them also reads them.
    readonly property var lastPlacement: ({ inputs: "", free: null })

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

    function isOpenDialog(item) {
        return item.opened === true && item.buttonRow !== undefined && item.buttonRow !== null;
    }

    // The dialogs open over the window, the one that holds the focus first: it is the one on top.
    // The others are found in the dialog layer, however deep (a dialog a Loader built), since a
    // dialog opened from another leaves the first one open under it, its buttons still in use.
    function openDialogs() {
        const found = [];
        for (let item = host.Window.activeFocusItem; item; item = item.parent) {
            if (host.isOpenDialog(item)) {
                found.push(item);
                break;
            }
        }
        const visit = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (host.isOpenDialog(child)) {
                    if (found.indexOf(child) < 0)
                        found.push(child);
                } else {
                    visit(child);
                }
            }
        };
        if (Theme.overlay)
            visit(Theme.overlay);
        return found;
    }

    // What the cards must keep clear of, in the host's coordinates: the control that holds the
    // keyboard focus, with its row where it stands in a list, the buttons of every open dialog and
    // the controls along the window's foot (a page's save bar, the cinematic navigation). A focus
    // holder as large as a panel (a dialog itself, a log's text) is no place a card could keep
    // clear of.
    function keptClear(dialogs) {
        const clear = [];
        const focused = host.Window.activeFocusItem;
        if (focused) {
            const frame = Keyboard.frameOf(focused);
            if (frame.visible && frame.height <= host.height / 3)
                clear.push(host.rectOf(frame));
        }
        for (const dialog of dialogs)
            clear.push(host.rectOf(dialog.buttonRow));
        for (const guard of [Theme.toastFloor, Theme.toastNavigation]) {
            if (guard && guard.visible && dialogs.length === 0)
                clear.push(host.rectOf(guard));
        }
        return clear;
    }

    // Something the user clicks or types into: a control the keys reach, or an area that takes
    // clicks (a window button, a tile). An item as large as a panel is a scrolling area or a
    // dialog's shade, not a control.
    function isControl(item) {
        return (item.activeFocusOnTab === true || (item instanceof MouseArea && item.enabled))
               && item.width > 0 && item.height > 0 && item.height <= host.height / 3;
    }

    function intersection(a, b) {
        const r = { left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
                    right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) };
        return r.left < r.right && r.top < r.bottom ? r : null;
    }

    // A text that shows something (a label, a value, a heading): where its letters stand, which
    // for a text aligned in a wider box is less than the box.
    function isText(item) {
        return (item instanceof Text || item instanceof TextEdit || item instanceof TextInput)
               && String(item.text) !== "" && item.width > 0 && item.height > 0;
    }

    function lettersOf(item) {
        const box = host.rectOf(item);
        const w = Math.min(item.contentWidth, item.width);
        const h = Math.min(item.contentHeight, item.height);
        const align = item.effectiveHorizontalAlignment;
        const left = align === Text.AlignRight ? box.right - w
                   : align === Text.AlignHCenter ? box.left + (item.width - w) / 2 : box.left;
        const top = item.verticalAlignment === Text.AlignBottom ? box.bottom - h
                  : item.verticalAlignment === Text.AlignVCenter ? box.top + (item.height - h) / 2 : box.top;
        return { left: left, top: top, right: left + w, bottom: top + h };
    }

    // Every control and text in view under `root`, the host's own cards aside: in
    // `found.controls` what takes clicks or keys, in `found.texts` what is read, in
    // `found.notices` the page's notices and strips (which say themselves that the cards keep
    // clear of them), and in `found.rows` the row each control stands in where it stands in a
    // list (a setting's row with its label and help), which is less in the way than a control
    // but still read. Each is cut to `view`, what the clipping items around it let show, so that
    // the rows a list scrolled away are no obstacle.
    function controlsIn(root, view, found, inControl) {
        const children = root.children;
        for (let i = 0; i < children.length; ++i) {
            const child = children[i];
            if (!child || child === host || !child.visible || child.opacity <= 0)
                continue;
            let inner = view;
            if (child.clip) {
                inner = host.intersection(view, host.rectOf(child));
                if (!inner)
                    continue;
            }
            if (child.toastsKeepClear === true) {
                const r = host.intersection(view, host.rectOf(child));
                if (r)
                    found.notices.push(r);
                continue;
            }
            const control = !inControl && host.isControl(child);
            if (control) {
                const r = host.intersection(view, host.rectOf(child));
                if (r) {
                    found.controls.push(r);
                    const frame = Keyboard.frameOf(child);
                    const row = frame !== child && frame.height <= host.height / 3
                              ? host.intersection(view, host.rectOf(frame)) : null;
                    if (row)
                        found.rows.push(row);
                }
            } else if (!inControl && host.isText(child)) {
                // A control's own label is covered with the control.
                const r = host.intersection(inner, host.lettersOf(child));
                if (r)
                    found.texts.push(r);
            }
            host.controlsIn(child, inner, found, inControl || control);
        }
        return found;
    }

    // The window's content that holds the host, without what the window lays above it all (the
    // resize grips along its edges, which no card can hide).
    function surface() {
        let top = host;
        while (top.parent && top.parent !== host.Window.contentItem)
            top = top.parent;
        return top;
    }

    // How much of `r`, widened by the cards' spacing, the block covers.
    function overlap(block, r, gap) {
        const w = Math.min(block.right, r.right + gap) - Math.max(block.left, r.left - gap);
        const h = Math.min(block.bottom, r.bottom + gap) - Math.max(block.top, r.top - gap);
        return w > 0 && h > 0 ? w * h : 0;
    }

    // The tops at which a block `total` high, in the column from `left` as wide as a card, meets
    // none of `blockers` ({ rect, gap }): in each free stretch of the column, the top nearest
    // `wanted` and the stretch's own top.
    function freeTopsIn(left, total, blockers, wanted) {
        const edge = Theme.px(4);
        const right = left + host.cardWidth;
        const spans = [];
        for (const o of blockers) {
            if (o.rect.left - o.gap < right && o.rect.right + o.gap > left)
                spans.push({ top: o.rect.top - o.gap, bottom: o.rect.bottom + o.gap });
        }
        spans.sort((a, b) => a.top - b.top);
        spans.push({ top: host.height - edge, bottom: host.height - edge });
        const tops = [];
        let from = edge;
        for (const span of spans) {
            if (span.top - from >= total) {
                tops.push(from);
                const near = Math.min(Math.max(wanted, from), span.top - total);
                if (near !== from)
                    tops.push(near);
            }
            from = Math.max(from, span.bottom);
        }
        return tops;
    }

    // The whole stack as one block placed where it covers no control and no text, nearest the
    // bottom right corner or the top right one: beside or between them, the page's free side, the
    // title bar's band; of those, where it covers the least of the controls' rows. Where every
    // place covers something, the one that covers the least of the controls and texts. Null when
    // the block cannot keep clear of what it must, for the column-wise placement below.
    function freePlacement(heights, clear, found) {
        const gap = Theme.px(8);
        // A card may come nearer a text than a control, which a pointer aims at.
        const textGap = Theme.px(4);
        const margin = Theme.px(22);
        const edge = Theme.px(4);
        let total = gap * (heights.length - 1);
        for (const h of heights)
            total += h;
        const preferred = { x: host.width - margin - host.cardWidth, y: host.height - host.floor - total };
        // Nearest the corner, or else nearest the top right, the title bar's band, which counts as
        // a sixth of the window further: a step up beside the focus comes first.
        const distance = (x, y) => Math.abs(x - preferred.x)
                                   + Math.min(Math.abs(y - preferred.y), host.height / 6 + 2 * (y - edge));
        const blockAt = (x, y) => ({ left: x, top: y, right: x + host.cardWidth, bottom: y + total });
        const cleared = clear.map(r => ({ rect: r, gap: gap }));
        const obstacles = found.controls.map(r => ({ rect: r, gap: gap }))
                                        .concat(found.texts.map(r => ({ rect: r, gap: textGap })));
        // The columns to try: the corner's, the far side's, and beside each edge of what is there.
        const xs = new Set([preferred.x, margin]);
        for (const r of clear.concat(found.controls, found.texts, found.rows)) {
            xs.add(Math.round(r.left - gap - host.cardWidth));
            xs.add(Math.round(r.right + gap));
        }
        const columns = Array.from(xs).filter(x => x >= edge && x + host.cardWidth <= host.width - edge);

        // A place that covers no control and no text; of those, the one that covers the least of
        // the rows, then the nearest.
        let best = null;
        for (const x of columns) {
            for (const y of host.freeTopsIn(x, total, cleared.concat(obstacles), preferred.y)) {
                const block = blockAt(x, y);
                let rows = 0;
                for (const r of found.rows)
                    rows += host.overlap(block, r, 0);
                const place = { x: x, y: y, rows: rows, distance: distance(x, y) };
                if (!best || rows < best.rows || (rows === best.rows && place.distance < best.distance))
                    best = place;
            }
        }
        // Where every place covers something, the one that covers the least, the nearest of those;
        // a sum stops once it cannot beat the best so far.
        const anyFree = best !== null;
        for (let c = 0; !anyFree && c < columns.length; ++c) {
            const x = columns[c];
            const right = x + host.cardWidth;
            // Only what lies across this column counts here, and gives the tops to try.
            const across = obstacles.filter(o => o.rect.left - o.gap < right && o.rect.right + o.gap > x);
            const ys = new Set(host.freeTopsIn(x, total, cleared, preferred.y));
            for (const o of across) {
                ys.add(Math.round(o.rect.top - o.gap - total));
                ys.add(Math.round(o.rect.bottom + o.gap));
            }
            for (const y of ys) {
                if (y < edge || y + total > host.height - edge)
                    continue;
                const block = blockAt(x, y);
                if (clear.some(r => host.overlap(block, r, gap) > 0))
                    continue;
                let covered = 0;
                for (let i = 0; i < across.length && !(best && covered > best.covered); ++i)
                    covered += host.overlap(block, across[i].rect, across[i].gap);
                const d = distance(x, y);
                if (!best || covered < best.covered || (covered === best.covered && d < best.distance))
                    best = { x: x, y: y, covered: covered, distance: d };
            }
        }
        if (!best)
            return null;
        const tops = [];
        let top = best.y;
        for (const h of heights) {
            tops.push(top);
            top += h + gap;
        }
        return { left: best.x, tops: tops };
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

    // Where the cards stand: as one block where they cover no control (see freePlacement); when
    // the block fits nowhere clear of the focus, card by card up the right-hand column, or the
    // left-hand one when keeping clear pushed the stack out of the window's top and there it fits.
    readonly property var placement: {
        host.placementRevision;
        const heights = [];
        for (let i = 0; i < cardViews.count; ++i) {
            const card = cardViews.itemAt(i);
            heights.push(card ? card.height : 0);
        }
        const margin = Theme.px(22);
        const right = { left: host.width - margin - host.cardWidth, tops: [] };
        if (heights.length === 0) {
            right.tops = host.stackTops(right.left, heights, []);
            return right;
        }
        const dialogs = host.openDialogs();
        // Under an open dialog, what is read and used is in the one on top.
        const root = dialogs.length > 0 ? dialogs[0] : host.surface();
        const whole = { left: 0, top: 0, right: host.width, bottom: host.height };
        const found = { controls: [], texts: [], notices: [], rows: [] };
        if (root)
            host.controlsIn(root, whole, found, false);
        const clear = host.keptClear(dialogs).concat(found.notices);
        // Read again every little while: where nothing moved, the place found last still holds.
        const inputs = JSON.stringify([heights, clear, found, host.width, host.height, host.floor, host.cardWidth]);
        if (inputs === host.lastPlacement.inputs && host.lastPlacement.free)
            return host.lastPlacement.free;
        const free = host.freePlacement(heights, clear, found);
        host.lastPlacement.inputs = inputs;
        host.lastPlacement.free = free;
        if (free)
            return free;
        right.tops = host.stackTops(right.left, heights, clear);
        if (right.tops[0] >= margin)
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
                    // Notices carry paths and system errors: never read them as markup. A
                    // path breaks at its separators, a size stays with its unit.
                    textFormat: Text.PlainText
                    text: Texts.wrapping(card.text)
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
