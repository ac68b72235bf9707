// Not a library: imported into each test's own context, where Harness is published.

// Other programs' windows on the test display can cross the real pointer over the test's window
// and end a hover (or start one where the real pointer rests), so the test's pointer is put back
// at its place until the look has settled.
function settleAt(testCase, item, x, y, settled, what, buttons) {
    testCase.tryVerify(() => {
        testCase.mouseMove(item, x, y, -1, buttons === undefined ? Qt.NoButton : buttons)
        return settled()
    }, Harness.timeout, what)
}
