.pragma library

// The keyboard's walk through the interface, shared by every control that takes the focus.

// A scrolling area: a Flickable or a view built on one (a ListView). Controls have a content item
// too, but no content position.
function scrolls(item) {
    return item.contentY !== undefined && item.originY !== undefined && item.contentHeight !== undefined;
}

// What the area shows around the item: its largest enclosing item that is still small beside the
// view (a setting's whole row, a list's row), so that the focused control comes with its label.
function shownWith(item, area) {
    let shown = item;
    for (let up = item.parent; up && up !== area.contentItem; up = up.parent) {
        if (up.height > area.height / 3)
            break;
        shown = up;
    }
    return shown;
}

// What the user looks at around a focused control: the control with its row where it stands in
// a scrolling area, else the control alone.
function frameOf(item) {
    for (let area = item.parent; area; area = area.parent) {
        if (scrolls(area) && area.visible && area.height > 0)
            return shownWith(item, area);
    }
    return item;
}

// Scrolls each area that holds the item, innermost first, just far enough that the item and its
// row stand whole in view with `margin` around them (their top, when they are taller than the
// view). An area only moves between its own ends.
function reveal(item, margin) {
    for (let area = item.parent; area; area = area.parent) {
        if (!scrolls(area) || !area.visible || area.height <= 0)
            continue;
        const shown = shownWith(item, area);
        const top = shown.mapToItem(area.contentItem, 0, 0).y - margin;
        const bottom = top + shown.height + 2 * margin;
        let target = area.contentY;
        if (bottom > target + area.height)
            target = bottom - area.height;
        if (top < target)
            target = top;
        scrollTo(area, target);
    }
}

// Moves the area's view to `target`, kept between the area's own ends.
function scrollTo(area, target) {
    const first = area.originY - area.topMargin;
    const last = Math.max(first, area.originY + area.contentHeight + area.bottomMargin - area.height);
    target = Math.min(last, Math.max(first, target));
    if (target !== area.contentY)
        area.contentY = target;
}

// The keys that read a scrolling area holding no control of its own (a log, a check's result):
// Up and Down move it by `step`, Page Up and Page Down by its height less a step (the line at
// the edge stays in view), Home and End (with or without Ctrl: there is no line or field for
// them to act in) to its ends. Other keys pass on.
function scrollByKey(area, event, step) {
    const modifiers = event.modifiers & ~Qt.KeypadModifier;
    const plain = modifiers === Qt.NoModifier;
    const toEnd = event.key === Qt.Key_Home || event.key === Qt.Key_End;
    if (!plain && !(toEnd && modifiers === Qt.ControlModifier))
        return;
    const page = Math.max(step, area.height - step);
    const moves = { [Qt.Key_Up]: -step, [Qt.Key_Down]: step, [Qt.Key_PageUp]: -page, [Qt.Key_PageDown]: page };
    if (moves[event.key] !== undefined)
        scrollTo(area, area.contentY + moves[event.key]);
    else if (toEnd)
        scrollToEnd(area, event.key === Qt.Key_End);
    else
        return;
    event.accepted = true;
}

// A list builds its rows as they come into view and only guesses the height of the others: it
// finds its true ends itself.
function scrollToEnd(area, last) {
    if (area.positionViewAtEnd === undefined)
        scrollTo(area, last ? Infinity : -Infinity);
    else if (last)
        area.positionViewAtEnd();
    else
        area.positionViewAtBeginning();
}

// Whether the item can take the keyboard's focus now.
function takesFocus(item) {
    return item.visible && item.enabled && item.activeFocusOnTab;
}

// Whether the focus fell off `place` or off a control inside it: a control that is disabled or
// destroyed under the focus leaves it on the scope above it, or nowhere, and a list given new
// rows hands it to its first row; no control shows it there.
function fellFrom(window, place) {
    const item = window.activeFocusItem;
    if (!item)
        return true;
    if (item === place)
        return false;
    return encloses(item, place) || (!item.activeFocusOnTab && encloses(place, item));
}

// The first control inside `area` in the order of Tab, shown, whether or not it can take the
// focus at this moment (Play waits while the saves are looked at); null when it holds none.
function firstControlIn(area) {
    for (let i = 0; i < area.children.length; ++i) {
        const child = area.children[i];
        if (!child.visible)
            continue;
        if (child.activeFocusOnTab)
            return child;
        const found = firstControlIn(child);
        if (found)
            return found;
    }
    return null;
}

// The first control that takes the focus from `from` on in the order of Tab (`forward`, else
// backwards) before the order leaves `area`, leaving out what lies in `skip` (a panel that goes);
// null when there is none. `from` may be hidden or disabled: the order is the window's.
function stopInOrder(from, area, forward, skip) {
    const first = from.nextItemInFocusChain(forward);
    for (let stop = first; stop && stop !== from;) {
        if (!encloses(area, stop))
            return null;
        if (takesFocus(stop) && !(skip && encloses(skip, stop)))
            return stop;
        stop = stop.nextItemInFocusChain(forward);
        if (stop === first)
            break;
    }
    return null;
}

