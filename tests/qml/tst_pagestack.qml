import QtQuick
import QtTest
import Launcher

TestCase {
    id: testCase
    name: "PageStack"
    when: windowShown
    width: 1280
    height: 760
    visible: true

    Component {
        id: homeComponent
        Rectangle {
            objectName: "homeScreen"
            color: "#204060"
        }
    }

    Component {
        id: stackComponent
        PageStack {
            width: testCase.width
            height: testCase.height
            home: homeComponent
            topInset: 46
            bottomInset: 10
            leftInset: 88
            rightInset: 4
        }
    }

    // Item lists are not JavaScript arrays in every Qt the launcher builds with.
    function listed(list) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i])
        return out
    }

    function init() {
        Harness.reset()
    }

    function slot(stack, name) {
        return listed(stack.children).find(child => child.name === name)
    }

    function createdPages(stack) {
        return ["home", "settings", "saves", "diagnostics"].filter(name => slot(stack, name).item !== null)
    }

    function settle(stack) {
        for (const name of ["home", "settings", "saves", "diagnostics"])
            tryVerify(() => slot(stack, name).opacity === (slot(stack, name).shown ? 1 : 0), Harness.timeout)
    }

    function test_pagesAreCreatedOnFirstShowingAndKept() {
        const stack = createTemporaryObject(stackComponent, testCase)
        compare(createdPages(stack), ["home"])
        compare(slot(stack, "home").opacity, 1, "the first page shows without a fade")
        verify(!slot(stack, "settings").visible)

        stack.page = "settings"
        compare(createdPages(stack), ["home", "settings"], "created at once, before the fade")
        const settings = slot(stack, "settings").item
        verify(settings instanceof SettingsPage)
        settle(stack)
        stack.page = "home"
        settle(stack)
        stack.page = "settings"
        settle(stack)
        verify(slot(stack, "settings").item === settings, "the same page item, not a new one")
        compare(createdPages(stack), ["home", "settings"])

        stack.page = "saves"
        stack.page = "diagnostics"
        compare(createdPages(stack), ["home", "settings", "saves", "diagnostics"])
        verify(slot(stack, "saves").item instanceof SavesPage)
        verify(slot(stack, "diagnostics").item instanceof DiagnosticsPage)
        compare(Saves.callsTo("refreshIfIdle").length, 1, "the saves page asks for its list when it is created")
        compare(Diag.callsTo("refresh").length, 1)
    }

    function test_homeMeasuresTheCacheWhenItShows() {
        const stack = createTemporaryObject(stackComponent, testCase)
        compare(Diag.callsTo("refreshCache").length, 0, "the first showing has the start's own refresh")
        stack.page = "diagnostics"
        compare(Diag.callsTo("refreshCache").length, 0)
        stack.page = "home"
        compare(Diag.callsTo("refreshCache").length, 1, "home shows the cache's size: measured again")
        stack.page = "saves"
        stack.page = "home"
        compare(Diag.callsTo("refreshCache").length, 2)
    }

    function test_fadeAndLift() {
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.page = "saves"
        const incoming = slot(stack, "saves")
        const outgoing = slot(stack, "home")
        verify(outgoing.enabled === false && incoming.enabled === true, "input switches at once")
        compare(incoming.opacity, 0, "fades in, not at once")
        compare(incoming.transform[0].y, 16, "from 16 pixels lower")
        compare(outgoing.opacity, 1)
        // Every step of the fade is recorded: a loaded machine may draw only a few of them.
        const steps = []
        const record = () => steps.push({ opacity: incoming.opacity, y: incoming.transform[0].y })
        incoming.opacityChanged.connect(record)
        settle(stack)
        incoming.opacityChanged.disconnect(record)
        verify(steps.every((step, i) => i === 0 || step.opacity > steps[i - 1].opacity),
               "rises at every step: " + JSON.stringify(steps))
        compare(steps[steps.length - 1].opacity, 1, "ends opaque")
        for (const step of steps.filter(step => step.opacity < 1))
            fuzzyCompare(step.y, (1 - step.opacity) * 16, 0.01, "lifts with the fade")
        compare(incoming.transform[0].y, 0)
        compare(outgoing.transform[0].y, 16)
        verify(!outgoing.visible)
        verify(outgoing.item !== null, "a hidden page stays")
    }

    // On a busy machine the animation clock follows the wall clock, and one late frame can take a
    // fade from 0 to 1 in a single step: this fade is held (a duration of an hour), so that its
    // steps between are certain to come.
    function test_fadePassesThroughPartialOpacity() {
        const stack = createTemporaryObject(stackComponent, testCase)
        const incoming = slot(stack, "saves")
        incoming.fade.duration = 3600 * 1000
        stack.page = "saves"
        tryVerify(() => incoming.opacity > 0 && incoming.opacity < 1, Harness.timeout, "partly faded in")
        fuzzyCompare(incoming.transform[0].y, (1 - incoming.opacity) * 16, 0.01, "lifts with the fade")
    }

    function test_layoutTickOncePerSlotAnimation() {
        // Fades of an earlier test's stack may still end while it is being destroyed: an event
        // round has it gone.
        wait(0)
        const before = Theme.layoutTick
        const stack = createTemporaryObject(stackComponent, testCase)
        // A fade ends with its tick, in the same step as it reaches its last opacity.
        settle(stack)
        compare(Theme.layoutTick, before, "no tick for the page shown at creation")
        stack.page = "settings"
        settle(stack)
        compare(Theme.layoutTick, before + 2, "one tick for each of the two slots' fades")
        Theme.reduced = true
        stack.page = "home"
        settle(stack)
        compare(Theme.layoutTick, before + 4, "also when the fades take no time")
    }

    function test_reducedEffectsSwitchAtOnce() {
        Theme.reduced = true
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.page = "diagnostics"
        compare(slot(stack, "diagnostics").opacity, 1)
        compare(slot(stack, "home").opacity, 0)
        verify(!slot(stack, "home").visible)
    }

    function test_insetsForEveryPageButHome() {
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.page = "settings"
        const home = slot(stack, "home")
        const settings = slot(stack, "settings")
        compare(Qt.rect(home.x, home.y, home.width, home.height), Qt.rect(0, 0, 1280, 760))
        compare(Qt.rect(settings.x, settings.y, settings.width, settings.height), Qt.rect(88, 46, 1280 - 88 - 4, 760 - 46 - 10))
        compare(settings.item.width, settings.width, "the page is sized to its slot")
        compare(settings.item.height, settings.height)
        compare(home.item.width, 1280)
    }

    function test_unknownPageShowsNone() {
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.page = "settings"
        settle(stack)
        stack.page = "credits"
        settle(stack)
        for (const name of ["home", "settings", "saves", "diagnostics"])
            verify(!slot(stack, name).visible, name)
        compare(createdPages(stack), ["home", "settings"], "pages already created stay")
    }

    function test_withoutHome() {
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.home = null
        compare(slot(stack, "home").item, null)
        compare(createdPages(stack), [])
    }
}
