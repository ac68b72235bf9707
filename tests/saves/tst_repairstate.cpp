// The repair's states and notices as the saves manager keeps them: what each state means for the
// lists, the saves' lock and the page, which wait each lock that could not be had leads to, when a
// repair counts as having settled everything, and how a later repair's report joins an earlier
// one.

#include "saves/repairrecord_p.h"
#include "saves/repairstate.h"
#include "saves/savemanager.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QTest>

#include <type_traits>
#include <utility>

using namespace Launcher;

namespace {

using Stage = RepairState::Stage;
using Wait = RepairWait;

// The manager publishes the very wait the states give: a second enum for it would need a cast here
// and fail to build.
static_assert(std::is_same_v<decltype(std::declval<const SaveManager &>().repairWait()),
                             decltype(RepairState::wait(Stage::None))>);

const QString item = QStringLiteral("1000\\savedata\\CUSA00001");

// The lists of a report that hold items with their verdict, and the list of kept backups.
enum class List { Completed, Undone, Failed, Missing, GameWroteAnew, KeptAsBackups };

QStringList &listOf(SavesRepairReport &report, List list)
{
    switch (list) {
    case List::Completed:
        return report.completed;
    case List::Undone:
        return report.undone;
    case List::Failed:
        return report.failed;
    case List::Missing:
        return report.missing;
    case List::GameWroteAnew:
        return report.gameWroteAnew;
    case List::KeptAsBackups:
        break;
    }
    return report.keptAsBackups;
}

} // namespace

class RepairStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachStateMeansItsOwn_data();
    void eachStateMeansItsOwn();
    void thePageComparesTheWaitByName();
    void aLockThatWasNotHadIsWaitedFor_data();
    void aLockThatWasNotHadIsWaitedFor();
    void everythingSettled_data();
    void everythingSettled();
    void aLaterVerdictReplacesTheEarlier_data();
    void aLaterVerdictReplacesTheEarlier();
};

void RepairStateTest::eachStateMeansItsOwn_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("holdsTheLists");
    QTest::addColumn<bool>("waitsForTheLock");
    QTest::addColumn<bool>("repairing");
    QTest::addColumn<Wait>("wait");
    QTest::addColumn<bool>("toldWhy");
    QTest::newRow("none") << Stage::None << false << false << false << Wait::NotWaiting << false;
    QTest::newRow("checking") << Stage::Checking << true << false << false << Wait::NotWaiting << false;
    QTest::newRow("due") << Stage::Due << true << false << true << Wait::NotWaiting << false;
    QTest::newRow("for the game") << Stage::WaitingForGame << false << false << true << Wait::Game << false;
    QTest::newRow("for the lock") << Stage::WaitingForLock << false << true << true << Wait::Lock << false;
    QTest::newRow("for a restore") << Stage::WaitingForRestore << false << true << true << Wait::Restore
                                   << false;
    QTest::newRow("for another computer")
        << Stage::WaitingForRemote << false << true << true << Wait::Remote << true;
    QTest::newRow("for room") << Stage::WaitingForRoom << false << true << true << Wait::Disk << true;
    QTest::newRow("for this launcher")
        << Stage::WaitingForThisLauncher << false << true << false << Wait::NotWaiting << false;
    QCOMPARE(QMetaEnum::fromType<Stage>().keyCount(), 9); // a row for each
}

void RepairStateTest::eachStateMeansItsOwn()
{
    QFETCH(Stage, stage);
    QFETCH(bool, holdsTheLists);
    QFETCH(bool, waitsForTheLock);
    QFETCH(bool, repairing);
    QFETCH(Wait, wait);
    QFETCH(bool, toldWhy);
    QCOMPARE(RepairState::holdsTheLists(stage), holdsTheLists);
    QCOMPARE(RepairState::waitsForTheLock(stage), waitsForTheLock);
    QCOMPARE(RepairState::repairing(stage), repairing);
    QCOMPARE(RepairState::wait(stage), wait);
    QCOMPARE(RepairState::toldWhy(stage), toldWhy);
}

// The page compares Saves.repairWait with the wait's names (RepairWait.Game): the property is
// published as that enum, whose keys are the names the interface uses.
void RepairStateTest::thePageComparesTheWaitByName()
{
    const QMetaObject &manager = SaveManager::staticMetaObject;
    const QMetaProperty property = manager.property(manager.indexOfProperty("repairWait"));
    QVERIFY(property.isValid());
    QCOMPARE(property.metaType(), QMetaType::fromType<RepairWait>());
    QVERIFY(property.isEnumType());
    const QMetaEnum published = property.enumerator();
    QCOMPARE(QByteArray(published.scope()), QByteArray("Launcher::RepairWaits"));
    QStringList keys;
    for (int i = 0; i < published.keyCount(); ++i)
        keys << QString::fromLatin1(published.key(i));
    QCOMPARE(keys,
             QStringList({QStringLiteral("NotWaiting"), QStringLiteral("Game"), QStringLiteral("Lock"),
                          QStringLiteral("Restore"), QStringLiteral("Remote"), QStringLiteral("Disk")}));
}

