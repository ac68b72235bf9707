// The repair at the next start: a restore or a backup cut short, told by its journal or by what
// it left, settled before the saves are used again.

#include "savestestsupport.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "diagnostics/systeminfo.h"
#include "game/cancelflag.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "launch/processmanager.h"
#include "platform/status.h"
#include "saves/repairrecord_p.h"
#include "saves/savefields_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"
#include "saves/savemessages_p.h"
#include "saves/saverepair.h"
#include "saves/saverestore.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"
#include "waitbound.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

#ifdef Q_OS_LINUX
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

namespace {

// Every entry under root by the bytes of its relative path, whatever they are: Qt's own
// iterator would hand a name that is no valid text back as another name.
QMap<std::string, QByteArray> nativeTreeHash(const QString &root)
{
    QMap<std::string, QByteArray> tree;
    const std::filesystem::path base = toNativePath(root);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(base)) {
        const std::string key = entry.path().lexically_relative(base).string();
        if (entry.is_directory()) {
            tree.insert(key, "dir");
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            tree.insert(
                key, QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256));
        }
    }
    return tree;
}

// theLooksReadTheBackupsFolderOnceByName's backups, named so that any system call naming one
// of them is told from the rest in a trace.
QString traceableBackupName(int i)
{
    return QStringLiteral("20250101_%1").arg(i, 6, 10, QLatin1Char('0'));
}

// This test program started again to make the looks that strace watches (see main).
const char looksMode[] = "--looks-for-trace";

// The looks of a launcher starting on userData, made in this process: the start's look when
// looks is 0, else the looks of a repair that waits for a lock held elsewhere until it has looked
// that often. Prints the number of looks made; 0 when they were made.
int makeLooks(const QString &userData, int looks)
{
    GameProfile profile;
    profile.titleIds = {titleId};
    SaveManager manager;
    if (looks == 0) {
        manager.setGame(&profile, userData);
        if (!QTest::qWaitFor([&manager] { return !manager.isChangingFiles(); }, TestSupport::kWaitBoundMs))
            return 2;
        QThreadPool::globalInstance()->waitForDone();
        std::printf("1\n");
        return 0;
    }
    manager.setLockRetryInterval(5);
    const auto counted = countLooks(manager);
    manager.setGame(&profile, userData);
    if (!QTest::qWaitFor([&counted, looks] { return *counted >= looks; }, TestSupport::kWaitBoundMs))
        return 2;
    manager.cancelJobs();
    QThreadPool::globalInstance()->waitForDone();
    std::printf("%d\n", counted->load());
    return 0;
}

// What a child's looks asked of the system: the listings of the backups folder and every call
// that named one of the backups, as strace saw them.
struct TracedLooks
{
    int looks = 0;
    int listings = 0;
    QStringList backupCalls;
    QString error;

    QString whatNamedABackup() const
    {
        return QStringLiteral("%1 calls named a backup, the first: %2")
            .arg(backupCalls.size())
            .arg(backupCalls.mid(0, 3).join(QStringLiteral("; ")));
    }
};

TracedLooks traceLooks(const QString &userData, int looks)
{
    TracedLooks traced;
    const TracedCalls calls =
        traceThisProgram({QString::fromLatin1(looksMode), userData, QString::number(looks)});
    traced.error = calls.error;
    traced.looks = QString::fromLatin1(calls.output).trimmed().toInt();
    const QString backupsFolder = QLatin1Char('"') + userData + QStringLiteral("/savedata_backups\"");
    const QRegularExpression namesABackup(
        QStringLiteral("\"([^\"]*/)?%1").arg(traceableBackupName(0).left(9)));
    for (const QString &line : calls.calls) {
        if (line.contains(backupsFolder) && line.contains(QLatin1String("O_DIRECTORY")))
            ++traced.listings;
        if (namesABackup.match(line).hasMatch())
            traced.backupCalls.append(line);
    }
    return traced;
}

// Runs the calling thread, while it lives, only on a processor nothing else wants: a watch that
// cuts its work short at a given moment must not wake too late on a busy machine, after a copy of
// thousands of files has ended.
class YieldingToTheWatch
{
public:
    YieldingToTheWatch()
    {
        pthread_getschedparam(pthread_self(), &m_policy, &m_param);
        const sched_param idle{};
        m_yielding = pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) == 0;
    }
    ~YieldingToTheWatch() { pthread_setschedparam(pthread_self(), m_policy, &m_param); }
    YieldingToTheWatch(const YieldingToTheWatch &) = delete;
    YieldingToTheWatch &operator=(const YieldingToTheWatch &) = delete;

    bool yielding() const { return m_yielding; }

private:
    int m_policy = SCHED_OTHER;
    sched_param m_param{};
    bool m_yielding = false;
};

// In the child: ends the process the moment condition holds, wherever the work of the calling
// thread has got to; that work yields to the watch from now on.
void exitOnceTrue(std::function<bool()> condition)
{
    std::thread([condition = std::move(condition)] {
        while (!condition())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        _exit(0);
    }).detach();
    static YieldingToTheWatch yielding; // for the rest of the child's life
    if (!yielding.yielding())
        _exit(3);
}

} // namespace

class SavesRepairTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void aRestoreStoppedByTheWindowIsUndoneAtOnce();
    void restoreCutShortIsSettledAtTheNextStart_data();
    void restoreCutShortIsSettledAtTheNextStart();
    void journalsAreProvenBeforeTheRepairActs_data();
    void journalsAreProvenBeforeTheRepairActs();
    void journalItemsAreToldAsTheDiskHoldsThem_data();
    void journalItemsAreToldAsTheDiskHoldsThem();
    void leftoversWithoutJournalAreSettled_data();
    void leftoversWithoutJournalAreSettled();
    void leftoversThatCannotBeRemovedAreToldOnce();
    void backupsCutShortAreSettledAtTheNextStart();
    void aCopyCutShortIsRemovedWithoutARepair_data();
    void aCopyCutShortIsRemovedWithoutARepair();
    void theLooksReadTheBackupsFolderOnceByName();
    void aRestoreInItsSafetyCopySaysItRestores();
    void whatAKilledRestoreLeftBesideTheLockGoesAtTheNextStart();
    void theRepairWaitsForTheEventLoopAndTheGame();
    void aClosingWindowStopsTheRepairAtASafePoint();
    void closingStopsASetAsideRemovalAtTheNextFile_data();
    void closingStopsASetAsideRemovalAtTheNextFile();
    void namesThatAreNoValidTextRoundTrip();
    void theLookDecidesWhatIsDue_data();
    void theLookDecidesWhatIsDue();
};

// The window closes while a restore copies: the restore is undone there and then, so that a game
// played before the launcher opens again keeps what it saved.
void SavesRepairTest::aRestoreStoppedByTheWindowIsUndoneAtOnce()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    for (int i = 0; i < 1500; ++i)
        QVERIFY(writeFile(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                              QStringLiteral("/many/%1.bin").arg(i),
                          QByteArray::number(i)));
    const auto before = treeHash(home());
    const QString staged = live(QStringLiteral("1000")) + QStringLiteral(".restore-") + fixedStamp;
    std::optional<YieldingToTheWatch> yielding(std::in_place);
    QVERIFY(yielding->yielding());
    CancelFlag cancel(false);
    std::thread window([&cancel, staged] {
        while (!QFileInfo::exists(staged))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        cancel = true;
    });
    RestoreReport report;
    const bool restored =
        restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, moveFolderThrough, &cancel);
    yielding.reset();
    window.join();
    QVERIFY(!restored);
    QCOMPARE(report.error.kind, SavesFailure::Kind::Cancelled);
    QCOMPARE(report.notRestored,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
    QCOMPARE(treeHash(home()), before);
    QVERIFY(journalText(m_userData).isEmpty());

    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("PLAYED")),
              QStringLiteral("Played"), false, "played on");
    const auto played = treeHash(home());
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!repairSaves(m_userData, {titleId}).anything());
    QCOMPARE(treeHash(home()), played);
}

namespace {

// Where a restore, or the repair after it, is cut short.
enum class Cut {
    Copy,         // while the first copy is made
    Move,         // after the given number of the restore's moves
    Dropping,     // while the first item's set-aside folder is removed
    Refused,      // found the game running at the swap, while its copy is removed
    Unplaced,     // neither put in place nor moved back, while its copy is removed
    RepairAfter,  // the repair, after the given number of its moves
    RepairBefore, // the repair, before the given move
    RepairAsJournalGoes
};

} // namespace

