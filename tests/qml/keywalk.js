.pragma library

// Whether the item stands whole inside what the scrolling area shows of its content.
function inView(item, area) {
    const top = item.mapToItem(area, 0, 0).y;
    return top >= -0.5 && top + item.height <= area.height + 0.5;
}

function encloses(outer, item) {
    for (; item; item = item.parent) {
        if (item === outer)
            return true;
    }
    return false;
}

// Moves the keyboard focus `steps` times with Tab (or Shift+Tab when `back`), and after every
// step checks that a control inside the area that holds the focus stands whole in its view.
// Gives the controls inside the area that took the focus, in the order they took it.
function walk(testCase, area, focusedItem, back, steps) {
    const seen = [];
    for (let i = 0; i < steps; ++i) {
        testCase.keyClick(back ? Qt.Key_Backtab : Qt.Key_Tab, back ? Qt.ShiftModifier : Qt.NoModifier);
        const focused = focusedItem();
        if (!focused || !encloses(area, focused))
            continue;
        testCase.verify(inView(focused, area),
                        "step " + (i + 1) + ": " + focused + " at " + focused.mapToItem(area, 0, 0).y
                        + " stands in the view of " + area.height);
        if (seen.indexOf(focused) < 0)
            seen.push(focused);
    }
    return seen;
}
