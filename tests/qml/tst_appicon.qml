import QtQuick
import QtTest
import Launcher

Item {
    id: root
    width: 200
    height: 200

    TestCase {
        id: testCase
        name: "AppIcon"
        when: windowShown

        readonly property var iconNames: [
            "alert", "archive", "check", "chevron-down", "clock", "close", "copy", "database",
            "diagnostics", "error", "file-text", "flask", "folder", "gamepad", "home", "info", "layers",
            "lock", "maximize", "minimize", "monitor", "palette", "play", "refresh", "restore", "saves",
            "search", "settings", "shield", "sparkles", "terminal", "trash", "undo",
            // In the set, though no component shows them.
            "bolt", "chevron-right", "cpu", "external", "eye-off", "globe", "plus", "user",
        ]

        Component {
            id: iconComponent
            AppIcon {}
        }

        // A black ground, so that a drawn pixel is the tint times the drawing's coverage.
        Component {
            id: groundedIconComponent
            Rectangle {
                property alias icon: icon
                width: 48
                height: 48
                color: "black"
                AppIcon {
                    id: icon
                    size: 48
                }
            }
        }

        function init() {
            Harness.reset()
            Theme.windowWidth = 1280
            Theme.windowHeight = 760
        }

        function test_everyNameLoads_data() {
            return iconNames.map(name => ({ tag: name, name: name }))
        }
        function test_everyNameLoads(data) {
            const icon = createTemporaryObject(iconComponent, root, { name: data.name, size: 24 })
            const image = icon.children[0]
            compare(String(image.source), "qrc:/icons/" + data.name + ".svg")
            tryCompare(image, "status", Image.Ready, Harness.timeout)
            compare(image.sourceSize, Qt.size(24, 24))
        }

        function test_sizeAndDefaults() {
            const icon = createTemporaryObject(iconComponent, root, { name: "check" })
            compare(icon.size, 18)
            compare([icon.width, icon.height, icon.implicitWidth, icon.implicitHeight], [18, 18, 18, 18])
            verify(Qt.colorEqual(icon.color, Theme.text))
            Theme.windowWidth = 2560
            Theme.windowHeight = 1440
            compare(icon.size, 32)
            compare(icon.children[0].sourceSize, Qt.size(32, 32))
        }

        function test_emptyNameKeepsItsSquare() {
            const icon = createTemporaryObject(iconComponent, root, { size: 20 })
            compare(String(icon.children[0].source), "")
            compare([icon.width, icon.height], [20, 20])
        }

        function test_unknownNameDrawsNothing() {
            ignoreWarning(/no-such-icon/)
            const icon = createTemporaryObject(iconComponent, root, { name: "no-such-icon", size: 20 })
            tryCompare(icon.children[0], "status", Image.Error, Harness.timeout)
            compare([icon.width, icon.height], [20, 20])
        }

        // Every drawn pixel is the tint's colour at some coverage: same shape, other colour.
        function test_tintColoursTheStroke_data() {
            return [
                { tag: "danger", tint: "#ff5b52" },
                { tag: "dim text", tint: "#b3aca6" },
            ]
        }
        function test_tintColoursTheStroke(data) {
            const ground = createTemporaryObject(groundedIconComponent, root)
            ground.icon.name = "close"
            ground.icon.color = data.tint
            tryCompare(ground.icon.children[0], "status", Image.Ready, Harness.timeout)
            verify(Harness.waitForFrame(ground))
            const image = grabImage(ground)
            const tint = Qt.color(data.tint)
            let full = 0
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    const pixel = image.pixel(x, y)
                    const coverage = pixel.r / tint.r
                    if (coverage < 0.1)
                        continue
                    verify(Math.abs(pixel.g - coverage * tint.g) < 0.03 && Math.abs(pixel.b - coverage * tint.b) < 0.03,
                           "pixel " + x + "," + y + " is " + pixel + ", not a shade of " + data.tint)
                    if (coverage > 0.95)
                        ++full
                }
            }
            verify(full > 20, "the stroke is drawn in the tint: " + full + " pixels")
        }
    }
}