void SavesRepairTest::restoreCutShortIsSettledAtTheNextStart_data()
{
    // Two users, so two items of two moves each: set aside, put in place. What each user's saves
    // are after the next start: "restored" (the backup's), "previous" (as before the restore) or
    // "played" (as the game left them after the end of the process).
    // Where the process ends (the game may save between the restore and the repair).
    QTest::addColumn<Cut>("cut");
    // Cut::Move: the restore's moves made (three an item: set aside, put in place, the set-aside
    // folder out of the saves); a cut repair: the repair's.
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("played");           // the game saved for user 1000 before the next start
    QTest::addColumn<QStringList>("outcome");   // users 1000 and 2000
    QTest::addColumn<QStringList>("completed"); // the users told as restored
    QTest::addColumn<bool>("keptAside");        // 1000's set-aside saves became a listed backup

    const QStringList previous{"previous", "previous"};
    const QStringList first{"restored", "previous"};
    const QStringList both{"restored", "restored"};
    const QStringList played{"played", "previous"};
    QTest::newRow("during the first copy") << Cut::Copy << 0 << false << previous << QStringList() << false;
    QTest::newRow("after the first copy, before any move")
        << Cut::Move << 0 << false << previous << QStringList() << false;
    QTest::newRow("between the first item's moves")
        << Cut::Move << 1 << false << first << QStringList{"1000"} << false;
    QTest::newRow("after the first item's moves")
        << Cut::Move << 2 << false << first << QStringList{"1000"} << false;
    // The first item's set-aside folder has left the saves for the backups, where it is removed.
    QTest::newRow("once the first item's set-aside folder left the saves")
        << Cut::Move << 3 << false << first << QStringList{"1000"} << false;
    QTest::newRow("between the second item's moves")
        << Cut::Move << 4 << false << both << QStringList{"1000", "2000"} << false;
    QTest::newRow("after the second item's moves")
        << Cut::Move << 5 << false << both << QStringList{"1000", "2000"} << false;
    // The removal of the first item's set-aside folder stops part-way, out of the saves already.
    QTest::newRow("while the first item's set-aside folder is removed")
        << Cut::Dropping << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("found running at the swap, cut while its copy is removed")
        << Cut::Refused << 0 << false << previous << QStringList() << false;
    QTest::newRow("neither put in place nor moved back, cut while its copy is removed")
        << Cut::Unplaced << 0 << false << previous << QStringList() << false;
    QTest::newRow("the repair cut before its move")
        << Cut::RepairAfter << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("the repair cut after its move")
        << Cut::RepairAfter << 1 << false << first << QStringList{"1000"} << false;
    // The repair has done all its work and removed its journal; the process ends before any
    // window could tell what it did.
    QTest::newRow("the repair cut as its journal goes")
        << Cut::RepairAsJournalGoes << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("played, then the repair cut as its journal goes")
        << Cut::RepairAsJournalGoes << 0 << true << played << QStringList() << true;
    // Cut between the first item's moves; the game then made the folder anew, and the repair was
    // cut in its turn: before its first move, after moving the copy out, before or after moving
    // the saves from before into a backup of their own.
    QTest::newRow("played, then the repair cut before its first move")
        << Cut::RepairAfter << 0 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut once the copy left the saves")
        << Cut::RepairAfter << 1 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut with the backup named, still empty")
        << Cut::RepairBefore << 2 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut once the saves from before were in the backup")
        << Cut::RepairAfter << 2 << true << played << QStringList() << true;
    // The game played from its own shortcut before the launcher opened again.
    QTest::newRow("during the first copy, then played")
        << Cut::Copy << 0 << true << played << QStringList() << false;
    QTest::newRow("before any move, then played")
        << Cut::Move << 0 << true << played << QStringList() << false;
    QTest::newRow("between the first item's moves, then played")
        << Cut::Move << 1 << true << played << QStringList() << true;
    QTest::newRow("after the first item's moves, then played")
        << Cut::Move << 2 << true << played << QStringList{"1000"} << false;
}

// The process ends for good in the middle of a restore, or of the repair at the next start; the
// game may save in between. Only an item cut between its two moves is finished; every other
// keeps its live saves, nothing the player wrote is lost, and the notice says which is which, once.
void SavesRepairTest::restoreCutShortIsSettledAtTheNextStart()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    QFETCH(Cut, cut);
    QFETCH(int, moves);
    QFETCH(bool, played);
    QFETCH(QStringList, outcome);
    QFETCH(QStringList, completed);
    QFETCH(bool, keptAside);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    writeSlot(slotPath(backup, QStringLiteral("2000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, "second user's");
    if (cut == Cut::Copy || cut == Cut::Refused || cut == Cut::Unplaced) {
        // Enough files that the end comes while they are copied or removed.
        for (int i = 0; i < 1500; ++i)
            QVERIFY(writeFile(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                                  QStringLiteral("/many/%1.bin").arg(i),
                              QByteArray::number(i)));
    }
    const QStringList users{QStringLiteral("1000"), QStringLiteral("2000")};
    QMap<QString, QMap<QString, QByteArray>> expected[3];
    for (const QString &user : users) {
        expected[0][user] = treeHash(live(user));
        expected[1][user] = treeHash(backup + u'/' + user + QStringLiteral("/savedata/") + titleId);
    }
    const auto otherTitleBefore = treeHash(home() + QStringLiteral("/1000/savedata/") + otherTitleId);
    const QString userData = m_userData;
    const QString staged = live(QStringLiteral("1000")) + QStringLiteral(".restore-") + fixedStamp;

    // A move that ends the process right after the move numbered stop (counting from 1; 0: at
    // the first move), or, with before, at the call of that move, before it moves.
    const auto movesUntil = [](int stop, bool before = false) {
        return [stop, before, made = std::make_shared<int>(0)](const QString &from, const QString &to) {
            if (*made == stop || (before && *made + 1 == stop))
                _exit(0);
            const Platform::Status status = moveFolderThrough(from, to);
            if (++*made == stop)
                _exit(0);
            return status;
        };
    };
    const bool repairCut =
        cut == Cut::RepairAfter || cut == Cut::RepairBefore || cut == Cut::RepairAsJournalGoes;
    const auto play = [&] {
        writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("PLAYED")),
                  QStringLiteral("Played"), false, "played on");
        expected[2][QStringLiteral("1000")] = treeHash(live(QStringLiteral("1000")));
    };
    const pid_t restore = runInChild([&] {
        auto checks = std::make_shared<std::atomic_int>(0);
        if (cut == Cut::Copy)
            exitOnceTrue([staged] { return QFileInfo::exists(staged); });
        if (cut == Cut::Refused) // once the copy is given up, while it is removed
            exitOnceTrue([checks, userData] {
                return *checks > 1 && journalText(userData).contains("item\tpending\t1000\t");
            });
        const bool byMoves = cut == Cut::Move || repairCut;
        // Moves the set-aside folder out of the saves, removes one file of it and ends there.
        const FolderMove dropping = [](const QString &from, const QString &to) {
            const Platform::Status status = moveFolderThrough(from, to);
            if (QFileInfo(to).fileName().startsWith(QLatin1String(partialPrefix) + titleId)) {
                QFile::remove(to + QStringLiteral("/SAVE0/data.bin"));
                _exit(0);
            }
            return status;
        };
        const GameRunningCheck running = [checks, cut] { return cut == Cut::Refused && ++*checks > 1; };
        // The copy cannot be put in place, nor the live saves moved back.
        const ScriptedMove unplaced{{2, 3}};
        if (cut == Cut::Unplaced)
            exitOnceTrue([calls = unplaced.calls, userData] {
                return *calls >= 3 && journalText(userData).contains("item\tpending\t1000\t");
            });
        restoreBackup(userData, {titleId}, backup, nullptr, fixedNow,
                      byMoves                ? FolderMove(movesUntil(repairCut ? 1 : moves))
                      : cut == Cut::Unplaced ? FolderMove(unplaced)
                      : cut == Cut::Dropping ? dropping
                                             : FolderMove(moveFolderThrough),
                      nullptr, running);
    });
    QCOMPARE(waitForChild(restore), 0);
    if (repairCut) {
        if (played)
            play();
        const bool before = cut == Cut::RepairBefore;
        const pid_t repair = runInChild([&] {
            if (cut == Cut::RepairAsJournalGoes) {
                exitOnceTrue([userData] { return journalText(userData).isEmpty(); });
                repairSaves(userData, {titleId}, fixedNow);
                for (;;) // ended by the watch of the journal
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            repairSaves(userData, {titleId}, fixedNow, movesUntil(moves, before));
        });
        QCOMPARE(waitForChild(repair), 0);
    } else if (played) {
        play();
    }

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    // it may remove thousands of files
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    const QStringList kinds{"previous", "restored", "played"};
    for (qsizetype i = 0; i < users.size(); ++i)
        QVERIFY2(treeHash(live(users[i])) == expected[kinds.indexOf(outcome[i])][users[i]],
                 qPrintable(users[i]));
    QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata/") + otherTitleId), otherTitleBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    QVERIFY(namesStartingWith(backupsRoot(), QStringLiteral(".launcher-restore")).size() <= 1); // the lock
    // Nothing half-removed is left, nor listed.
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
    QCOMPARE(manager->backups().size(), 2 + (keptAside ? 1 : 0)); // the backup and the safety copy
    QVERIFY(journalText(m_userData).isEmpty());
    const QString keptBackup = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    QCOMPARE(QFileInfo::exists(keptBackup), keptAside);
    if (keptAside)
        QCOMPARE(treeHash(keptBackup + QStringLiteral("/1000/savedata/") + titleId),
                 expected[0][QStringLiteral("1000")]);

    // What is told is what the disk holds: each user once, as restored, as it was, or as the game
    // made it anew after its saves were set aside (kept as a backup then).
    QStringList completedNames;
    QStringList undoneNames;
    QStringList anewNames;
    for (const QString &user : users) {
        const QString name = QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId);
        if (completed.contains(user))
            completedNames.append(name);
        else if (played && keptAside && user == QLatin1String("1000"))
            anewNames.append(name);
        else
            undoneNames.append(name);
    }
    // Cut that late, a refused restore had already removed its journal: there is nothing to tell.
    const bool late = cut == Cut::Refused || cut == Cut::Unplaced;
    if (late)
        qInfo("cut %s the journal had gone", finished.isEmpty() ? "after" : "before");
    if (!(late && finished.isEmpty())) {
        QCOMPARE(finished.count(), 1);
        const QString message = finished[0][1].toString();
        QCOMPARE(message.contains(QStringLiteral("was completed: ") +
                                  completedNames.join(QStringLiteral(", ")) + u'.'),
                 !completedNames.isEmpty());
        QCOMPARE(message.contains(QStringLiteral("as they were: ") + undoneNames.join(QStringLiteral(", ")) +
                                  u'.'),
                 !undoneNames.isEmpty());
        // Where the saves from before are, for the user whose folder the game made anew.
        QCOMPARE(message.contains(QStringLiteral("but the game had made ") +
                                  anewNames.join(QStringLiteral(", ")) +
                                  QStringLiteral(" anew: it holds only the game's new saves, the previous "
                                                 "ones are in the backup ") +
                                  QDir::toNativeSeparators(keptBackup) + u'.'),
                 !anewNames.isEmpty());
        QCOMPARE(
            message.contains(QStringLiteral("were kept as backups: ") + QDir::toNativeSeparators(keptBackup)),
            keptAside && anewNames.isEmpty());
        QVERIFY2(!message.contains(QStringLiteral("could not")), qPrintable(message));
    }

    // Told once a window has shown it: the next start finds nothing to settle.
    QVERIFY(showTheNotices(*manager));
    auto again = makeManager();
    QVERIFY(!again->repairing());
    QSignalSpy finishedAgain(again.get(), &SaveManager::operationFinished);
    again->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*again), TestSupport::kWaitBoundMs);
    QCOMPARE(finishedAgain.count(), 0);
