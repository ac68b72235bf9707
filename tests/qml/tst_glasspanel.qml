import QtQuick
import QtTest
import Launcher

TestCase {
    id: testCase
    name: "GlassPanel"
    when: windowShown
    width: 640
    height: 400
    visible: true

    // Stands in for the blurred art: one uniform colour, or two halves, over the whole window,
    // drawn into a texture as the art background's copy is.
    Rectangle {
        id: art
        anchors.fill: parent
        color: Qt.rgba(0.2, 0.4, 0.6, 1)
        layer.enabled: true

        Rectangle {
            id: rightHalf
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            visible: false
            color: Qt.rgba(0.9, 0.1, 0.1, 1)
        }
    }

    Item {
        id: holder
        x: 40
        y: 30
        width: 400
        height: 300
    }

    Component {
        id: panelComponent
        GlassPanel {
            x: 20
            y: 10
            width: 200
            height: 150
        }
    }

    function init() {
        Harness.reset()
        App.background = "file:///games/Cindral/sce_sys/pic0.png"
        Theme.backdrop = art
        holder.x = 40
        holder.y = 30
        rightHalf.visible = false
    }

    function createPanel(properties) {
        return createTemporaryObject(panelComponent, holder, properties || {})
    }

    function part(panel, name) {
        return findChild(panel, name)
    }

    function channelDistance(a, b) {
        return Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b)) * 255
    }

    // What the glass shows over an art of one colour, without the sheen: the mix toward the tint.
    function expectedGlass(base, tint, amount) {
        return Qt.rgba(base.r * (1 - amount) + tint.r * amount, base.g * (1 - amount) + tint.g * amount,
                       base.b * (1 - amount) + tint.b * amount, 1)
    }

    // From a grab of the whole window: a grab of an item takes its rectangle in its parent's
    // coordinates as if they were the window's.
    function pixelAt(panel, x, y) {
        const point = panel.mapToItem(testCase, x, y)
        return grabImage(testCase).pixel(point.x, point.y)
    }

    function test_samplingNeedsBackdropEffectsAndArt_data() {
        return [
            { tag: "all there", reduced: false, background: true, backdrop: true, sampling: true },
            { tag: "reduced effects", reduced: true, background: true, backdrop: true, sampling: false },
            { tag: "no art", reduced: false, background: false, backdrop: true, sampling: false },
            { tag: "no backdrop", reduced: false, background: true, backdrop: false, sampling: false },
        ]
    }
    function test_samplingNeedsBackdropEffectsAndArt(data) {
        Theme.reduced = data.reduced
        if (!data.background)
            App.background = ""
        if (!data.backdrop)
            Theme.backdrop = null
        const panel = createPanel({ tint: "#336699" })
        compare(panel.sampling, data.sampling)
        compare(part(panel, "glass").visible, data.sampling)
        compare(part(panel, "fallback").visible, !data.sampling)
        verify(Qt.colorEqual(part(panel, "fallback").color, Qt.rgba(0.2, 0.4, 0.6, 0.94)))
        if (!data.sampling)
            compare(panel.area, Qt.rect(0, 0, 1, 1))
    }

    function test_reducedEffectsComeBackWithoutRecreating() {
        const panel = createPanel()
        Theme.reduced = true
        verify(!panel.sampling)
        Theme.reduced = false
        verify(panel.sampling)
        compare(panel.area, Qt.rect(60, 40, 200, 150))
    }

    function test_areaFollowsOwnGeometryAndTheTick() {
        const panel = createPanel()
        compare(panel.area, Qt.rect(60, 40, 200, 150), "its rectangle in the backdrop's coordinates")
        panel.x = 30
        panel.width = 0
        compare(panel.area, Qt.rect(70, 40, 1, 150), "never narrower than one unit")
        panel.height = 0
        compare(panel.area.height, 1)
        panel.width = 200
        panel.height = 150

        holder.x = 100
        compare(panel.area.x, 70, "an ancestor's move waits for the next layout tick")
        Theme.layoutTick += 1
        compare(panel.area, Qt.rect(130, 40, 200, 150))

        panel.scale = 0.5
        Theme.layoutTick += 1
        compare(panel.area.width, 200, "its own size, not scaled")
    }

    function test_radiusIsClampedForTheGlassOnly() {
        const panel = createPanel({ radius: 500, width: 120, height: 40 })
        compare(part(panel, "glass").radius, 20)
        compare(part(panel, "fallback").radius, 500)
        compare(part(panel, "border").radius, 500)
        panel.radius = 8
        compare(part(panel, "glass").radius, 8)
    }

    function test_border() {
        const panel = createPanel()
        const border = part(panel, "border")
        compare(border.border.width, 1)
        verify(Qt.colorEqual(border.border.color, Theme.stroke))
        verify(Qt.colorEqual(border.color, "transparent"))
        panel.bordered = false
        verify(!border.visible)
    }

    // Below 40 % of the height the sheen is gone: art mixed toward the tint, plus at most
    // 0.006 of grain. A translucent tint counts only with its red, green and blue.
    function test_glassPixelFollowsTheFormula_data() {
        return [
            { tag: "surface tint", tint: "#1a1d23", amount: 0.58 },
            { tag: "translucent tint", tint: Qt.rgba(0.8, 0.3, 0.1, 0.25), amount: 0.58 },
            { tag: "no tint", tint: "#ffffff", amount: 0 },
            { tag: "tint only", tint: "#2060a0", amount: 1 },
        ]
    }
    function test_glassPixelFollowsTheFormula(data) {
        const panel = createPanel({ tint: data.tint, tintAmount: data.amount, bordered: false })
        verify(Harness.waitForFrame(panel))
        const expected = expectedGlass(art.color, Qt.color(data.tint), data.amount)
        for (const point of [[100, 100], [60, 130], [150, 75]]) {
            const pixel = pixelAt(panel, point[0], point[1])
            verify(channelDistance(pixel, expected) <= 3,
                   "pixel " + point + " is " + pixel + ", expected " + expected)
            compare(pixel.a, 1, "opaque inside its outline")
        }
    }

    function test_sheenAtTheTop() {
        const panel = createPanel({ tint: "#000000", tintAmount: 1, bordered: false, radius: 0 })
        verify(Harness.waitForFrame(panel))
        const top = pixelAt(panel, 100, 0)
        fuzzyCompare(top.r * 255, 0.05 * 255, 2.5)
        const low = pixelAt(panel, 100, 120)
        verify(low.r * 255 <= 2, "no sheen below 40 % of the height")
        panel.light = 0
        verify(Harness.waitForFrame(panel))
        verify(pixelAt(panel, 100, 0).r * 255 <= 2, "light 0: no sheen")
    }

    function test_eachPanelShowsTheArtBehindIt() {
        rightHalf.visible = true
        const left = createPanel({ tintAmount: 0, bordered: false })
        const right = createPanel({ x: 380, y: 10, width: 150, height: 150, tintAmount: 0, bordered: false })
        verify(Harness.waitForFrame(right))
        verify(channelDistance(pixelAt(left, 100, 100), art.color) <= 3)
        verify(channelDistance(pixelAt(right, 75, 100), rightHalf.color) <= 3)
    }

    function test_roundedOutline() {
        const panel = createPanel({ tint: "#ffffff", tintAmount: 1, bordered: false, radius: 40 })
        verify(Harness.waitForFrame(panel))
        const corner = pixelAt(panel, 1, 148)
        verify(channelDistance(corner, art.color) <= 3, "outside the rounded corner the window shows: " + corner)
        verify(pixelAt(panel, 100, 148).r > 0.95, "inside the outline the glass")
    }
}