void RepairStateTest::aLockThatWasNotHadIsWaitedFor_data()
{
    QTest::addColumn<LockFile::Outcome>("outcome");
    QTest::addColumn<bool>("anotherLauncherRestores");
    QTest::addColumn<Stage>("expected");
    QTest::newRow("had") << LockFile::Outcome::Taken << false << Stage::None;
    QTest::newRow("held here") << LockFile::Outcome::Held << false << Stage::WaitingForLock;
    QTest::newRow("held here by a restore") << LockFile::Outcome::Held << true << Stage::WaitingForRestore;
    QTest::newRow("held from another computer")
        << LockFile::Outcome::HeldFromAnotherComputer << false << Stage::WaitingForRemote;
    QTest::newRow("abandoned") << LockFile::Outcome::Abandoned << false << Stage::WaitingForRoom;
    QTest::newRow("cannot be made") << LockFile::Outcome::CannotCreate << false << Stage::WaitingForRoom;
}

void RepairStateTest::aLockThatWasNotHadIsWaitedFor()
{
    QFETCH(LockFile::Outcome, outcome);
    QFETCH(bool, anotherLauncherRestores);
    QFETCH(Stage, expected);
    SavesRepairReport report;
    report.lockFailure.outcome = outcome;
    report.anotherLauncherRestores = anotherLauncherRestores;
    QCOMPARE(RepairState::lockWait(report), expected);
    // Whatever the outcome, one that was not had is looked at again until it is.
    const QMetaEnum outcomes = QMetaEnum::fromType<LockFile::Outcome>();
    for (int i = 0; i < outcomes.keyCount(); ++i) {
        report.lockFailure.outcome = LockFile::Outcome(outcomes.value(i));
        const Stage stage = RepairState::lockWait(report);
        QCOMPARE(RepairState::waitsForTheLock(stage), report.lockFailure.outcome != LockFile::Outcome::Taken);
    }
}

void RepairStateTest::everythingSettled_data()
{
    QTest::addColumn<SavesRepairReport>("report");
    QTest::addColumn<bool>("settled");
    SavesRepairReport completed;
    completed.completed = {item};
    SavesRepairReport failed = completed;
    failed.failed = {item};
    SavesRepairReport unusableJournal;
    unusableJournal.journalProblem = {JournalProblem::Kind::Empty, {}, {}};
    SavesRepairReport asideLeft = completed;
    asideLeft.asideLeft = {{{item, QStringLiteral("C:/x/CUSA00001.replaced-20260102_030405")}},
                           SavesFailure::of(SavesFailure::Kind::NotKept)};
    SavesRepairReport recordNotKept = completed;
    recordNotKept.recordProblem.kind = RepairRecordProblem::Kind::NotWritten;
    QTest::newRow("nothing") << SavesRepairReport() << true;
    QTest::newRow("a restore completed") << completed << true;
    QTest::newRow("an item failed") << failed << false;
    QTest::newRow("a journal that could not be used") << unusableJournal << false;
    QTest::newRow("set-aside saves that could not be kept") << asideLeft << false;
    // The saves are settled; only what tells it could not be kept for a later start.
    QTest::newRow("its record not written") << recordNotKept << true;
}

// The one word for both the notice that reads as done and the journal that goes with it.
void RepairStateTest::everythingSettled()
{
    QFETCH(SavesRepairReport, report);
    QFETCH(bool, settled);
    QCOMPARE(report.settledEverything(), settled);
}

void RepairStateTest::aLaterVerdictReplacesTheEarlier_data()
{
    QTest::addColumn<List>("later");
    QTest::addColumn<bool>("earlierKept"); // else the later verdict alone stays
    QTest::newRow("completed") << List::Completed << false;
    QTest::newRow("undone") << List::Undone << false;
    QTest::newRow("failed") << List::Failed << false;
    QTest::newRow("missing") << List::Missing << false;
    QTest::newRow("the game wrote anew") << List::GameWroteAnew << false;
    // Names a backup, never an item: no verdict of an item goes with it.
    QTest::newRow("kept as a backup") << List::KeptAsBackups << true;
}

void RepairStateTest::aLaterVerdictReplacesTheEarlier()
{
    QFETCH(List, later);
    QFETCH(bool, earlierKept);
    // The earlier verdict sits in a list other than the later one's.
    const List earlierList = later == List::Undone ? List::Failed : List::Undone;
    SavesRepairReport earlier;
    listOf(earlier, earlierList) = {item};
    SavesRepairReport next;
    listOf(next, later) = {item};
    mergeRepairReports(&earlier, next);
    QCOMPARE(listOf(earlier, later), QStringList{item});
    QCOMPARE(listOf(earlier, earlierList).contains(item), earlierKept);
}

QTEST_GUILESS_MAIN(RepairStateTest)
#include "tst_repairstate.moc"