#endif
}

namespace {

// What the restore's journal names.
enum class Journal {
    Own,
    OwnByWholePaths,
    OtherUserByWholePath,
    OtherUserByRelativePath,
    Outside,
    BackupOutside,
    OtherTitle,
    UnknownStep,
    NewerVersion,
    Garbled,
    FolderInItsPlace
};

} // namespace

void SavesRepairTest::journalsAreProvenBeforeTheRepairActs_data()
{
    QTest::addColumn<Journal>("journal");
    QTest::addColumn<bool>("gameFolderMoved");
    QTest::addColumn<bool>("usable");
    QTest::newRow("its own folders") << Journal::Own << false << true;
    QTest::newRow("its own folders, by whole paths as a first version wrote")
        << Journal::OwnByWholePaths << false << true;
    QTest::newRow("its own folders after the game folder moved") << Journal::Own << true << true;
    QTest::newRow("whole paths after the game folder moved") << Journal::OwnByWholePaths << true << false;
    QTest::newRow("another user's saves as its copy") << Journal::OtherUserByWholePath << false << false;
    QTest::newRow("another user's saves by a relative path")
        << Journal::OtherUserByRelativePath << false << false;
    QTest::newRow("a folder outside the saves") << Journal::Outside << false << false;
    QTest::newRow("a backup outside the backups") << Journal::BackupOutside << false << false;
    QTest::newRow("another game's saves") << Journal::OtherTitle << false << false;
    QTest::newRow("a step it does not know") << Journal::UnknownStep << false << false;
    QTest::newRow("a newer version") << Journal::NewerVersion << false << false;
    QTest::newRow("garbled") << Journal::Garbled << false << false;
    QTest::newRow("a folder in its place") << Journal::FolderInItsPlace << false << false;
}

