import QtQuick
import QtTest
import Launcher
import "clock.js" as Clock

TestCase {
    id: testCase
    name: "AmbientLayer"
    when: windowShown
    width: 480
    height: 300
    visible: true

    Rectangle {
        id: art
        anchors.fill: parent
        color: "#406080"
    }

    Component {
        id: layerComponent
        AmbientLayer {
            anchors.fill: parent
            time: 14.0
        }
    }

    function init() {
        Harness.reset()
    }

    function differingPixels(image) {
        let count = 0
        for (let y = 5; y < image.height; y += 10) {
            for (let x = 5; x < image.width; x += 10) {
                const pixel = image.pixel(x, y)
                if (Math.abs(pixel.r - art.color.r) > 0.5 / 255 || Math.abs(pixel.g - art.color.g) > 0.5 / 255
                        || Math.abs(pixel.b - art.color.b) > 0.5 / 255)
                    ++count
            }
        }
        return count
    }

    function test_intensityZeroLeavesTheArt_data() {
        return [
            { tag: "smoke and embers", themeId: "cindral" },
            { tag: "neon lines", themeId: "nocturn" },
        ]
    }
    function test_intensityZeroLeavesTheArt(data) {
        Theme.themeId = data.themeId
        const layer = createTemporaryObject(layerComponent, art)
        verify(Harness.waitForFrame(layer))
        verify(differingPixels(grabImage(art)) > 0, "at full intensity the layer draws")
        layer.intensity = 0
        verify(Harness.waitForFrame(layer))
        compare(differingPixels(grabImage(art)), 0)
    }

    function test_modeAndColoursFollowTheTheme_data() {
        return [
            { tag: "nocturn", themeId: "nocturn", mode: 1, colorA: "#8b5cff", colorB: "#ff3fa4" },
            { tag: "cindral", themeId: "cindral", mode: 0, colorA: "#3a3330", colorB: "#ff7a22" },
            { tag: "neutral", themeId: "", mode: 0, colorA: "#3a3330", colorB: "#ff7a22" },
        ]
    }
    function test_modeAndColoursFollowTheTheme(data) {
        const layer = createTemporaryObject(layerComponent, art)
        Theme.themeId = data.themeId
        compare(layer.mode, data.mode)
        verify(Qt.colorEqual(layer.colorA, data.colorA))
        verify(Qt.colorEqual(layer.colorB, data.colorB))
        compare(layer.resolution, Qt.size(480, 300))
    }

    function test_timeAdvancesOnlyWhileRunningAndShown() {
        const layer = createTemporaryObject(layerComponent, art, { time: 0 })
        // Three of its intervals: a timer that ran meanwhile would have ticked twice by then.
        const threeTicks = 3 * findChild(layer, "ambientTimer").interval
        Clock.letRunOut(testCase, threeTicks)
        compare(layer.time, 0, "still until it runs")
        layer.running = true
        tryVerify(() => layer.time >= 0.099, Harness.timeout)
        const ticks = layer.time / 0.033
        fuzzyCompare(ticks, Math.round(ticks), 1e-6, "whole ticks of 0.033")

        layer.visible = false
        const hidden = layer.time
        Clock.letRunOut(testCase, threeTicks)
        compare(layer.time, hidden, "hidden: the timer stops")
        art.visible = false
        layer.visible = true
        Clock.letRunOut(testCase, threeTicks)
        compare(layer.time, hidden, "an ancestor hidden: the timer stops")
        art.visible = true
        tryVerify(() => layer.time > hidden, Harness.timeout, "shown again: it goes on from where it stopped")
        layer.running = false
        const stopped = layer.time
        Clock.letRunOut(testCase, threeTicks)
        compare(layer.time, stopped)
    }

    // The picture is drawn again only every few ticks while the layer runs; a still layer shows
    // exactly the time it was given.
    function test_pictureFollowsTheTicksInSteps() {
        const layer = createTemporaryObject(layerComponent, art, { time: 0 })
        const picture = findChild(layer, "ambientPicture")
        const step = 0.033 * layer.ticksPerFrame
        layer.running = true
        tryVerify(() => layer.time >= 0.033 * (2 * layer.ticksPerFrame + 1), Harness.timeout)
        const steps = picture.time / step
        fuzzyCompare(steps, Math.round(steps), 1e-6, "whole steps of " + layer.ticksPerFrame + " ticks")
        verify(picture.time <= layer.time + 1e-9 && layer.time - picture.time < step - 1e-6,
               picture.time + " behind " + layer.time)
        layer.running = false
        compare(picture.time, layer.time)
        layer.time = 14.0
        compare(picture.time, 14.0)
    }

    function test_sameTimeSamePicture() {
        Theme.themeId = "nocturn"
        const layer = createTemporaryObject(layerComponent, art)
        verify(Harness.waitForFrame(layer))
        const first = grabImage(art)
        layer.time = 20
        verify(Harness.waitForFrame(layer))
        verify(!first.equals(grabImage(art)), "the picture moves with time")
        layer.time = 14.0
        verify(Harness.waitForFrame(layer))
        verify(first.equals(grabImage(art)))
    }

    // Each look has a shader of its own: a layer whose theme changes draws, from its next frame,
    // exactly what a layer made under the new theme draws.
    function test_themeChangeSwitchesTheLook_data() {
        return [
            { tag: "to neon lines", from: "cindral", to: "nocturn" },
            { tag: "to smoke and embers", from: "nocturn", to: "cindral" },
        ]
    }
    function test_themeChangeSwitchesTheLook(data) {
        Theme.themeId = data.to
        const fresh = createTemporaryObject(layerComponent, art)
        verify(Harness.waitForFrame(fresh))
        const expected = grabImage(art)
        fresh.destroy()

        Theme.themeId = data.from
        const layer = createTemporaryObject(layerComponent, art)
        verify(Harness.waitForFrame(layer))
        verify(!expected.equals(grabImage(art)), "the two looks differ")
        Theme.themeId = data.to
        verify(Harness.waitForFrame(layer))
        verify(expected.equals(grabImage(art)))
    }

    Rectangle {
        id: night
        width: 480
        height: 300
        color: "black"
        visible: false
    }

    Component {
        id: dotsComponent
        AmbientDots {
            anchors.fill: parent
            intensity: 1
            tint: Qt.vector4d(1.0, 0.7, 0.3, 0)
        }
    }

    // The same grid, computed for every pixel from that pixel's own cell.
    Component {
        id: yardstickComponent
        AmbientDots {
            anchors.fill: parent
            intensity: 1
            tint: Qt.vector4d(1.0, 0.7, 0.3, 0)
            vertexShader: ""
            fragmentShader: "qrc:/test/particles.frag.qsb"
            mesh: GridMesh { resolution: Qt.size(1, 1) }
        }
    }

    function pixelsOf(image) {
        const values = []
        for (let y = 0; y < image.height; ++y) {
            for (let x = 0; x < image.width; ++x) {
                const pixel = image.pixel(x, y)
                values.push(pixel.r, pixel.g, pixel.b)
            }
        }
        return values
    }

    // The particle quads draw what a pass over every pixel draws, within a level or two (the
    // quads and the pixels round differently), with no streak between two dots: embers, small
    // embers and dust, wide and tall items, early and late times.
    function test_dotsMatchThePerPixelGrid_data() {
        const grids = [
            { tag: "embers", density: 9, speed: 0.22, size: 0.06, strength: 1, fadeTop: 1, offset: Qt.point(0, 0), alphaWeight: 0.9 },
            { tag: "small embers", density: 15, speed: 0.35, size: 0.05, strength: 0.7, fadeTop: 1, offset: Qt.point(0.37, 0.37), alphaWeight: 0.9 },
            { tag: "dust", density: 22, speed: 0.05, size: 0.04, strength: 0.6, fadeTop: 0, offset: Qt.point(0, 0), alphaWeight: 0.5 },
        ]
        const rows = []
        for (const grid of grids) {
            for (const shape of [{ name: "wide", width: 480, height: 300, time: 14 },
                                 { name: "tall", width: 220, height: 300, time: 1234.5 }]) {
                const row = Object.assign({}, grid, shape)
                row.tag = grid.tag + ", " + shape.name + ", time " + shape.time
                rows.push(row)
            }
        }
        return rows
    }
    function test_dotsMatchThePerPixelGrid(data) {
        night.width = data.width
        night.height = data.height
        night.visible = true
        const settings = { time: data.time, density: data.density, speed: data.speed, size: data.size,
                           strength: data.strength, fadeTop: data.fadeTop, offset: data.offset,
                           alphaWeight: data.alphaWeight }
        const yardstick = createTemporaryObject(yardstickComponent, night, settings)
        verify(Harness.waitForFrame(yardstick))
        const expected = pixelsOf(grabImage(night))
        yardstick.destroy()
        const dots = createTemporaryObject(dotsComponent, night, settings)
        verify(Harness.waitForFrame(dots))
        const actual = pixelsOf(grabImage(night))
        night.visible = false

        let lit = 0
        let off = 0
        let worst = 0
        for (let i = 0; i < expected.length; ++i) {
            if (expected[i] > 0.1)
                ++lit
            const difference = Math.abs(expected[i] - actual[i])
            worst = Math.max(worst, difference)
            if (difference > 3 / 255)
                ++off
        }
        verify(lit > 30, "the grid shows dots: " + lit)
        // A dot that sways to its cell's side is cut there by the per-pixel pass, by at most a
        // hundredth of a cell; the quads draw it whole.
        verify(off <= lit / 50, off + " of " + expected.length + " values differ, by up to " + worst)
    }
}
