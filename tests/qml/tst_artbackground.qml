import QtQuick
import QtTest
import Launcher

TestCase {
    id: testCase
    name: "ArtBackground"
    when: windowShown
    width: 640
    height: 380
    visible: true

    readonly property url picture: "qrc:/brand/launcher.svg"

    Component {
        id: artComponent
        ArtBackground {}
    }

    // Shows the blurred copy the way a glass panel takes it.
    Component {
        id: copyComponent
        Rectangle {
            property alias sourceItem: effectSource.sourceItem

            width: testCase.width
            height: testCase.height
            color: "black"

            ShaderEffectSource {
                id: effectSource
                anchors.fill: parent
            }
        }
    }

    function init() {
        Harness.reset()
    }

    // Sizes go in with the other properties: a binding in the component would win over them.
    function createArt(properties) {
        return createTemporaryObject(artComponent, testCase,
                                     Object.assign({ width: testCase.width, height: testCase.height }, properties || {}))
    }

    function image(background) {
        return findChild(background, "art")
    }

    function test_decodeWidth_data() {
        return [
            { tag: "1280 wide", width: 1280, decode: 1920 },
            { tag: "1920 wide", width: 1920, decode: 1920 },
            { tag: "2560 wide", width: 2560, decode: 2560 },
            { tag: "2000.7 wide", width: 2000.7, decode: 2000 },
            { tag: "5000 wide", width: 5000, decode: 3840 },
        ]
    }
    function test_decodeWidth(data) {
        const background = createArt({ width: data.width })
        compare(image(background).sourceSize.width, data.decode)
    }

    function test_followsTheApplicationsPicture() {
        const background = createArt()
        compare(image(background).source, "")
        verify(!background.ready)
        App.background = picture
        tryVerify(() => background.ready, Harness.timeout)
        compare(image(background).source, picture)
    }

    function test_artShowsOnlyOnceReady_data() {
        return [
            { tag: "no picture", source: "", ready: false },
            { tag: "missing file", source: "file:///no/such/folder/pic0.png", ready: false },
            { tag: "a picture", source: "qrc:/brand/launcher.svg", ready: true },
        ]
    }
    function test_artShowsOnlyOnceReady(data) {
        Theme.reduced = true
        const background = createArt({ source: data.source, artOpacity: 0.8 })
        // Both the picture and its blur pass, which loads on its own, have settled.
        tryVerify(() => image(background).status !== Image.Loading && background.blurredItem.sourceItem !== null,
                  Harness.timeout)
        compare(background.ready, data.ready)
        tryCompare(image(background), "opacity", data.ready ? 0.8 : 0, Harness.timeout)
    }

    function test_fadesAndZoomsOverTheThemesDurations() {
        const background = createArt({ source: picture })
        tryVerify(() => background.ready, Harness.timeout)
        tryCompare(image(background), "opacity", 1, Harness.timeout)
        background.artOpacity = 0.22
        compare(image(background).opacity, 1, "fades, not at once")
        tryCompare(image(background), "opacity", 0.22, Harness.timeout)

        background.artScale = 1.035
        compare(image(background).scale, 1, "zooms, not at once")
        tryCompare(image(background), "scale", 1.035, Harness.timeout)

        Theme.reduced = true
        background.artOpacity = 1
        background.artScale = 1
        compare(image(background).opacity, 1, "at once")
        compare(image(background).scale, 1, "at once")
    }

    function test_topShade_data() {
        return [{ tag: "k 1", k: 1, height: 120 }, { tag: "k 1.75", k: 1.75, height: 210 }]
    }
    function test_topShade(data) {
        Theme.windowWidth = 1280 * data.k
        Theme.windowHeight = 760 * data.k
        const background = createArt()
        const shade = findChild(background, "topShade")
        compare(shade.height, data.height)
        compare(shade.width, background.width)
        compare(shade.y, 0)
        verify(Qt.colorEqual(shade.gradient.stops[0].color, Qt.rgba(0, 0, 0, 0.55)))
        verify(Qt.colorEqual(shade.gradient.stops[1].color, Qt.rgba(0, 0, 0, 0)))
    }

    function test_fallbackGradientFollowsTheLook() {
        Theme.themeId = "nocturn"
        const background = createArt()
        verify(Harness.waitForFrame(background))
        const shot = grabImage(background)
        // Under the top shade the gradient is darkened; at the bottom edge it is the look's bg.
        const bottom = shot.pixel(320, 379)
        verify(Math.abs(bottom.r - Theme.bg.r) * 255 <= 2 && Math.abs(bottom.b - Theme.bg.b) * 255 <= 2,
               "bottom " + bottom)
    }

    function test_blurredCopyKeepsTheArtAtFullStrength() {
        const background = createArt({ source: picture })
        const blurred = background.blurredItem
        verify(blurred !== null, "the copy exists before the art is shown")
        verify(!blurred.visible, "never drawn in the window itself")
        tryVerify(() => background.ready, Harness.timeout)
        Theme.reduced = true
        const copy = createTemporaryObject(copyComponent, testCase, { sourceItem: blurred })
        verify(Harness.waitForFrame(copy))
        const full = grabImage(copy)
        background.artOpacity = 0.22
        background.artScale = 1.035
        verify(Harness.waitForFrame(copy))
        verify(Harness.waitForFrame(copy)) // the copy draws from the art's texture, which may follow one frame late
        verify(full.equals(grabImage(copy)), "neither the art's opacity nor its zoom reach the copy")
    }
}
