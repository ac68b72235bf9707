// Not a library: imported into each test's own context, where Harness is published.

// Lets a timer of `interval` ms started now run out. The interface's timers run on the same
// clock, and one that was started before this call with an interval no longer has run out by the
// time this returns: a check that such a timer has not acted, made after this, is not a guess.
function letRunOut(testCase, interval) {
    const yardstick = testCase.createTemporaryQmlObject(
        "import QtQml; Timer { property bool done: false; onTriggered: done = true }", testCase);
    yardstick.interval = interval;
    yardstick.start();
    testCase.tryVerify(() => yardstick.done, Harness.timeout, "a timer of " + interval + " ms ran out");
}
