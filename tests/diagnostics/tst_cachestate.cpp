// The diagnostics' work on the shader cache: every move the table allows, checked against the
// rules it must keep (a task runs until its own end, what is known of the cache and of the latest
// clear changes only by what tells it, and a move tells exactly what it changed), and every work
// reached and left.

#include "diagnostics/cachestate.h"

#include "statetable.h"

#include <QTest>

using namespace Launcher;
using TestSupport::allOf;
using TestSupport::nameOf;

namespace {

using Work = CacheState::Work;
using Event = CacheState::Event;
using Tell = CacheState::Tell;
using Told = CacheState::Told;

} // namespace

class CacheStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAllowedMoveKeepsTheRules_data();
    void eachAllowedMoveKeepsTheRules();
    void everyWorkIsReachedAndLeft();
};

void CacheStateTest::eachAllowedMoveKeepsTheRules_data()
{
    QTest::addColumn<Work>("from");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("lastClearFailed");
    QTest::addColumn<Event>("event");
    for (Work from : allOf<Work>()) {
        for (Event event : allOf<Event>()) {
            if (!CacheState::allows(from, event))
                continue;
            for (bool known : {false, true}) {
                for (bool failed : {false, true}) {
                    QTest::addRow("%s, %s, %s, %s", nameOf(from), known ? "known" : "unknown",
                                  failed ? "the last clear failed" : "no clear failed", nameOf(event))
                        << from << known << failed << event;
                }
            }
        }
    }
}

void CacheStateTest::eachAllowedMoveKeepsTheRules()
{
    QFETCH(Work, from);
    QFETCH(bool, known);
    QFETCH(bool, lastClearFailed);
    QFETCH(Event, event);
    const CacheState before(from, known, lastClearFailed);
    CacheState moved = before;
    const Told told = moved.move(event);

    // Each task starts only when none of its own runs and runs until its own end (or the
    // program's): the other's start or end leaves it be.
    if (event == Event::RefreshStarted || event == Event::RefreshEnded)
        QCOMPARE(before.loading(), event == Event::RefreshEnded);
    if (event == Event::ClearStarted || event == Event::ClearEnded)
        QCOMPARE(before.clearing(), event == Event::ClearEnded);
    const bool refreshEnds = event == Event::RefreshEnded || event == Event::Cancelled;
    QCOMPARE(moved.loading(), event == Event::RefreshStarted || (before.loading() && !refreshEnds));
    const bool clearEnds = event == Event::ClearEnded || event == Event::Cancelled;
    QCOMPARE(moved.clearing(), event == Event::ClearStarted || (before.clearing() && !clearEnds));
    // A clear's outcome comes once no removal runs, and is kept until the next one.
    if (event == Event::ClearSucceeded || event == Event::ClearFailed) {
        QVERIFY(!before.clearing());
        QCOMPARE(moved.lastClearFailed(), event == Event::ClearFailed);
    } else {
        QCOMPARE(moved.lastClearFailed(), lastClearFailed);
    }
    // Figures become known by a measurement only, and a game change alone makes them unknown.
    QCOMPARE(moved.known(), event == Event::Measured || (known && event != Event::GameChanged));
    // What is told is what changed, no more and no less.
    QCOMPARE(told.testFlag(Tell::Loading), moved.loading() != before.loading());
    QCOMPARE(told.testFlag(Tell::Clearing), moved.clearing() != before.clearing());
    QCOMPARE(told.testFlag(Tell::LastClearFailed), moved.lastClearFailed() != lastClearFailed);
}

// No work is a dead end and none is out of reach; a measurement, a game change and the end of the
// program may come whatever runs.
void CacheStateTest::everyWorkIsReachedAndLeft()
{
    const auto reachedFrom = [](Work start) {
        return TestSupport::reachedFrom<Event>(start, [](Work from, Event event) -> std::optional<Work> {
            if (!CacheState::allows(from, event))
                return std::nullopt;
            CacheState state(from, false, false);
            state.move(event);
            return state.work();
        });
    };
    const QList<Work> works = allOf<Work>();
    QCOMPARE(reachedFrom(Work::Idle).size(), works.size());
    for (Work work : works) {
        QVERIFY2(reachedFrom(work).contains(Work::Idle), nameOf(work));
        for (Event anytime : {Event::Measured, Event::GameChanged, Event::Cancelled})
            QVERIFY2(CacheState::allows(work, anytime), nameOf(anytime));
    }
}

QTEST_GUILESS_MAIN(CacheStateTest)
#include "tst_cachestate.moc"
