// The listing's life as the saves manager keeps it: every move the table allows, checked against
// the rules it must keep (a step's result comes only while that step runs, a listing under way
// ends only by its last result or its drop, what was listed grows until the game changes, and a
// move tells what it changed), every step reached and left, and what the manager's properties read
// through a game's first listing.

#include "saves/listingstate.h"

#include "statetable.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace Launcher;
using TestSupport::allOf;
using TestSupport::nameOf;

namespace {

using Step = ListingState::Step;
using Listed = ListingState::Listed;
using Event = ListingState::Event;
using Tell = ListingState::Tell;
using Told = ListingState::Told;

// The step a result belongs to: it arrives only while that step is the latest listing's.
std::optional<Step> stepOfResult(Event event)
{
    switch (event) {
    case Event::SavesListed:
        return Step::Saves;
    case Event::BackupsListed:
        return Step::Backups;
    case Event::Started:
    case Event::Dropped:
    case Event::GameChanged:
        break;
    }
    return std::nullopt;
}

// What a listing that has ended with this event has listed, at least.
Listed listedBy(Event event)
{
    if (event == Event::SavesListed)
        return Listed::Saves;
    return event == Event::BackupsListed ? Listed::Both : Listed::Nothing;
}

} // namespace

class ListingStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAllowedMoveKeepsTheRules_data();
    void eachAllowedMoveKeepsTheRules();
    void eachEventComesWhereItCan();
    void everyStepIsReachedAndLeft();
    void theFirstListingOfAGame();
};

void ListingStateTest::eachAllowedMoveKeepsTheRules_data()
{
    QTest::addColumn<Step>("from");
    QTest::addColumn<Listed>("listed");
    QTest::addColumn<Event>("event");
    for (Step from : allOf<Step>()) {
        for (Event event : allOf<Event>()) {
            if (!ListingState::allows(from, event))
                continue;
            for (Listed listed : allOf<Listed>()) {
                QTest::addRow("%s, %s listed, %s", nameOf(from), nameOf(listed), nameOf(event))
                    << from << listed << event;
            }
        }
    }
}

void ListingStateTest::eachAllowedMoveKeepsTheRules()
{
    QFETCH(Step, from);
    QFETCH(Listed, listed);
    QFETCH(Event, event);
    const ListingState before(from, listed);
    ListingState moved = before;
    const Told told = moved.move(event);

    // A start overtakes whatever runs and lists the saves first; the saves hand over to the
    // backups; the last result or a drop ends the listing. A change of game ends nothing: the
    // listing under way goes on until its result arrives, to be dropped then, so none is lost.
    switch (event) {
    case Event::Started:
        QCOMPARE(moved.step(), Step::Saves);
        break;
    case Event::SavesListed:
        QCOMPARE(moved.step(), Step::Backups);
        break;
    case Event::BackupsListed:
    case Event::Dropped:
        QCOMPARE(moved.step(), Step::Idle);
        break;
    case Event::GameChanged:
        QCOMPARE(moved.step(), from);
        break;
    }
    QCOMPARE(moved.underWay(),
             event == Event::Started ||
                 (before.underWay() && event != Event::BackupsListed && event != Event::Dropped));
    // What was listed only grows, by the step that ended, until another game is set; a result
    // not taken keeps what was listed before.
    QCOMPARE(moved.listed(), event == Event::GameChanged ? Listed::Nothing : std::max(listed, listedBy(event)));
    // Busy is told with every start, also when it was set already (the interface counts on a
    // notify per request), and otherwise when it changed; loading only when it changed, so that
    // the saves hand over to the backups without a word on it.
    QCOMPARE(told.testFlag(Tell::Busy), event == Event::Started || moved.listingSaves() != before.listingSaves());
    QCOMPARE(told.testFlag(Tell::BackupsLoading), moved.underWay() != before.underWay());
    // A walk's progress counts no more once its listing has ended or is overtaken.
    QCOMPARE(told.testFlag(Tell::MeasuringEnds),
             event == Event::Started || (before.underWay() && !moved.underWay()));
}

// A start and a change of game may come whatever runs; a step's result only while that step
// runs, and a drop only while a listing is under way.
void ListingStateTest::eachEventComesWhereItCan()
{
    for (Step step : allOf<Step>()) {
        for (Event event : allOf<Event>()) {
            bool expected = event == Event::Started || event == Event::GameChanged;
            if (event == Event::Dropped)
                expected = step != Step::Idle;
            if (const std::optional<Step> stepOf = stepOfResult(event))
                expected = step == *stepOf;
            QVERIFY2(ListingState::allows(step, event) == expected,
                     qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(nameOf(step)),
                                                             QLatin1String(nameOf(event)))));
        }
    }
}

// No step is a dead end and none is out of reach.
void ListingStateTest::everyStepIsReachedAndLeft()
{
    const auto next = [](Step from, Event event) -> std::optional<Step> {
        if (!ListingState::allows(from, event))
            return std::nullopt;
        ListingState state(from, Listed::Nothing);
        state.move(event);
        return state.step();
    };
    QCOMPARE(TestSupport::strandedFrom<Event>(Step::Idle, next), QStringList());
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