// A restore cut between user 1000's two moves, described by a journal of each kind: only one that
// names nothing but the restore's own folders is acted on. Any other is set aside and told once,
// and nothing is moved or deleted on its word; the next start then sees leftovers without one.
void SavesRepairTest::journalsAreProvenBeforeTheRepairActs()
{
    QFETCH(Journal, journal);
    QFETCH(bool, gameFolderMoved);
    QFETCH(bool, usable);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString safety = fixedStamp + QStringLiteral("_before_restore");
    QVERIFY(copyFolder(home(), backupsRoot() + u'/' + safety));
    const QString stagedName = titleId + QStringLiteral(".restore-") + fixedStamp;
    const QString asideName = titleId + QStringLiteral(".replaced-") + fixedStamp;
    const QString live1000 = live(QStringLiteral("1000"));
    const auto previous = treeHash(live1000);
    const auto restored = treeHash(backup + QStringLiteral("/1000/savedata/") + titleId);
    QVERIFY(QDir().rename(live1000, live1000 + QStringLiteral(".replaced-") + fixedStamp));
    QVERIFY(copyFolder(backup + QStringLiteral("/1000/savedata/") + titleId,
                       live1000 + QStringLiteral(".restore-") + fixedStamp));
    const QString outside = m_dir->path() + QStringLiteral("/outside");
    writeSlot(outside + QStringLiteral("/SAVE0"), QStringLiteral("Outside"), false, "not the launcher's");

    const auto field = [](const QString &text) { return text.toUtf8().toPercentEncoding(); };
    const auto second = [&](const QString &backupName, const QString &title, const QByteArray &step,
                            const QString &staged) {
        return "launcher-restore\t2\nbackup\t" + field(backupName) + "\nsafety\t" + field(safety) +
               "\nitem\t" + step + "\t1000\t" + field(title) + '\t' + field(staged) + '\t' +
               field(asideName) + '\n';
    };
    const auto first = [&](const QString &staged) {
        return "backup\t" + field(backup) + "\nsafety\t" + field(backupsRoot() + u'/' + safety) +
               "\nitem\t1\t1000\t" + field(titleId) + '\t' + field(staged) + '\t' +
               field(live1000 + QStringLiteral(".replaced-") + fixedStamp) + '\n';
    };
    QByteArray bytes;
    switch (journal) {
    case Journal::Own:
        bytes = second(QStringLiteral("b"), titleId, "1", stagedName);
        break;
    case Journal::OwnByWholePaths:
        bytes = first(live1000 + QStringLiteral(".restore-") + fixedStamp);
        break;
    case Journal::OtherUserByWholePath:
        bytes = first(live(QStringLiteral("2000")));
        break;
    case Journal::OtherUserByRelativePath:
        bytes = second(QStringLiteral("b"), titleId, "1", QStringLiteral("../../2000/savedata/") + titleId);
        break;
    case Journal::Outside:
        bytes = first(outside);
        break;
    case Journal::BackupOutside:
        bytes = second(QStringLiteral("../home"), titleId, "1", stagedName);
        break;
    case Journal::OtherTitle:
        bytes = second(QStringLiteral("b"), otherTitleId, "1", stagedName);
        break;
    case Journal::UnknownStep:
        bytes = second(QStringLiteral("b"), titleId, "7", stagedName);
        break;
    case Journal::NewerVersion:
        bytes = second(QStringLiteral("b"), titleId, "1", stagedName).replace("\t2\n", "\t4\n");
        break;
    case Journal::Garbled:
        bytes = QByteArray("\x00\xff\tbackup\titem\t\x01\x02\n\n\t", 16);
        break;
    case Journal::FolderInItsPlace:
        break;
    }
    const QString journalPath = backupsRoot() + QStringLiteral("/.launcher-restore");
    if (journal == Journal::FolderInItsPlace)
        QVERIFY(QDir().mkpath(journalPath + QStringLiteral("/inside")));
    else
        QVERIFY(writeFile(journalPath, bytes));

    if (gameFolderMoved) {
        const QString moved = m_dir->path() + QStringLiteral("/moved/userdata");
        QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/moved")));
        QVERIFY(QDir().rename(m_userData, moved));
        m_userData = moved;
    }
    const auto homeBefore = treeHash(home());
    const auto outsideBefore = treeHash(outside);
    const auto secondUser = treeHash(live(QStringLiteral("2000")));

    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(finished.count(), 1);
    const QString message = finished[0][1].toString();
    QCOMPARE(treeHash(outside), outsideBefore);
    QCOMPARE(treeHash(live(QStringLiteral("2000"))), secondUser);
    QVERIFY(!QFileInfo::exists(backupsRoot() + QStringLiteral("/.launcher-restore")));
    if (usable) {
        QCOMPARE(message,
                 QStringLiteral("A restore of the saves that was cut short was completed: %1. The previous "
                                "ones are in %2")
                     .arg(item, QDir::toNativeSeparators(backupsRoot() + u'/' + safety)));
        QCOMPARE(treeHash(live(QStringLiteral("1000"))), restored);
        QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
        return;
    }
    QVERIFY2(message.startsWith(QStringLiteral(
                 "The record of a restore of the saves that was cut short cannot be used (it ")),
             qPrintable(message));
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(treeHash(home()), homeBefore);
    const QStringList setAside =
        namesStartingWith(backupsRoot(), QStringLiteral(".launcher-restore.unused-"));
    QCOMPARE(setAside.size(), 1);
    const QString setAsidePath = QDir::toNativeSeparators(backupsRoot() + u'/' + setAside[0]);
    QVERIFY2(message.contains(QStringLiteral("; it was set aside as ") + setAsidePath + u'.'),
             qPrintable(message));
    // User 1000's folder is missing: the notice says where its saves are.
    const QString asidePath =
        QDir::toNativeSeparators(live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp);
    // Only what the next start does: the game may make the folder anew before it.
    QVERIFY2(
        message.endsWith(item + QStringLiteral(" is missing now: its saves are in ") + asidePath +
                         QStringLiteral(". At its next start the launcher puts them back, or keeps "
                                        "them as a backup if the game has made the folder anew by then.")),
        qPrintable(message));
    // In Russian, the reason too: past the names of folders and what the system says, no Latin
    // letter is left.
    manager->setRussian(true);
    const QString russian = manager->repairNotice();
    QVERIFY2(russian.contains(QStringLiteral("Папки ") + item +
                              QStringLiteral(" сейчас нет: её сохранения находятся в ") + asidePath),
             qPrintable(russian));
    QString rest = russian;
    for (const QString &name : {asidePath, setAsidePath, item,
                                QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + otherTitleId)})
        rest.remove(name);
    rest.remove(QRegularExpression(QStringLiteral("прочитать \\(.*\\)"))); // the system's words
    QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(russian));

    // Without a journal the next start proves nothing either: the set-aside saves go back in place.
    QVERIFY(showTheNotices(*manager));
    auto again = makeManager();
    QSignalSpy finishedAgain(again.get(), &SaveManager::operationFinished);
    again->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*again), TestSupport::kWaitBoundMs);
    QCOMPARE(finishedAgain.count(), 1);
    QCOMPARE(
        finishedAgain[0][1].toString(),
        QStringLiteral("A restore of the saves that was cut short was undone, the saves are as they were: ") +
            item + u'.');
    QCOMPARE(treeHash(live(QStringLiteral("1000"))), previous);
    QCOMPARE(treeHash(outside), outsideBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

namespace {

// What the disk holds of user 1000's item when the repair comes.
enum class Disk {
    Untouched,
    MovedIn,
    MadeAnew,
    Vanished,
    SetAside,
    SetAsideOtherSafetyCopy,
    UserLinked,
    OneUserTwiceByCase
};
// Which of the report's lists names the item.
enum class Told { Completed, Undone, Anew, Missing, Failed, Unusable };

} // namespace

void SavesRepairTest::journalItemsAreToldAsTheDiskHoldsThem_data()
{
    // User 1000's item as the journal gives it, what the disk holds, and what the repair tells:
    // the item completed, undone, made anew by the game, missing, failed, or nothing told since
    // the journal proves nothing.
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<int>("step");
    QTest::addColumn<Told>("told");
    QTest::addColumn<bool>("kept"); // the saves from before became a listed backup
    QTest::newRow("copied, nothing beside, live as it was") << Disk::Untouched << 1 << Told::Undone << false;
    QTest::newRow("copied, nothing beside, the copy moved in")
        << Disk::MovedIn << 1 << Told::Completed << false;
    QTest::newRow("copied, set aside, the copy gone, the game made the folder anew")
        << Disk::MadeAnew << 1 << Told::Anew << true;
    QTest::newRow("done, the live folder vanished") << Disk::Vanished << 2 << Told::Missing << false;
    QTest::newRow("done, set aside, the restore's own safety copy")
        << Disk::SetAside << 2 << Told::Completed << false;
    QTest::newRow("done, set aside, another restore's safety copy")
        << Disk::SetAsideOtherSafetyCopy << 2 << Told::Completed << true;
    QTest::newRow("the user folder is a link") << Disk::UserLinked << 1 << Told::Failed << false;
    // One folder on Windows, where the journal cannot name it twice.
    QTest::newRow("one user named twice, by letter case")
        << Disk::OneUserTwiceByCase << 0 << (pathCase == Qt::CaseInsensitive ? Told::Unusable : Told::Undone)
        << false;
}

// Each item of a usable journal is told as what the disk holds once the repair is done: never
// "completed" when nothing was moved, never "as they were" when the folder is gone or holds only
// what the game wrote since; the saves set aside go only when the restore's own safety copy
// holds them, and nothing is moved through a link.
void SavesRepairTest::journalItemsAreToldAsTheDiskHoldsThem()
{
    QFETCH(Disk, disk);
    QFETCH(int, step);
    QFETCH(Told, told);
    QFETCH(bool, kept);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString safety =
        (disk == Disk::SetAsideOtherSafetyCopy ? QStringLiteral("20250101_120000") : fixedStamp) +
        QStringLiteral("_before_restore");
    QVERIFY(copyFolder(home(), backupsRoot() + u'/' + safety));
    const QString live = this->live(QStringLiteral("1000"));
    const QString source = backup + QStringLiteral("/1000/savedata/") + titleId;
    const QString asideName = titleId + QStringLiteral(".replaced-") + fixedStamp;
    const auto previous = treeHash(live);
    const QString user = QStringLiteral("1000");
    QByteArray items;
    const auto item = [](int step, const QString &user, const QString &staged, const QString &aside) {
        return "item\t" + QByteArray::number(step) + "\t" + user.toUtf8() + "\t" + titleId.toUtf8() + "\t" +
               staged.toUtf8() + "\t" + aside.toUtf8() + "\n";
    };
    switch (disk) {
    case Disk::Untouched:
    case Disk::OneUserTwiceByCase:
        break;
    case Disk::MovedIn:
        QVERIFY(QDir(live).removeRecursively());
        QVERIFY(copyFolder(source, live));
        break;
    case Disk::MadeAnew:
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        writeSlot(live + QStringLiteral("/NEW"), QStringLiteral("New"), false, "played since");
        break;
    case Disk::Vanished:
        QVERIFY(QDir(live).removeRecursively());
        break;
    case Disk::SetAside:
    case Disk::SetAsideOtherSafetyCopy:
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        QVERIFY(copyFolder(source, live));
        break;
    case Disk::UserLinked: {
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        QVERIFY(copyFolder(source, live + QStringLiteral(".restore-") + fixedStamp));
        const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().rename(home() + QStringLiteral("/1000"), elsewhere));
        QVERIFY(QFile::link(elsewhere, home() + QStringLiteral("/1000")));
        break;
    }
    }
    const auto liveBefore = treeHash(live);
    const auto elsewhereBefore = treeHash(m_dir->path() + QStringLiteral("/elsewhere"));
    if (disk == Disk::OneUserTwiceByCase)
        items = item(0, QStringLiteral("Ann"), {}, {}) + item(0, QStringLiteral("ann"), {}, {});
    else
        items = item(step, user, titleId + QStringLiteral(".restore-") + fixedStamp, asideName);
    QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"),
                      "launcher-restore\t2\nbackup\tb\nsafety\t" + safety.toUtf8() + "\n" + items));

    const SavesRepairReport report = repairSaves(m_userData, {titleId});
    const QString name = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    if (told == Told::Unusable) {
        QVERIFY(!report.journalProblem.isEmpty());
        return;
    }
    QVERIFY2(report.journalProblem.isEmpty(), qPrintable(report.journalProblem.detail));
    if (disk == Disk::OneUserTwiceByCase) {
        QCOMPARE(report.undone.size(), 2);
        return;
    }
    QCOMPARE(report.completed, told == Told::Completed ? QStringList{name} : QStringList());
    QCOMPARE(report.undone, told == Told::Undone ? QStringList{name} : QStringList());
    QCOMPARE(report.gameWroteAnew, told == Told::Anew ? QStringList{name} : QStringList());
    QCOMPARE(report.missing, told == Told::Missing ? QStringList{name} : QStringList());
    QCOMPARE(report.failed, told == Told::Failed ? QStringList{name} : QStringList());
    const QString keptBackup = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    QCOMPARE(report.keptAsBackups, kept ? QStringList{keptBackup} : QStringList());
    if (kept)
        QCOMPARE(treeHash(keptBackup + QStringLiteral("/1000/savedata/") + titleId), previous);
    if (told == Told::Failed) {
        QCOMPARE(report.error.kind, SavesFailure::Kind::LinkOnTheWay);
        QCOMPARE(treeHash(m_dir->path() + QStringLiteral("/elsewhere")), elsewhereBefore);
        return;
    }
    QCOMPARE(treeHash(live), told == Told::Completed ? treeHash(source) : liveBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

namespace {

// What a restore left beside user 1000's live folder with no journal of its steps.
struct Leftovers
{
    bool setAside = false;        // the live saves moved aside
    bool copyBeside = false;      // the backup's staged copy beside them
    bool restoredInPlace = false; // the copy in the live folder's place
    bool newSaves = false;        // the game made the live folder anew
    enum class Names { OneStamp, TwoStamps, TwoNumbered, OtherNames } names = Names::OneStamp;
    bool otherVolume = false; // the backups on another volume: a rename across fails
};
// What the live folder holds after the next start.
enum class Holds { Previous, Restored, New };

} // namespace

void SavesRepairTest::leftoversWithoutJournalAreSettled_data()
{
    QTest::addColumn<Leftovers>("state");
    QTest::addColumn<Holds>("outcome");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<QStringList>("kept"); // the stamps of the set-aside folders kept as backups
    using Names = Leftovers::Names;
    QTest::newRow("cut between the two moves: nothing proves the copy whole")
        << Leftovers{.setAside = true, .copyBeside = true} << Holds::Previous << true << QStringList();
    QTest::newRow("set aside, no copy beside")
        << Leftovers{.setAside = true} << Holds::Previous << true << QStringList();
    QTest::newRow("a copy beside the live saves")
        << Leftovers{.copyBeside = true} << Holds::Previous << true << QStringList();
    QTest::newRow("the set-aside folder beside the restored one")
        << Leftovers{.setAside = true, .restoredInPlace = true} << Holds::Restored << false
        << QStringList{fixedStamp};
    // The game made the live folder anew: it holds the new saves alone, and the message says so.
    QTest::newRow("new saves beside both")
        << Leftovers{.setAside = true, .copyBeside = true, .newSaves = true} << Holds::New << false
        << QStringList{fixedStamp};
    QTest::newRow("two set-aside folders: the newer goes back")
        << Leftovers{.names = Names::TwoStamps} << Holds::Previous << true << QStringList{fixedStamp};
    QTest::newRow("two set-aside folders of one second: _10 is newer than _9")
        << Leftovers{.names = Names::TwoNumbered} << Holds::Previous << true << QStringList{fixedStamp};
    // A rename between the saves and the backups fails: kept leftovers are copied across, and
    // what is removed goes hidden beside the saves first.
    QTest::newRow("new saves beside both, the backups on another volume")
        << Leftovers{.setAside = true, .copyBeside = true, .newSaves = true, .otherVolume = true}
        << Holds::New << false << QStringList{fixedStamp};
    QTest::newRow("the set-aside folder beside the restored one, the backups on another volume")
        << Leftovers{.setAside = true, .restoredInPlace = true, .otherVolume = true} << Holds::Restored
        << false << QStringList{fixedStamp};
    QTest::newRow("folders named otherwise stay")
        << Leftovers{.names = Names::OtherNames} << Holds::Previous << false << QStringList();
}

// Without a journal nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, every other one is kept as a listed backup; a staged copy, which
// nothing proves whole, is never moved in.
void SavesRepairTest::leftoversWithoutJournalAreSettled()
{
    QFETCH(Leftovers, state);
    QFETCH(Holds, outcome);
    QFETCH(bool, undone);
    QFETCH(QStringList, kept);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = this->live(QStringLiteral("1000"));
    const QString source = backup + QStringLiteral("/1000/savedata/") + titleId;
    const QString aside = live + QStringLiteral(".replaced-") + fixedStamp;
    const QString staged = live + QStringLiteral(".restore-") + fixedStamp;
    const auto previous = treeHash(live);
    const auto restored = treeHash(source);
    QMap<QString, QByteArray> older;
    using Names = Leftovers::Names;
    if (state.names == Names::TwoStamps) {
        writeSlot(aside + QStringLiteral("/OLD"), QStringLiteral("Old"), false, "older");
        older = treeHash(aside);
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-20260315_101010")));
    } else if (state.names == Names::TwoNumbered) {
        writeSlot(live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_9/OLD"),
                  QStringLiteral("Old"), false, "older");
        older = treeHash(live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_9"));
        QVERIFY(
            QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_10")));
    } else if (state.names == Names::OtherNames) {
        // Names a pattern that is not anchored whole, or takes the dot for any letter, would take.
        for (const QString &name :
             {QStringLiteral(".replaced-old"), QStringLiteral(".restore-") + fixedStamp + u'x',
              QStringLiteral(".replaced-") + fixedStamp + QStringLiteral(".bak"),
              QStringLiteral(".replaced-") + fixedStamp + u'\n', QStringLiteral("xreplaced-") + fixedStamp})
            writeSlot(live + name + QStringLiteral("/S"), QStringLiteral("Mine"), false, "the player's own");
        writeSlot(home() + QStringLiteral("/1000/savedata/") + otherTitleId + QStringLiteral(".replaced-") +
                      fixedStamp + QStringLiteral("/S"),
                  QStringLiteral("Other"), false, "another title's");
    } else {
        if (state.setAside)
            QVERIFY(QDir().rename(live, aside));
        if (state.copyBeside)
            QVERIFY(copyFolder(source, staged));
        if (state.restoredInPlace)
            QVERIFY(copyFolder(source, live));
        if (state.newSaves)
            writeSlot(live + QStringLiteral("/NEW"), QStringLiteral("New"), false, "played since");
    }
    const auto newSaves = treeHash(live);
    const auto savedataBefore = treeHash(home() + QStringLiteral("/1000/savedata"));

    auto manager = makeManager();
    if (state.otherVolume)
        manager->setFolderMove(CrossVolumeMove{home()});
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    if (state.names == Names::OtherNames) {
        QCOMPARE(finished.count(), 0);
        QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata")), savedataBefore);
        return;
    }
    QCOMPARE(finished.count(), 1);
    const QString message = finished[0][1].toString();
    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    QCOMPARE(treeHash(live), outcome == Holds::Restored ? restored
                             : outcome == Holds::New    ? newSaves
                                                        : previous);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    QVERIFY2(!message.contains(QStringLiteral("completed")), qPrintable(message));
    QCOMPARE(message.contains(QStringLiteral("undone, the saves are as they were: ") + item + u'.'), undone);
    QStringList keptPaths;
    for (const QString &stamp : kept) {
        const QString path = backupsRoot() + u'/' + stamp + QStringLiteral("_replaced");
        keptPaths.append(QDir::toNativeSeparators(path));
        QCOMPARE(treeHash(path + QStringLiteral("/1000/savedata/") + titleId),
                 state.names == Names::TwoStamps || state.names == Names::TwoNumbered ? older : previous);
    }
    // Where the saves from before are: named with the folder the game made anew, else together.
    const bool anew = outcome == Holds::New;
    QCOMPARE(message.contains(QStringLiteral("but the game had made ") + item +
                              QStringLiteral(" anew: it holds only the game's new saves, the previous ones "
                                             "are in the backup ") +
                              keptPaths.value(0) + u'.'),
             anew);
    QCOMPARE(message.contains(QStringLiteral("Saves found beside the current ones were kept as backups: ") +
                              keptPaths.join(QStringLiteral(", ")) + u'.'),
             !kept.isEmpty() && !anew);
    // Listed, so the player can restore them; nothing is left hidden to be removed.
    QCOMPARE(manager->backups().size(), 1 + kept.size());
    QVERIFY(!anyNameContains(home(), QLatin1String(partialPrefix)));
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
}

// A leftover whose removal leaves it where it was (here below a user whose name is no valid text,
// which only the system's own names reach) is put out of the way once, hidden among the backups
// and removed from there: never reported at every start, never listed as a backup.
void SavesRepairTest::leftoversThatCannotBeRemovedAreToldOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("names that are no valid text exist on Linux only");
#else
    const std::string user("u\xff");
    const std::filesystem::path nativeHome = toNativePath(home());
    const std::filesystem::path nativeBackup = toNativePath(backupsRoot()) / "b";
    for (const auto &[root, content] :
         {std::pair{nativeHome, "before"}, std::pair{nativeBackup, "backup's"}}) {
        std::filesystem::create_directories(root / user / "savedata" / titleId.toStdString() / "S");
        std::ofstream(root / user / "savedata" / titleId.toStdString() / "S" / "data.bin", std::ios::binary)
            << content;
    }
    const QString userData = m_userData;
    const QString backup = backupsRoot() + QStringLiteral("/b");
    QVERIFY(restoreEndingBetweenTheMoves(userData, backup));

    const QString item =
        QDir::toNativeSeparators(fromNativePath(user) + QStringLiteral("/savedata/") + titleId);
    const SavesRepairReport first = repairSaves(m_userData, {titleId});
    QCOMPARE(first.completed, QStringList{item});
    QVERIFY(first.failed.isEmpty());
    const auto saves = nativeTreeHash(fromNativePath(nativeHome / user));
    QCOMPARE(saves.value("savedata/" + titleId.toStdString() + "/S/data.bin"),
             QCryptographicHash::hash("backup's", QCryptographicHash::Sha256));
    QCOMPARE(saves.size(), 4); // savedata, the Title ID folder, the slot and its file: no leftover
    QVERIFY(first.keptAsBackups.isEmpty());
    QCOMPARE(listBackups(m_userData, {titleId}).size(), 2); // the backup and the safety copy
    // Untold, it is told again; once a window has told it, never.
    QCOMPARE(repairSaves(m_userData, {titleId}).completed, QStringList{item});
    forgetRepairRecord(m_userData, repairRecordBytes(first));
    const SavesRepairReport second = repairSaves(m_userData, {titleId});
    QVERIFY(!second.anything());
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
    QVERIFY(!needsRepair(m_userData, {titleId}));
    // Qt's own removal would not find these names again.
    std::filesystem::remove_all(toNativePath(m_dir->path()));
#endif
}

// A copy cut short only waits to be removed: once the backups' listing has met it, a look
// removes it without a repair, so the page never says that work cut short is being settled,
// tells nothing, and holds backups and Play for that look alone.
void SavesRepairTest::aCopyCutShortIsRemovedWithoutARepair_data()
{
    QTest::addColumn<QString>("leftover"); // below the user data folder
    QTest::addColumn<bool>("link");        // a link that leads nowhere, not a folder
    const QString inBackups = QStringLiteral("savedata_backups/") + QLatin1String(partialPrefix) + fixedStamp;
    const QString besideSaves = QStringLiteral("home/1000/savedata/") + QLatin1String(partialPrefix) +
                                titleId + QStringLiteral(".replaced-") + fixedStamp;
    QTest::newRow("a copy among the backups") << inBackups + QStringLiteral("_launcher") << false;
    QTest::newRow("a link among the backups") << inBackups + QStringLiteral("_replaced") << true;
    QTest::newRow("a link beside the saves") << besideSaves << true;
}

void SavesRepairTest::aCopyCutShortIsRemovedWithoutARepair()
{
    QFETCH(QString, leftover);
    QFETCH(bool, link);
    buildSaves();
    const auto saves = treeHash(home());
    const QString staging = m_userData + u'/' + leftover;
    const QString outside = m_dir->path() + QStringLiteral("/gone");
    if (link) {
        QVERIFY(QDir().mkpath(QFileInfo(staging).absolutePath()));
        QVERIFY(QFile::link(outside, staging));
    } else {
        QVERIFY(copyFolder(home(), staging));
    }

    SaveManager manager;
    QSignalSpy repairing(&manager, &SaveManager::repairingChanged);
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    manager.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(staging) && !isReparsePoint(staging),
                             TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isChangingFiles() && settled(manager), TestSupport::kWaitBoundMs);
    QVERIFY(!QFileInfo::exists(outside));
    QCOMPARE(repairing.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(manager.repairNotice().isEmpty());
    QCOMPARE(treeHash(home()), saves);
}

// A backup stopped while copying is removed; one stopped after its copy was whole, with only its
// mark left to take off, is finished and listed; one made for a kept leftover that was never
// moved in holds nothing, and is removed. None of them is ever listed, so the saves are shown
// first: the start's look reads no backup, and the backups' listing tells what to settle.
void SavesRepairTest::backupsCutShortAreSettledAtTheNextStart()
{
    buildSaves();
    const QString staging = backupsRoot() + QLatin1Char('/') + QLatin1String(partialPrefix) + fixedStamp +
                            QStringLiteral("_launcher");
    QVERIFY(copyFolder(home(), staging));
    const QString named = backupsRoot() + QStringLiteral("/20260101_120000");
    QVERIFY(copyFolder(home(), named));
    QVERIFY(writeFile(named + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    const QString empty = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    QVERIFY(QDir().mkpath(empty + QStringLiteral("/1000/savedata")));
    QVERIFY(writeFile(empty + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));
    const auto wholeCopy = treeHash(home());

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    int savesWhenRepairing = -1;
    connect(manager.get(), &SaveManager::repairingChanged, manager.get(), [&] {
        if (manager->repairing() && savesWhenRepairing < 0)
            savesWhenRepairing = int(manager->saves().size());
    });
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(savesWhenRepairing >= 0, TestSupport::kWaitBoundMs);
    QCOMPARE(savesWhenRepairing, 3);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && !manager->isChangingFiles(), TestSupport::kWaitBoundMs);
    QCOMPARE(finished.count(), 0); // nothing of the saves themselves changed
    QVERIFY(!QFileInfo::exists(staging));
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));
    QCOMPARE(treeHash(named), wholeCopy);
    QCOMPARE(manager->backups().size(), 1);
    QCOMPARE(manager->backups()[0].toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("20260101_120000"));
}

// A launcher that starts while another writes a backup leaves that backup's copy be.
// Beside thousands of backups, the start's look and each look of a repair that waits for the
// lock read the backups folder once, by name: no backup's status is read before the saves show.
// Counted where it reaches the system (strace on a child that makes the looks), so that a status
// read added anywhere, by Qt, the standard library or a call of our own, shows.
void SavesRepairTest::theLooksReadTheBackupsFolderOnceByName()
{
#ifndef Q_OS_LINUX
    QSKIP("the system's calls are counted by strace, the other launcher is a forked process");
#else
    buildSaves();
    constexpr int backups = 2000;
    for (int i = 0; i < backups; ++i)
        QVERIFY(QDir().mkpath(backupsRoot() + u'/' + traceableBackupName(i)));

    TracedLooks traced = traceLooks(m_userData, 0);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QCOMPARE(traced.listings, 1);
    QVERIFY2(traced.backupCalls.isEmpty(), qPrintable(traced.whatNamedABackup()));

    // A journal makes the repair due, and another launcher holds the lock: each look again.
    QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"), "launcher-restore\t3\n"));
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    const pid_t other = holdTheLockInChild(m_userData, ready, go, [](SavesLock &) { return true; });
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);
    traced = traceLooks(m_userData, 5);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QVERIFY(traced.looks >= 5);
    QCOMPARE(traced.listings, traced.looks);
    QVERIFY2(traced.backupCalls.isEmpty(), qPrintable(traced.whatNamedABackup()));
#endif
}

