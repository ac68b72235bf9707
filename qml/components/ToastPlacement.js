.pragma library

// Where the toast cards stand, given what they must keep clear of. The host hands in a handful of
// rectangles (the notices and strips of the page, the guards along the window's foot, the focused
// control, an open dialog's buttons) and never the page's items, so that finding a place costs
// the same beside one row or thousands.
//
// `area`: { width, height } of the host; `cardWidth`; `heights`, one per card, the oldest first;
// `floor`, how far above the host's bottom edge the stack's foot stands; `margin` from the host's
// edges; `gap` between two cards and around every obstacle; `edge`, the nearest a card comes to
// the host's edge away from its corner; `obstacles`, rectangles { left, top, right, bottom } in the
// host's coordinates.
// Returns { left, tops, free }: the cards' column, each card's top (the oldest highest), and
// whether they stand as one block.

function blockHeight(area) {
    let total = area.gap * Math.max(0, area.heights.length - 1);
    for (const h of area.heights)
        total += h;
    return total;
}

// The cards' own place: the right-hand column, the stack's foot on the floor.
function preferredPlace(area) {
    return { x: area.width - area.margin - area.cardWidth, y: area.height - area.floor - blockHeight(area) };
}

function crossesColumn(rect, left, area) {
    return rect.left - area.gap < left + area.cardWidth && rect.right + area.gap > left;
}

// The tops at which a block `total` high in the column from `left` meets no obstacle: in each free
// stretch of the column, the stretch's own top and the top nearest `wanted`.
function freeTops(area, left, total, wanted) {
    const spans = area.obstacles.filter(r => crossesColumn(r, left, area))
                                .map(r => ({ top: r.top - area.gap, bottom: r.bottom + area.gap }))
                                .sort((a, b) => a.top - b.top);
    spans.push({ top: area.height - area.edge, bottom: area.height - area.edge });
    const tops = [];
    let from = area.edge;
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

// The columns worth trying: the corner's, the far side's, and beside each edge of an obstacle.
function columns(area) {
    const xs = new Set([preferredPlace(area).x, area.margin]);
    for (const r of area.obstacles) {
        xs.add(Math.round(r.left - area.gap - area.cardWidth));
        xs.add(Math.round(r.right + area.gap));
    }
    return Array.from(xs).filter(x => x >= area.edge && x + area.cardWidth <= area.width - area.edge);
}

// How far a place lies from the corner's.
function distance(area, x, y) {
    const preferred = preferredPlace(area);
    return Math.abs(x - preferred.x) + Math.abs(y - preferred.y);
}

function topsFrom(area, top) {
    const tops = [];
    for (const h of area.heights) {
        tops.push(top);
        top += h + area.gap;
    }
    return tops;
}

// The whole stack as one block where it meets no obstacle, the nearest such place to the
// corner's; null where there is none.
function freeBlock(area) {
    const total = blockHeight(area);
    const wanted = preferredPlace(area).y;
    let best = null;
    for (const x of columns(area)) {
        for (const y of freeTops(area, x, total, wanted)) {
            const d = distance(area, x, y);
            if (!best || d < best.distance)
                best = { x: x, y: y, distance: d };
        }
    }
    return best ? { left: best.x, tops: topsFrom(area, best.y), free: true } : null;
}

// Card by card up the column from the floor, the newest lowest, each moved up past any obstacle
// it would meet: no card covers one, though the stack may then reach past the host's top.
function stepped(area, left) {
    const tops = [];
    let bottom = area.height - area.floor;
    for (let i = area.heights.length - 1; i >= 0; --i) {
        let top = bottom - area.heights[i];
        for (let moved = true; moved;) {
            moved = false;
            for (const r of area.obstacles) {
                if (crossesColumn(r, left, area) && r.top - area.gap < bottom && r.bottom + area.gap > top) {
                    bottom = r.top - area.gap;
                    top = bottom - area.heights[i];
                    moved = true;
                }
            }
        }
        tops[i] = top;
        bottom = top - area.gap;
    }
    return { left: left, tops: tops, free: false };
}

function place(area) {
    const block = area.heights.length > 0 ? freeBlock(area) : null;
    if (block)
        return block;
    // No block fits anywhere: at the corner's column, card by card, or in the nearest column
    // where that keeps every card inside the host.
    const corner = stepped(area, preferredPlace(area).x);
    if (corner.tops.length === 0 || corner.tops[0] >= area.edge)
        return corner;
    const x0 = preferredPlace(area).x;
    const others = columns(area).sort((a, b) => Math.abs(a - x0) - Math.abs(b - x0));
    for (const x of others) {
        const column = stepped(area, x);
        if (column.tops[0] >= area.edge)
            return column;
    }
    return corner;
}
