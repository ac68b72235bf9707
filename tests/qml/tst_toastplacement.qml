import QtQuick
import QtTest
import Launcher

// The toast cards' place found from the host's size, the cards' heights and the rectangles they
// keep clear of, with no window and no item.
TestCase {
    id: testCase
    name: "ToastPlacement"

    function area(data) {
        const scale = data.scale ?? 1
        return {
            width: data.w,
            height: data.h,
            cardWidth: Math.min(460 * scale, data.w - 44 * scale),
            heights: data.heights,
            floor: data.floor ?? 22 * scale,
            margin: 22 * scale,
            gap: 8 * scale,
            edge: 4 * scale,
            obstacles: (data.obstacles ?? []).map(r => ({ left: r[0], top: r[1], right: r[2], bottom: r[3] }))
        }
    }

    // Rows: `left` and `bottom` are where the column and the newest card's foot are expected;
    // `free` whether the cards stand as one block; `pastTop` where no column holds them all.
    function test_place_data() {
        return [
            { tag: "nothing in the way: the corner", w: 1280, h: 760, heights: [40], left: 798, bottom: 738, free: true },
            { tag: "three cards, the newest lowest", w: 1280, h: 760, heights: [40, 58, 40], left: 798, bottom: 738, free: true,
              tops: [584, 632, 698] },
            { tag: "above a guard's floor", w: 1280, h: 760, heights: [40, 40], floor: 80, left: 798, bottom: 680, free: true },
            { tag: "smallest window", w: 960, h: 600, heights: [40], left: 478, bottom: 578, free: true },
            { tag: "window narrower than a card", w: 400, h: 600, heights: [40], left: 22, bottom: 578, free: true },
            { tag: "large window at scale two", w: 2560, h: 1440, scale: 2, heights: [80, 80], left: 1596, bottom: 1396, free: true },
            { tag: "an obstacle away from the corner leaves it", w: 1280, h: 760, heights: [40, 40],
              obstacles: [[40, 300, 1240, 500]], left: 798, bottom: 738, free: true },
            { tag: "the focus at the corner: a step up", w: 1280, h: 760, heights: [40],
              obstacles: [[880, 700, 1180, 740]], left: 798, bottom: 692, free: true },
            { tag: "a row across the corner, three cards above it", w: 1280, h: 760, heights: [40, 40, 40],
              obstacles: [[40, 600, 1240, 700]], left: 798, bottom: 592, free: true },
            { tag: "a tall obstacle down the right: beside it", w: 1280, h: 760, heights: [40],
              obstacles: [[860, 40, 1260, 740]], left: 392, bottom: 738, free: true },
            { tag: "the focus and a dialog's buttons", w: 960, h: 600, heights: [58, 40],
              obstacles: [[700, 520, 930, 560], [20, 480, 940, 510]], left: 478, bottom: 472, free: true },
            { tag: "the nearest of several gaps", w: 1280, h: 760, heights: [40],
              obstacles: [[0, 60, 1280, 350], [0, 420, 1280, 740]], left: 798, bottom: 412, free: true },
            { tag: "no block fits: card by card over a row", w: 1280, h: 760, heights: [150, 150, 150],
              obstacles: [[0, 300, 1280, 340]], left: 798, free: false, tops: [142, 430, 588] },
            { tag: "no block fits: the column that holds every card", w: 1280, h: 760, heights: [150, 150, 150],
              obstacles: [[700, 200, 1280, 560], [0, 300, 690, 340]], left: 232, free: false, tops: [142, 430, 588] },
            { tag: "no column holds them: the corner's, past the top", w: 1280, h: 760, heights: [150, 150, 150],
              obstacles: [[0, 200, 1280, 560]], left: 798, free: false, pastTop: true },
        ]
    }
    function test_place(data) {
        const given = area(data)
        const placed = ToastPlacement.place(given)
        compare(placed.left, data.left, "column")
        compare(placed.free, data.free, "one block")
        compare(placed.tops.length, data.heights.length)
        const last = data.heights.length - 1
        if (data.bottom !== undefined)
            compare(placed.tops[last] + data.heights[last], data.bottom, "the newest card's foot")
        if (data.tops !== undefined)
            compare(placed.tops, data.tops)

        const cards = placed.tops.map((top, i) => ({ left: placed.left, top: top,
                                                     right: placed.left + given.cardWidth, bottom: top + data.heights[i] }))
        for (let i = 1; i < cards.length; ++i) {
            const spacing = cards[i].top - cards[i - 1].bottom
            verify(data.free ? spacing === given.gap : spacing >= given.gap, "card " + i + " is " + spacing + " below the one before")
        }
        for (const card of cards) {
            for (const r of given.obstacles) {
                const meets = card.left < r.right + given.gap && r.left - given.gap < card.right
                           && card.top < r.bottom + given.gap && r.top - given.gap < card.bottom
                verify(!meets, "a card at " + JSON.stringify(card) + " meets " + JSON.stringify(r))
            }
        }
        const inside = cards.every(c => c.left >= 0 && c.right <= data.w && c.top >= 0 && c.bottom <= data.h)
        compare(inside, !data.pastTop, "within the host")
        if (data.pastTop)
            verify(cards[last].bottom <= data.h - given.floor, "the newest still on the floor")
    }
}