// A restore ended by a kill leaves its mark beside the lock, and a write of its journal or mark
// cut short leaves half-written files. The mark never makes another launcher's backup read as a
// restore, and the next start removes all of them without a word.
void SavesRepairTest::whatAKilledRestoreLeftBesideTheLockGoesAtTheNextStart()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launchers are forked processes");
#else
    buildSaves();
    const QString userData = m_userData;
    const QString mark = backupsRoot() + QStringLiteral("/.launcher-restore.lock.restoring");
    const pid_t restorer = runInChild([&] {
        SavesLock lock(userData);
        if (!lock.lockToRestore(nullptr))
            _exit(2);
        _exit(0);
    });
    QCOMPARE(waitForChild(restorer), 0);
    QFile markFile(mark);
    QVERIFY(markFile.open(QIODevice::ReadOnly));
    const QByteArray stale = markFile.readAll();
    markFile.close();

    // Another launcher backs up beside that mark: one that leaves it, or in the moment before it
    // removes it.
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    const pid_t other =
        holdTheLockInChild(userData, ready, go, [&](SavesLock &) { return writeFile(mark, stale); });
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);
    QString path;
    SavesFailure error;
    QVERIFY(!backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow));
    QCOMPARE(error.text(false), QStringLiteral("another launcher is backing up these saves"));
    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);

    const QStringList halfWritten{QStringLiteral(".launcher-restore.tmp.0123456789ab"),
                                  QStringLiteral(".launcher-restore.bak.0123456789ab"),
                                  QStringLiteral(".launcher-restore.lock.restoring.tmp.0123456789ab")};
    for (const QString &name : halfWritten)
        QVERIFY(writeFile(backupsRoot() + u'/' + name, "half"));
    const auto saves = treeHash(home());
    SaveManager manager;
    QSignalSpy repairing(&manager, &SaveManager::repairingChanged);
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isChangingFiles(), TestSupport::kWaitBoundMs);
    QVERIFY(!QFileInfo::exists(mark));
    for (const QString &name : halfWritten)
        QVERIFY2(!QFileInfo::exists(backupsRoot() + u'/' + name), qPrintable(name));
    QCOMPARE(repairing.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(home()), saves);
