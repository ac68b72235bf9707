// The listing's life as the saves manager keeps it: each move from a step and what was listed, by
// an event, to the next, and what the move tells (busy, loading, the end of a walk's progress).

#include "saves/listingstate.h"

#include <QTest>

using namespace Launcher;

namespace {

using Step = ListingState::Step;
using Listed = ListingState::Listed;
using Event = ListingState::Event;
using Tell = ListingState::Tell;
using Told = ListingState::Told;

const Told busy = Tell::Busy;
const Told loading = Tell::BackupsLoading;
const Told walkEnds = Tell::MeasuringEnds;

} // namespace

class ListingStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachMoveLeadsToItsStep_data();
    void eachMoveLeadsToItsStep();
    void theFirstListingOfAGame();
};

void ListingStateTest::eachMoveLeadsToItsStep_data()
{
    QTest::addColumn<Step>("from");
    QTest::addColumn<Listed>("listed");
    QTest::addColumn<Event>("event");
    QTest::addColumn<Step>("to");
    QTest::addColumn<Listed>("listedAfter");
    QTest::addColumn<Told>("told");

    // A start: busy is told even when it was set already; loading only when nothing ran.
    QTest::newRow("start, idle") << Step::Idle << Listed::Both << Event::Started << Step::Saves
                                 << Listed::Both << (busy | loading | walkEnds);
    QTest::newRow("start, overtaking the saves' step") << Step::Saves << Listed::Nothing << Event::Started
                                                       << Step::Saves << Listed::Nothing << (busy | walkEnds);
    QTest::newRow("start, overtaking the backups' step") << Step::Backups << Listed::Both << Event::Started
                                                         << Step::Saves << Listed::Both << (busy | walkEnds);
    // The saves are shown: no longer busy, the backups go on loading with no word on it.
    QTest::newRow("saves listed, the first time")
        << Step::Saves << Listed::Nothing << Event::SavesListed << Step::Backups << Listed::Saves << busy;
    QTest::newRow("saves listed again")
        << Step::Saves << Listed::Both << Event::SavesListed << Step::Backups << Listed::Both << busy;
    QTest::newRow("backups listed") << Step::Backups << Listed::Saves << Event::BackupsListed << Step::Idle
                                    << Listed::Both << (loading | walkEnds);
    // A result not taken ends the listing and keeps what was listed before.
    QTest::newRow("dropped in the saves' step") << Step::Saves << Listed::Both << Event::Dropped << Step::Idle
                                                << Listed::Both << (busy | loading | walkEnds);
    QTest::newRow("dropped in the backups' step") << Step::Backups << Listed::Saves << Event::Dropped
                                                  << Step::Idle << Listed::Saves << (loading | walkEnds);
    // Another game: nothing of it is listed; a listing under way ends when its result is dropped.
    QTest::newRow("game changed, idle")
        << Step::Idle << Listed::Both << Event::GameChanged << Step::Idle << Listed::Nothing << Told();
    QTest::newRow("game changed in the saves' step")
        << Step::Saves << Listed::Both << Event::GameChanged << Step::Saves << Listed::Nothing << Told();
    QTest::newRow("game changed in the backups' step")
        << Step::Backups << Listed::Saves << Event::GameChanged << Step::Backups << Listed::Nothing << Told();
}

void ListingStateTest::eachMoveLeadsToItsStep()
{
    QFETCH(Step, from);
    QFETCH(Listed, listed);
    QFETCH(Event, event);
    QFETCH(Step, to);
    QFETCH(Listed, listedAfter);
    QFETCH(Told, told);
    ListingState state(from, listed);
    QCOMPARE(state.move(event), told);
    QCOMPARE(state.step(), to);
    QCOMPARE(state.listed(), listedAfter);
}

// What the manager's properties read through a game's first listing: busy only for the saves,
// loading for both steps, each list counted as listed once its step has ended.
void ListingStateTest::theFirstListingOfAGame()
{
    ListingState state;
    QVERIFY(!state.underWay() && !state.savesListed() && !state.backupsListed());
    state.move(Event::Started);
    QVERIFY(state.listingSaves() && state.underWay() && !state.savesListed());
    state.move(Event::SavesListed);
    QVERIFY(!state.listingSaves() && state.underWay() && state.savesListed() && !state.backupsListed());
    state.move(Event::BackupsListed);
    QVERIFY(!state.underWay() && state.savesListed() && state.backupsListed());
}

QTEST_GUILESS_MAIN(ListingStateTest)
#include "tst_listingstate.moc"
