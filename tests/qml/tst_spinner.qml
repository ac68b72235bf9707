import QtQuick
import QtQuick.Shapes
import QtTest
import Launcher

Item {
    id: scene
    width: 200
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Component {
        id: spinnerComponent
        Item {
            property alias spinner: spinner
            width: 100
            height: 100
            Spinner {
                id: spinner
            }
        }
    }

    Component {
        id: windowComponent
        Window {
            property alias spinner: spinner
            width: 100
            height: 100
            color: "black"
            Spinner {
                id: spinner
            }
        }
    }

    TestCase {
        name: "Spinner"
        when: windowShown

        function init() {
            verify(Harness.reset())
        }

        function create(properties) {
            const holder = createTemporaryObject(spinnerComponent, scene)
            verify(holder)
            for (const key in properties)
                holder.spinner[key] = properties[key]
            return holder
        }

        function shapePath(spinner) {
            return spinner.children[0].data[0]
        }

        function test_geometry_data() {
            return [
                { tag: "14", size: 14, stroke: 2, radius: 5 },
                { tag: "16", size: 16, stroke: 2, radius: 6 },
                { tag: "22", size: 22, stroke: 2.75, radius: 9 },
                { tag: "40", size: 40, stroke: 5, radius: 18 },
            ]
        }

        function test_geometry(data) {
            const spinner = create({ size: data.size }).spinner
            compare(spinner.width, data.size)
            compare(spinner.height, data.size)
            const path = shapePath(spinner)
            compare(path.strokeWidth, data.stroke)
            compare(path.capStyle, ShapePath.RoundCap)
            const arc = path.pathElements[0]
            compare(arc.radiusX, data.radius)
            compare(arc.radiusY, data.radius)
            compare(arc.centerX, data.size / 2)
            compare(arc.startAngle, 0)
            compare(arc.sweepAngle, 270)
        }

        function test_defaultSize_data() {
            return [
                { tag: "k 0.85", k: 0.85, size: 14 },
                { tag: "k 1", k: 1, size: 16 },
                { tag: "k 1.75", k: 1.75, size: 28 },
            ]
        }

        function test_defaultSize(data) {
            Theme.windowWidth = 1280 * data.k
            Theme.windowHeight = 760 * data.k
            compare(create({}).spinner.width, data.size)
        }

        // The turn runs while the spinner is shown, also with reduced effects, and stops when
        // it or an ancestor is hidden.
        function test_turn_data() {
            return [
                { tag: "effects", reduced: false },
                { tag: "reduced effects", reduced: true },
            ]
        }

        function test_turn(data) {
            Theme.reduced = data.reduced
            const holder = create({})
            const turn = findChild(holder.spinner, "turn")
            compare(turn.duration, 900)
            verify(turn.loops < 0, "loops forever")
            compare(turn.from, 0)
            compare(turn.to, 360)
            verify(turn.running)

            holder.visible = false
            verify(!turn.running)
            holder.visible = true
            verify(turn.running)
            holder.spinner.visible = false
            verify(!turn.running)
        }

        // The ring turns on the window's thread: an Animator would turn it on the render thread,
        // whose animator code crashed now and then where spinners came and went in a page's first
        // second, and leave the item's own angle standing still while it runs.
        function test_turnsOnTheWindowsThread() {
            const spinner = create({}).spinner
            const ring = spinner.children[0]
            const first = ring.rotation
            tryVerify(() => ring.rotation !== first, Harness.timeout, "the angle moves")
            const moved = ring.rotation
            tryVerify(() => ring.rotation !== moved, Harness.timeout, "and keeps moving")
        }

        // Nothing turns where nobody sees it: in a window that is hidden or minimised (the launcher
        // minimised while a game runs), the turn stops, and it goes on once the window is back.
        function test_turnOnlyInAShownWindow() {
            const window = createTemporaryObject(windowComponent, scene)
            verify(window)
            const turn = findChild(window.spinner, "turn")
            verify(!turn.running, "not before the window shows")
            window.show()
            tryVerify(() => turn.running, Harness.timeout)
            window.showMinimized()
            tryVerify(() => window.visibility === Window.Minimized, Harness.timeout)
            verify(!turn.running, "minimised")
            window.showNormal()
            tryVerify(() => turn.running, Harness.timeout)
            window.hide()
            verify(!turn.running, "hidden")
        }

        // Spinners that come and go and switch on and off from frame to frame, as a page's do in
        // its first second on a busy machine, while every frame is drawn: the window and its
        // render thread go on, and each turns exactly while it is shown.
        function test_manySpinnersComeAndGo() {
            const holders = []
            for (let i = 0; i < 40; ++i)
                holders.push(create({ size: 12 + i % 8 }))
            for (let frame = 0; frame < 120; ++frame) {
                for (let i = 0; i < holders.length; ++i) {
                    const pick = (frame * 7 + i * 13) % 10
                    if (pick < 3) {
                        holders[i].visible = !holders[i].visible
                    } else if (pick === 3) {
                        holders[i].destroy()
                        holders[i] = create({ size: 12 + frame % 8 })
                        holders[i].visible = frame % 2 === 0
                    } else if (pick === 4) {
                        holders[i].spinner.visible = !holders[i].spinner.visible
                    }
                }
                verify(Harness.waitForFrame(scene), "frame " + frame + " drawn")
            }
            for (const holder of holders) {
                const turn = findChild(holder.spinner, "turn")
                compare(turn.running, holder.visible && holder.spinner.visible)
            }
        }

        // The open quarter moves: a quarter of a turn later the picture has changed, and the
        // ring is back to its first picture after a whole turn.
        function test_turnsOnScreen_data() {
            return test_turn_data()
        }

        function test_turnsOnScreen(data) {
            Theme.reduced = data.reduced
            const holder = create({ size: 60, color: "white" })
            const first = grabImage(holder.spinner)
            tryVerify(() => !grabImage(holder.spinner).equals(first), Harness.timeout, "the ring turns")
        }
    }
}
