import QtQuick
import QtQuick.Effects
import QtQuick.Shapes
import QtTest
import Launcher

// The effects the interface uses, as it writes them on every Qt version: drawn on the display,
// each one checked by a few pixels of its picture over a black ground.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: sceneComponent
        Rectangle {
            property alias source: source
            property alias effect: effect
            property alias mask: mask
            property alias blurSwitch: effect.blurEnabled

            width: 200
            height: 200
            color: "black"

            Rectangle {
                id: source
                x: 50
                y: 50
                width: 100
                height: 100
                color: "#ff0000"
                visible: false
            }
            Rectangle {
                id: mask
                anchors.fill: source
                radius: 50
                visible: false
                layer.enabled: true
            }
            MultiEffect {
                id: effect
                anchors.fill: source
                source: source
            }
        }
    }

    // A hidden effect that others copy from, as the blurred art is sampled by glass panels.
    Component {
        id: sampledComponent
        Rectangle {
            width: 200
            height: 200
            color: "black"

            Rectangle {
                id: art
                width: 100
                height: 100
                color: "#ff0000"
                visible: false
            }
            MultiEffect {
                id: blurred
                anchors.fill: art
                visible: false
                source: art
                blurEnabled: true
                blur: 1
                brightness: -0.5
                autoPaddingEnabled: false
            }
            ShaderEffectSource {
                x: 100
                y: 100
                width: 100
                height: 100
                sourceItem: blurred
            }
        }
    }

    // An effect on an item's layer, as a glow around letters is written.
    Component {
        id: layerComponent
        Rectangle {
            width: 200
            height: 200
            color: "black"

            Rectangle {
                x: 50
                y: 50
                width: 100
                height: 100
                color: "#ff0000"
                layer.enabled: true
                layer.effect: MultiEffect {
                    shadowEnabled: true
                    shadowColor: "#00ff00"
                    shadowBlur: 0.9
                    shadowOpacity: 0.55
                    shadowHorizontalOffset: 0
                    shadowVerticalOffset: 0
                }
            }
        }
    }

    Component {
        id: shadowComponent
        Rectangle {
            width: 200
            height: 200
            color: "black"

            RectangularShadow {
                x: 50
                y: 50
                width: 100
                height: 100
                radius: 10
                blur: 20
                color: "#00ff00"
            }
        }
    }

    Component {
        id: shapeComponent
        Rectangle {
            width: 100
            height: 100
            color: "black"

            SmoothShape {
                anchors.fill: parent
                ShapePath {
                    fillColor: "white"
                    strokeColor: "transparent"
                    // Qt 6.4's default renderer leaves an odd-even fill of this path empty.
                    fillRule: ShapePath.WindingFill
                    startX: 10
                    startY: 10
                    PathLine { x: 90; y: 10 }
                    PathLine { x: 10; y: 50 }
                    PathLine { x: 10; y: 10 }
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "Effects"
        when: windowShown

        function init() {
            Harness.reset()
        }

        function picture(scene) {
            // Two frames: an effect draws from its source's texture, which may follow one frame late.
            verify(Harness.waitForFrame(scene))
            verify(Harness.waitForFrame(scene))
            return grabImage(scene)
        }

        function test_plainEffectShowsTheSource() {
            const scene = createTemporaryObject(sceneComponent, root)
            const image = picture(scene)
            verify(Qt.colorEqual(image.pixel(100, 100), "#ff0000"), String(image.pixel(100, 100)))
            verify(Qt.colorEqual(image.pixel(52, 52), "#ff0000"), String(image.pixel(52, 52)))
            verify(Qt.colorEqual(image.pixel(20, 20), "black"))
        }

        function test_blurSoftensTheEdges() {
            const scene = createTemporaryObject(sceneComponent, root)
            scene.effect.blurEnabled = true
            scene.effect.blur = 1
            scene.effect.blurMax = 32
            const image = picture(scene)
            // The corner takes in the nothing around the source; the middle stays red.
            const corner = image.pixel(51, 51)
            verify(corner.r < 0.9, "corner " + corner)
            verify(image.pixel(100, 100).r > 0.9, "middle " + image.pixel(100, 100))
        }

        function test_saturationAndBrightness() {
            const scene = createTemporaryObject(sceneComponent, root)
            scene.effect.saturation = -1
            let pixel = picture(scene).pixel(100, 100)
            verify(Math.abs(pixel.r - pixel.g) < 0.05 && Math.abs(pixel.g - pixel.b) < 0.05, "grey " + pixel)
            scene.effect.saturation = 0
            scene.effect.brightness = -0.5
            pixel = picture(scene).pixel(100, 100)
            verify(pixel.r < 0.75 && pixel.r > 0.2, "darker red " + pixel)
        }

        function test_maskCutsTheShape() {
            const scene = createTemporaryObject(sceneComponent, root)
            scene.effect.maskEnabled = true
            scene.effect.maskSource = scene.mask
            const image = picture(scene)
            verify(Qt.colorEqual(image.pixel(52, 52), "black"), "corner " + image.pixel(52, 52))
            verify(Qt.colorEqual(image.pixel(100, 100), "#ff0000"), "middle " + image.pixel(100, 100))
        }

        function test_shadowGlowsAroundTheSource() {
            const scene = createTemporaryObject(sceneComponent, root)
            scene.effect.shadowEnabled = true
            scene.effect.shadowColor = "#00ff00"
            scene.effect.shadowBlur = 0.5
            const image = picture(scene)
            const outside = image.pixel(45, 100)
            verify(outside.g > 0.05 && outside.r < 0.05, "glow beside the source " + outside)
            verify(Qt.colorEqual(image.pixel(100, 100), "#ff0000"), "the source over its shadow")
        }

        function test_hiddenEffectIsSampled() {
            const scene = createTemporaryObject(sampledComponent, root)
            const image = picture(scene)
            verify(Qt.colorEqual(image.pixel(50, 50), "black"), "nothing drawn in place " + image.pixel(50, 50))
            const copy = image.pixel(150, 150)
            verify(copy.r > 0.2 && copy.r < 0.75 && copy.g < 0.05, "the darkened copy " + copy)
        }

        function test_effectOnALayer() {
            const scene = createTemporaryObject(layerComponent, root)
            const image = picture(scene)
            verify(Qt.colorEqual(image.pixel(100, 100), "#ff0000"), "the item " + image.pixel(100, 100))
            const outside = image.pixel(46, 100)
            verify(outside.g > 0.02 && outside.r < 0.05, "glow around the item " + outside)
        }

        function test_rectangularShadow() {
            const scene = createTemporaryObject(shadowComponent, root)
            const image = picture(scene)
            const near = image.pixel(45, 100)
            const far = image.pixel(5, 100)
            verify(near.g > far.g + 0.05, "fades out: " + near + " then " + far)
            verify(image.pixel(100, 100).g > 0.5, "inside " + image.pixel(100, 100))
        }
   
        // A slanted edge is blended into its ground, not stepped.
        function test_smoothShapeHasSmoothEdges() {
            const scene = createTemporaryObject(shapeComponent, root)
            const image = picture(scene)
            verify(Qt.colorEqual(image.pixel(20, 15), "white"), "inside " + image.pixel(20, 15))
            let blended = 0
            for (let x = 10; x < 90; ++x) {
                for (let y = 10; y < 50; ++y) {
                    const level = image.pixel(x, y).r
                    if (level > 0.1 && level < 0.9)
                        ++blended
                }
            }
            verify(blended > 20, blended + " blended pixels along the slanted edge")
        }
    }
}
