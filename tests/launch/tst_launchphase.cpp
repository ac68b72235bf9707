// The launch's phases as the process manager keeps them: every move the table allows, checked
// against the rules it must keep (a game held is let go only at its exit, whose it is never
// changes, what settled it is never lost), and every phase reached and left.

#include "launch/launchphase.h"

#include "statetable.h"

#include <QTest>

using namespace Launcher;
using TestSupport::allOf;
using TestSupport::nameOf;

namespace {

using Phase = LaunchPhase::Phase;
using Event = LaunchPhase::Event;

Phase after(Phase from, Event event)
{
    LaunchPhase phase(from);
    phase.move(event);
    return phase.phase();
}

} // namespace

class LaunchPhaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAllowedMoveKeepsTheRules_data();
    void eachAllowedMoveKeepsTheRules();
    void everyPhaseIsReachedAndLeft();
};

void LaunchPhaseTest::eachAllowedMoveKeepsTheRules_data()
{
    QTest::addColumn<Phase>("from");
    QTest::addColumn<Event>("event");
    for (Phase from : allOf<Phase>()) {
        for (Event event : allOf<Event>()) {
            if (LaunchPhase::allows(from, event))
                QTest::addRow("%s, %s", nameOf(from), nameOf(event)) << from << event;
        }
    }
}

void LaunchPhaseTest::eachAllowedMoveKeepsTheRules()
{
    QFETCH(Phase, from);
    QFETCH(Event, event);
    const LaunchPhase before(from);
    const LaunchPhase moved(after(from, event));

    // A game held is let go at its exit and only then.
    QCOMPARE(before.holdsGame() && !moved.holdsGame(), event == Event::Exited);
    // Never two games, never a game over a launch: a game comes only where nothing was under way,
    // or from Play's own preparation.
    if (!before.holdsGame() && moved.holdsGame())
        QVERIFY(event == Event::Adopted ? from == Phase::Idle : from == Phase::Preparing);
    if (event == Event::LaunchPressed)
        QCOMPARE(from, Phase::Idle);
    // Whose the game is never changes while it is held; Play's launch stays its own until over.
    if (before.busy() && moved.busy())
        QCOMPARE(moved.ownLaunch(), before.ownLaunch());
    QCOMPARE(!moved.busy(), event == Event::Exited || event == Event::LaunchFailed);
    // What settled a game is never lost: a settled game is never early again, and the window or
    // the time settles an early one.
    if (before.holdsGame() && moved.holdsGame())
        QCOMPARE(moved.early(),
                 before.early() && event != Event::WindowShown && event != Event::EarlyCrashTimePassed);
    // A game comes early: its first moments decide whether its exit is an early crash.
    if (!before.holdsGame() && moved.holdsGame())
        QVERIFY(moved.early());
}

// No phase is a dead end and none is out of reach: from nothing under way each is reached, and
// from each nothing under way is reached again; a game's exit is taken in every phase that holds
// one, so that none is kept after it ended.
void LaunchPhaseTest::everyPhaseIsReachedAndLeft()
{
    const auto reachedFrom = [](Phase start) {
        return TestSupport::reachedFrom<Event>(start, [](Phase from, Event event) -> std::optional<Phase> {
            if (!LaunchPhase::allows(from, event))
                return std::nullopt;
            return after(from, event);
        });
    };
    const QList<Phase> phases = allOf<Phase>();
    QCOMPARE(reachedFrom(Phase::Idle).size(), phases.size());
    for (Phase phase : phases) {
        QVERIFY2(reachedFrom(phase).contains(Phase::Idle), nameOf(phase));
        QCOMPARE(LaunchPhase::allows(phase, Event::Exited), LaunchPhase(phase).holdsGame());
    }
}

QTEST_GUILESS_MAIN(LaunchPhaseTest)
#include "tst_launchphase.moc"