#endif
}

// Before its journal exists a restore makes its safety copy, which reads as a backup on the disk:
// the lock tells the others that it restores. Its mark goes with the next holder.
void SavesRepairTest::aRestoreInItsSafetyCopySaysItRestores()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    const QString userData = m_userData;
    // It ends as a killed launcher ends: its mark stays behind.
    const pid_t other = holdTheLockInChild(
        userData, ready, go, [](SavesLock &) { return true; }, Work::Restore);
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);

    const QString restoring = QStringLiteral("another launcher is restoring these saves");
    QString path;
    SavesFailure error;
    QVERIFY(!backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow));
    QCOMPARE(error.text(false), restoring);
    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow));
    QCOMPARE(report.error.text(false), restoring);

    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);
    QVERIFY2(backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow),
             qPrintable(error.text(false)));
    SavesLock lock(m_userData);
    QVERIFY(lock.lock(nullptr));
    QCOMPARE(namesStartingWith(backupsRoot(), QStringLiteral(".launcher-restore.lock.")), QStringList());
#endif
}

// The window comes first: choosing the game only looks whether anything is to be settled; the
// repair runs once the event loop does, on a pool thread, and not while the game runs. Until it
// has run, backups and restores wait, and the saves page is told.
void SavesRepairTest::theRepairWaitsForTheEventLoopAndTheGame()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString userData = m_userData;
    QVERIFY(restoreEndingBetweenTheMoves(userData, backup));
    const auto cut = treeHash(m_userData);

    auto gameRuns = std::make_shared<std::atomic_bool>(true);
    SaveManager manager;
    manager.setRussian(false);
    manager.setClock([] { return fixedNow; });
    manager.setGameRunningCheck([gameRuns] { return gameRuns->load(); });
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    QVERIFY(!manager.repairing()); // not looked at yet
    QVERIFY(manager.busy());
    QVERIFY(manager.isChangingFiles()); // Play waits
    QCOMPARE(treeHash(m_userData), cut);

    // The game runs: the repair waits for its end, and the saves are listed meanwhile.
    manager.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager) && manager.repairWait() == RepairWait::Game,
                             TestSupport::kWaitBoundMs);
    QVERIFY(manager.repairing());
    QCOMPARE(manager.saves().size(), 1); // user 1000's folder is set aside
    manager.backupNow();
    manager.restore(backup);
    QVERIFY(!manager.busy());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(m_userData), cut);

    *gameRuns = false;
    manager.retryRepair();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][1].toString(),
             QStringLiteral(
                 "A restore of the saves that was cut short was completed: %1. The previous ones are in %2")
                 .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId),
                      QDir::toNativeSeparators(backupsRoot() + u'/' + fixedStamp +
                                               QStringLiteral("_before_restore"))));
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), TestSupport::kWaitBoundMs);
    QVERIFY(!manager.repairing());
    QCOMPARE(manager.saves().size(), 2);
    manager.retryRepair(); // nothing waits any more
    QVERIFY(!manager.busy());