// The first control inside `area` that takes the focus, in the order of Tab from `from` on (the
// order wraps at the window's end); null when it holds none.
function firstStopIn(from, area) {
    const first = from.nextItemInFocusChain(true);
    for (let stop = first; stop && stop !== from;) {
        if (encloses(area, stop) && takesFocus(stop))
            return stop;
        stop = stop.nextItemInFocusChain(true);
        if (stop === first)
            break;
    }
    return null;
}

// The control nearest to `from` inside `area`, of the one Tab would reach next and the one
// before it. Where `from` went out of sight (a notice dismissed, a line hidden), what came after
// it takes its place: the next one. Where it stays in sight, disabled, the nearer on the screen:
// the one beside it rather than one a panel away.
function nearestInOrder(from, area) {
    const after = stopInOrder(from, area, true, from);
    const before = stopInOrder(from, area, false, from);
    if (!after || !before || !from.visible)
        return after || before;
    const centre = item => item.mapToItem(null, item.width / 2, item.height / 2);
    const at = centre(from);
    const distance = item => {
        const c = centre(item);
        return Math.hypot(c.x - at.x, c.y - at.y);
    };
    return distance(before) < distance(after) ? before : after;
}

// The list (a ListView) whose row holds the item; null outside any.
function listOf(item) {
    for (let up = item.parent; up; up = up.parent) {
        if (up.currentIndex !== undefined && up.currentItem !== undefined && scrolls(up))
            return up;
    }
    return null;
}

// The panel around the item that goes and says so (its `leaving`): its controls no longer take
// the focus, though it may still fade out. Null when none goes.
function leavingPanel(item) {
    for (let up = item; up; up = up.parent) {
        if (up.leaving === true)
            return up;
    }
    return null;
}

function leaving(item) {
    return leavingPanel(item) !== null;
}

// Where the focus goes back to from the item, as the panel that goes with it says
// (`focusGoesBackTo()`); null when no panel says.
function focusGoesBackFrom(item) {
    const panel = leavingPanel(item);
    return panel && panel.focusGoesBackTo !== undefined ? panel.focusGoesBackTo() : null;
}

// The item of a Repeater that is `selected` (a navigation's entry of the page on show); null when
// none is.
function selectedIn(repeater) {
    // A repeater tells its count before it has built its items, which join its parent as they
    // come: read there, a binding follows them.
    if (!repeater.parent || repeater.parent.children.length === 0)
        return null;
    for (let i = 0; i < repeater.count; ++i) {
        const item = repeater.itemAt(i);
        if (item && item.selected)
            return item;
    }
    return null;
}

// The first item under `item` whose objectName is `name`.
function descendant(item, name) {
    for (let i = 0; i < item.children.length; ++i) {
        const child = item.children[i];
        const found = child.objectName === name ? child : descendant(child, name);
        if (found)
            return found;
    }
    return null;
}

function encloses(outer, item) {
    for (; item; item = item.parent) {
        if (item === outer)
            return true;
    }
    return false;
}

// Brings the focused control back into view after the area that holds it shrank (the settings
// page's save bar takes the foot of its list as the first edit makes it appear): the keys go
// on changing that control, and the user must see what they change. Focus elsewhere stays
// where it is.
function keepInView(area, focused, margin) {
    if (focused && focused.visible && encloses(area, focused))
        reveal(focused, margin);
}

// Called when a control's active focus changes: the focus that the keyboard moved (Tab,
// Shift+Tab, a shortcut, arrows, a dialog handing it back) is brought into view. A click needs no
// scrolling: the control is under the pointer, and moving it would move it away from the
// pointer; nor does the window taking the focus back, or a closing list handing it back to its
// box, since the user may have scrolled away on purpose.
function followFocus(control, margin) {
    const moved = [Qt.TabFocusReason, Qt.BacktabFocusReason, Qt.ShortcutFocusReason, Qt.OtherFocusReason];
    if (control.activeFocus && moved.indexOf(control.focusReason) >= 0)
        reveal(control, margin);
}

// Return and the keypad's Enter press a focused button, as Space does: on the system the
// launcher is made for, Enter presses the button that has the focus. Held down, the key presses
// it once. A busy button takes these keys and Space, which would press it, and does nothing.
function pressOnEnter(button, event) {
    if (button.busy === true && event.key === Qt.Key_Space) {
        event.accepted = true;
        return;
    }
    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
        return;
    event.accepted = true;
    if (!event.isAutoRepeat && acts(button))
        button.clicked();
}

// The control takes keys and acts on them: enabled, and not busy with work it started.
function acts(control) {
    return control.enabled && control.busy !== true;
}