#endif
}

// Linux allows any bytes but "/" and NUL in a name: such a slot is listed, backed up and
// restored under exactly its bytes.
void SavesRepairTest::namesThatAreNoValidTextRoundTrip()
{
#ifndef Q_OS_LINUX
    QSKIP("names that are no valid text exist on Linux only");
#else
    buildSaves();
    const std::filesystem::path slots = toNativePath(home() + QStringLiteral("/1000/savedata/") + titleId);
    const std::filesystem::path odd = slots / std::string("SAVE\xff\xfe");
    std::filesystem::create_directories(odd / std::string("sub\xc3("));
    std::ofstream(odd / std::string("data\x80.bin"), std::ios::binary) << "odd bytes";
    std::ofstream(odd / std::string("sub\xc3(") / "x.dat", std::ios::binary) << "deeper";
    const auto original = nativeTreeHash(home());

    const QList<SaveEntry> saves = listSaves(m_userData, {titleId});
    const auto listed = std::find_if(saves.cbegin(), saves.cend(),
                                     [&](const SaveEntry &entry) { return toNativePath(entry.path) == odd; });
    QVERIFY(listed != saves.cend());
    QCOMPARE(listed->size, qint64(strlen("odd bytes") + strlen("deeper")));

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    const QString backup = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    QCOMPARE(nativeTreeHash(backup), original);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);

    std::ofstream(odd / std::string("data\x80.bin"), std::ios::binary) << "changed";
    manager->setClock([] { return fixedNow.addSecs(1); });
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY2(finished[1][0].toBool(), qPrintable(finished[1][1].toString()));
    QCOMPARE(nativeTreeHash(home()), original);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    // Qt's own removal would not find these names again.
    std::filesystem::remove_all(toNativePath(m_dir->path()));
#endif
}

// The window closes while the repair removes a large copy cut short: it stops at its next file,
// so that the process ends at once, says nothing, and the next start finishes the work.
void SavesRepairTest::aClosingWindowStopsTheRepairAtASafePoint()
{
    buildSaves();
    const QString partial =
        backupsRoot() + u'/' + QLatin1String(partialPrefix) + fixedStamp + QStringLiteral("_launcher");
    for (int folder = 0; folder < 20; ++folder) {
        for (int file = 0; file < 100; ++file)
            QVERIFY(writeFile(QStringLiteral("%1/%2/f%3").arg(partial).arg(folder).arg(file), "x"));
    }
    // A whole backup whose mark was never taken off makes the repair due; the copy cut short is
    // removed with it.
    const QString marked = backupsRoot() + QStringLiteral("/20260101_120000");
    QVERIFY(copyFolder(home(), marked));
    QVERIFY(writeFile(marked + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    QSemaphore lookedAtTheGame;
    QSemaphore closed;
    SaveManager manager;
    // The repair's first look at the game is the moment the window closes.
    manager.setGameRunningCheck([&] {
        lookedAtTheGame.release();
        closed.acquire();
        return false;
    });
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    manager.refresh(); // the backups' listing finds the mark
    QTRY_VERIFY_WITH_TIMEOUT(lookedAtTheGame.available() == 1, TestSupport::kWaitBoundMs);
    manager.cancelJobs();
    closed.release(100);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    QVERIFY(QFileInfo::exists(partial)); // stopped at its first file
    deliverEveryJobsReport();
    QCOMPARE(finished.count(), 0);

    const SavesRepairReport next = repairSaves(m_userData, {titleId});
    QVERIFY(!next.anything());
    QVERIFY(!QFileInfo::exists(partial));
}

// The window closes as the set-aside saves, thousands of files, start to be removed: not one of
// them goes after that, and the next start removes them, with nothing to tell.
void SavesRepairTest::closingStopsASetAsideRemovalAtTheNextFile_data()
{
    QTest::addColumn<bool>("cutShortFirst");
    // What the next start tells: the restore's own report goes with its window, while what the
    // repair did is on the disk until a window has told it.
    QTest::addColumn<QString>("toldNext");
    QTest::newRow("by the restore") << false << QString();
    QTest::newRow("by the repair of a restore cut between its moves")
        << true
        << QStringLiteral(
               "A restore of the saves that was cut short was completed: %1. The previous ones are "
               "in %2")
               .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId),
                    QDir::toNativeSeparators(QStringLiteral("{backups}/") + fixedStamp +
                                             QStringLiteral("_before_restore")));
}

void SavesRepairTest::closingStopsASetAsideRemovalAtTheNextFile()
{
    QFETCH(bool, cutShortFirst);
    QFETCH(QString, toldNext);
    toldNext.replace(QStringLiteral("{backups}"), QDir::toNativeSeparators(backupsRoot()));
    buildSaves();
    for (int i = 0; i < 2000; ++i)
        QVERIFY(writeFile(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")) +
                              QStringLiteral("/many/%1.bin").arg(i),
                          QByteArray::number(i)));
    const qint64 setAsideFiles = folderStats(live(QStringLiteral("1000"))).files;
    const QString backup = buildOneSlotBackup();
    if (cutShortFirst) {
#ifdef Q_OS_LINUX
        QVERIFY(restoreEndingBetweenTheMoves(m_userData, backup));
#else
        QSKIP("the restore is cut short by ending a forked process");
#endif
    }
    struct Gate
    {
        QSemaphore removing;
        QSemaphore closed;
        QString partial;
    };
    const auto gate = std::make_shared<Gate>();
    SaveManager manager;
    manager.setRussian(false);
    manager.setClock([] { return fixedNow; });
    manager.setFolderMove([gate](const QString &from, const QString &to) {
        const Platform::Status moved = moveFolderThrough(from, to);
        if (moved && from.contains(QStringLiteral(".replaced-")) && isPartialName(QFileInfo(to).fileName())) {
            gate->partial = to;
            gate->removing.release();
            gate->closed.acquire();
        }
        return moved;
    });
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    if (!cutShortFirst) {
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isChangingFiles(), TestSupport::kWaitBoundMs);
        manager.restore(backup);
    }
    QTRY_COMPARE_WITH_TIMEOUT(gate->removing.available(), 1, TestSupport::kWaitBoundMs);
    manager.cancelJobs();
    gate->closed.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    QCoreApplication::processEvents(); // the ended task's report, which is dropped
    QCOMPARE(finished.count(), 0);
    QCOMPARE(folderStats(gate->partial).files, setAsideFiles);
    QVERIFY(QFileInfo(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("S"))).isDir());
    QVERIFY(!QFileInfo::exists(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"))));

    auto next = makeManager();
    next->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*next), TestSupport::kWaitBoundMs); // the removal of thousands of files
    QVERIFY(!QFileInfo::exists(gate->partial));
    QVERIFY(journalText(m_userData).isEmpty());
    QCOMPARE(next->repairNotice(), toldNext);
}

namespace {

// What a start's look meets: 1000's saves set aside, a copy cut short, a record, and who holds
// the saves.
struct LookFixture
{
    bool aside = false;
    bool partialCopy = false;
    bool record = false;
    bool gameRuns = false;
    enum class Lock { Free, OwnLauncher, OtherLauncher } lock = Lock::Free;
};

} // namespace

void SavesRepairTest::theLookDecidesWhatIsDue_data()
{
    QTest::addColumn<LookFixture>("fixture");
    QTest::addColumn<int>("kind"); // RepairOutcome::Kind
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("moved"); // 1000's set-aside saves went back in place
    using Kind = RepairOutcome::Kind;
    using Lock = LookFixture::Lock;
    QTest::newRow("nothing") << LookFixture{} << int(Kind::NothingDue) << false << false;
    QTest::newRow("a copy cut short only waits to go")
        << LookFixture{.partialCopy = true} << int(Kind::NothingDue) << false << false;
    QTest::newRow("a record no window showed")
        << LookFixture{.record = true} << int(Kind::Settled) << false << false;
    QTest::newRow("saves set aside") << LookFixture{.aside = true} << int(Kind::Settled) << true << true;
    QTest::newRow("saves set aside, the game running")
        << LookFixture{.aside = true, .gameRuns = true} << int(Kind::WaitForGame) << true << false;
    QTest::newRow("saves set aside, this launcher's own work on them")
        << LookFixture{.aside = true, .lock = Lock::OwnLauncher} << int(Kind::WaitForThisLauncher) << false
        << false;
    QTest::newRow("saves set aside, another launcher at work")
        << LookFixture{.aside = true, .lock = Lock::OtherLauncher} << int(Kind::WaitForLock) << true << false;
}

// What a start's look comes to, and when it says that something is due.
void SavesRepairTest::theLookDecidesWhatIsDue()
{
    QFETCH(LookFixture, fixture);
    QFETCH(int, kind);
    QFETCH(bool, found);
    QFETCH(bool, moved);
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    if (fixture.aside)
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    const QString partial =
        backupsRoot() + u'/' + QLatin1String(partialPrefix) + fixedStamp + QStringLiteral("_launcher");
    if (fixture.partialCopy)
        QVERIFY(writeFile(partial + QStringLiteral("/f"), "x"));
    SavesRepairReport recorded;
    recorded.undone = QStringList{QStringLiteral("told before")};
    if (fixture.record)
        QVERIFY(writeFile(recordPath(), repairRecordBytes(recorded)));
    std::unique_ptr<SavesLock> ownLock;
    if (fixture.lock == LookFixture::Lock::OwnLauncher) {
        ownLock = std::make_unique<SavesLock>(m_userData);
        QVERIFY(ownLock->lock(nullptr));
    }
#ifdef Q_OS_LINUX
    pid_t other = 0;
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    auto release = qScopeGuard([&] {
        if (other > 0) {
            writeFile(go, {});
            waitForChild(other);
        }
    });
    if (fixture.lock == LookFixture::Lock::OtherLauncher) {
        other = holdTheLockInChild(m_userData, ready, go, [](SavesLock &) { return true; });
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);
    }
#else
    if (fixture.lock == LookFixture::Lock::OtherLauncher)
        QSKIP("another launcher is a forked process");
#endif
    bool said = false;
    const RepairOutcome outcome =
        // What the backups' listing met: the copy cut short.
        lookAndRepair(
            m_userData, {titleId}, {fixture.partialCopy, false}, fixedNow, moveFolderThrough, nullptr,
            [&fixture] { return fixture.gameRuns; }, [&said] { said = true; });
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(said, found);
    QCOMPARE(QFileInfo::exists(live(QStringLiteral("1000"))), !fixture.aside || moved);
    QVERIFY(!QFileInfo::exists(partial));
    if (fixture.record)
        QCOMPARE(outcome.report.undone, recorded.undone);
    if (moved)
        QCOMPARE(outcome.report.undone,
                 QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
}

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    if (argc == 4 && qstrcmp(argv[1], looksMode) == 0) {
        QCoreApplication app(argc, argv);
        return makeLooks(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
#endif
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SavesRepairTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savesrepair.moc"
