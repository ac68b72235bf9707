// Restores that either put every byte back or leave the tree exactly as it was, and the safety
// copy of the saves they replace.

#include "savestestsupport.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "diagnostics/systeminfo.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "game/systemcode.h"
#include "launch/processmanager.h"
#include "platform/status.h"
#include "saves/backupwriter.h"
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
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

#ifdef Q_OS_LINUX
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

namespace {

// The exit code of runUnprivileged's child that could not become an unprivileged user.
constexpr int unprivilegedRefused = 3;

// Runs body in a forked child as an unprivileged user, since permissions never refuse root: as
// nobody when this process runs as root (everything below tree handed to nobody first), else as
// this process's user. Returns the child's exit code.
int runUnprivileged(const QString &tree, const std::function<void()> &body)
{
    const bool asRoot = geteuid() == 0;
    const passwd *nobody = getpwnam("nobody");
    if (asRoot && !nobody)
        return unprivilegedRefused;
    if (asRoot) {
        if (lchown(QFile::encodeName(tree).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return unprivilegedRefused;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(toNativePath(tree))) {
            if (lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                return unprivilegedRefused;
        }
    }
    return waitForChild(runInChild([&] {
        if (asRoot &&
            (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(unprivilegedRefused);
        body();
    }));
}

} // namespace

class SavesRestoreTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void restorePutsBackupInPlaceAndKeepsSafetyCopy();
    void restoreWithoutLiveSavesMakesNoSafetyCopy();
    void restoreRefusalsTouchNothing_data();
    void restoreRefusalsTouchNothing();
    void restoreRefusedWhileGameRuns();
    void failedCopyIntoStagingLeavesNoStagedCopy();
    void failedMoveAsideLeavesLiveSaves_data();
    void failedMoveAsideLeavesLiveSaves();
    void failedPutInPlaceMovesTheOldSavesBack();
    void failedMoveBackNamesWhereTheSavesAre();
    void restoreStoppedHalfwayNamesWhatWasRestored();
    void setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem_data();
    void setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem();
    void setAsideSavesThatCannotBeKeptAreToldPerFolder_data();
    void setAsideSavesThatCannotBeKeptAreToldPerFolder();
    void aKeptBackupIsToldByTheNameItGot();
    void keptSavesTakeTheNextNameWhateverStandsInTheFirst_data();
    void keptSavesTakeTheNextNameWhateverStandsInTheFirst();
    void folderPermissionsSurviveBackupAndRestore();
    void readOnlyFoldersAreRemovedByTheirOwner();
    void aFolderARestoreCannotWriteIsRefusedBeforeAnyMove_data();
    void aFolderARestoreCannotWriteIsRefusedBeforeAnyMove();
    void demoSavesRoundTripEveryByte();
    void gameStartedLaterRefusesTheRestore();
    void aBackupNotMeasuredYetRestoresAtOnce();
    void aSetAsideFolderThatCannotBeRemovedIsToldOnce_data();
    void aSetAsideFolderThatCannotBeRemovedIsToldOnce();
};

void SavesRestoreTest::restorePutsBackupInPlaceAndKeepsSafetyCopy()
{
    buildSaves();
    // The backup: user 1000 with an older SAVE0 only, and user 3000 who has no live saves yet.
    const QString backup = backupsRoot() + QStringLiteral("/20250101_120000_launcher");
    writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
              QStringLiteral("Old gate"), true, "older bytes");
    writeSlot(slotPath(backup, QStringLiteral("3000"), titleId, QStringLiteral("SAVE9")),
              QStringLiteral("Third"), false, "third");
    writeSlot(slotPath(backup, QStringLiteral("1000"), otherTitleId, QStringLiteral("SAVE0")),
              QStringLiteral("X"), false, "must not be restored");
    const auto before = treeHash(home());
    const auto otherTitleBefore = treeHash(home() + QStringLiteral("/1000/savedata/") + otherTitleId);
    const auto secondUserBefore = treeHash(home() + QStringLiteral("/2000"));

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(QDir::toNativeSeparators(backup));
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));

    const QString safetyCopy =
        backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_before_restore");
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Saves restored. The previous ones are in ") +
                                            QDir::toNativeSeparators(safetyCopy));
    QCOMPARE(treeHash(safetyCopy), before);
    QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata/") + titleId),
             treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
    QCOMPARE(treeHash(home() + QStringLiteral("/3000/savedata/") + titleId),
             treeHash(backup + QStringLiteral("/3000/savedata/") + titleId));
    QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata/") + otherTitleId), otherTitleBefore);
    QCOMPARE(treeHash(home() + QStringLiteral("/2000")), secondUserBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->saves().size(), 3); // 1000's SAVE1 went with the folder it replaced
}

void SavesRestoreTest::restoreWithoutLiveSavesMakesNoSafetyCopy()
{
    const QString backup = buildOneSlotBackup();

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Saves restored. There were no previous saves."));
    QCOMPARE(treeHash(home()), treeHash(backup));
    QCOMPARE(QDir(backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("b")});
}

void SavesRestoreTest::restoreRefusalsTouchNothing_data()
{
    QTest::addColumn<QString>("relativePath"); // to the user data folder
    QTest::addColumn<QString>("reason");       // %1: the path in native form

    const QString notABackup = QStringLiteral("not a backup of this game's folder: %1");
    QTest::newRow("the backups folder") << "savedata_backups" << notABackup;
    QTest::newRow("the backups folder with a slash") << "savedata_backups/" << notABackup;
    QTest::newRow("the backups folder through a dot-dot") << "savedata_backups/only_other/.." << notABackup;
    QTest::newRow("the saves folder") << "home" << notABackup;
    QTest::newRow("out through dot-dot") << "savedata_backups/../home" << notABackup;
    QTest::newRow("a sibling named like the root") << "savedata_backups_old/b" << notABackup;
#ifndef _WIN32
    QTest::newRow("the root's name in other letter case") << "Savedata_Backups/b" << notABackup;
#endif
    QTest::newRow("only other titles") << "savedata_backups/only_other"
                                       << "the backup has no saves of ZKVA40021";
    QTest::newRow("empty title folders") << "savedata_backups/empty_slots"
                                         << "the backup has no saves of ZKVA40021";
    QTest::newRow("a backup no longer there")
        << "savedata_backups/gone" << QStringLiteral("the backup %1 is no longer there");
}

void SavesRestoreTest::restoreRefusalsTouchNothing()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, reason);
    buildSaves();
    writeSlot(slotPath(backupsRoot() + QStringLiteral("/only_other"), QStringLiteral("1000"), otherTitleId,
                       QStringLiteral("S")),
              QStringLiteral("S"), false, "s");
    QVERIFY(QDir().mkpath(backupsRoot() + QStringLiteral("/empty_slots/1000/savedata/") + titleId));
    for (const QString &lookalike :
         {QStringLiteral("/savedata_backups_old/b"), QStringLiteral("/Savedata_Backups/b")})
        writeSlot(slotPath(m_userData + lookalike, QStringLiteral("1000"), titleId, QStringLiteral("S")),
                  QStringLiteral("S"), false, "s");
    const auto before = treeHash(m_dir->path());
    const QString path = m_userData + QLatin1Char('/') + relativePath;

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, path, &report, fixedNow));
    QCOMPARE(report.error.text(false),
             reason.contains(QLatin1String("%1")) ? reason.arg(QDir::toNativeSeparators(path)) : reason);
    QVERIFY(report.restored.isEmpty());
    QCOMPARE(treeHash(m_dir->path()), before);

    auto manager = makeManager();
    manager->setRussian(true);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(path);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    // The refusal as the restore gave it, told in the manager's language.
    QCOMPARE(finished[0][1].toString(), restoreMessage(false, report, true));
    QVERIFY(finished[0][1].toString().startsWith(QStringLiteral("Восстановление не выполнено: ")));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(treeHash(m_dir->path()), before);
}

void SavesRestoreTest::restoreRefusedWhileGameRuns()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const auto before = treeHash(m_userData);

    auto manager = makeManager();
    manager->setLocked(true);
    QSignalSpy busy(manager.get(), &SaveManager::busyChanged);
    QSignalSpy changed(manager.get(), &SaveManager::changed);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Close the game before restoring saves."));
    deliverEveryJobsReport();
    QCOMPARE(busy.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(treeHash(m_userData), before);

    // A backup is still allowed while the game runs.
    manager->backupNow();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY(finished[1][0].toBool());
}

void SavesRestoreTest::failedCopyIntoStagingLeavesNoStagedCopy()
{
#ifdef _WIN32
    QSKIP("the length limit that breaks the copy is that of Linux paths");
#endif
    buildSaves();
    // A slot so deep that it fits below the backup but not below the longer name of the staged
    // copy: the copy breaks half-way, after the staged folder has been created.
    const QString backup = backupsRoot() + QStringLiteral("/b");
    const QString source = backup + QStringLiteral("/1000/savedata/") + titleId;
    QVERIFY(writeFile(source + QStringLiteral("/SAVE0/a.dat"), "shallow"));
    addTreeTooDeepToCopy(source + QStringLiteral("/SAVE1"), 4085);
    const auto homeBefore = treeHash(home());

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, ScriptedMove{}));
    QVERIFY(report.error.failed());
    // The path of thousands of characters is shortened: the notice keeps room for the reason.
    QVERIFY2(report.error.text(false).size() < 400, qPrintable(report.error.text(false)));
    QCOMPARE(treeHash(home()), homeBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QCOMPARE(treeHash(report.safetyCopy), homeBefore);
}

void SavesRestoreTest::failedMoveAsideLeavesLiveSaves_data()
{
    QTest::addColumn<QString>("userDataName");
    QTest::newRow("plain folder") << QStringLiteral("userdata");
    // A folder name may hold what looks like a placeholder; the message must show it as it is.
    QTest::newRow("folder with a percent sign") << QStringLiteral("100%2 saves");
}

void SavesRestoreTest::failedMoveAsideLeavesLiveSaves()
{
    QFETCH(QString, userDataName);
    m_userData = m_dir->path() + QLatin1Char('/') + userDataName;
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const auto homeBefore = treeHash(home());

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, ScriptedMove{{1}}));
    const QString live = home() + QStringLiteral("/1000/savedata/") + titleId;
    QCOMPARE(report.error.text(false), QStringLiteral("cannot move ") + QDir::toNativeSeparators(live) +
                                           QStringLiteral(" aside (") + busyText +
                                           QStringLiteral("): is the game running?"));
    QCOMPARE(treeHash(home()), homeBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QCOMPARE(treeHash(report.safetyCopy), homeBefore);
    QCOMPARE(report.notRestored,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
}

void SavesRestoreTest::failedPutInPlaceMovesTheOldSavesBack()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = home() + QStringLiteral("/1000/savedata/") + titleId;
    const auto liveBefore = treeHash(live);

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, ScriptedMove{{2}}));
    QCOMPARE(report.error.text(false),
             QStringLiteral("cannot put the restored folder in place (%1)").arg(busyText));
    QCOMPARE(treeHash(live), liveBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    // A restore that fails is undone at once: its copy goes (the backup holds it whole) and no
    // journal is left for the next start to finish.
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QVERIFY(journalText(m_userData).isEmpty());
}

void SavesRestoreTest::failedMoveBackNamesWhereTheSavesAre()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = home() + QStringLiteral("/1000/savedata/") + titleId;
    const auto liveBefore = treeHash(live);

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, ScriptedMove{{2, 3}}));
    const QString aside = live + QStringLiteral(".replaced-") + fixedStamp;
    QCOMPARE(report.error.text(false), QStringLiteral("cannot put the restored folder in place (%1); "
                                                      "the previous saves are now in %2 and in %3")
                                           .arg(busyText, QDir::toNativeSeparators(aside),
                                                QDir::toNativeSeparators(report.safetyCopy)));
    QCOMPARE(treeHash(aside), liveBefore);
    QCOMPARE(treeHash(report.safetyCopy + QStringLiteral("/1000/savedata/") + titleId), liveBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));

    // The next start puts them back where the game looks for them.
    const SavesRepairReport repaired = repairSaves(m_userData, {titleId});
    QCOMPARE(repaired.undone,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
    QCOMPARE(treeHash(live), liveBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
}

namespace {

// What the game does to user 1000's saves at the swap.
enum class AtTheSwap { Nothing, NewSave, Rewritten, EmptySlot };
// What stands in the way when the set-aside saves are to be kept: a folder where they go in their
// backup, or a folder where the journal's previous version goes, so that the journal cannot be
// written once the copy is in place.
enum class InTheWay { Nothing, Backup, Journal };

} // namespace

void SavesRestoreTest::setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem_data()
{
    QTest::addColumn<AtTheSwap>("game");
    QTest::addColumn<bool>("otherVolume");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<InTheWay>("blocked");
    QTest::newRow("nothing") << AtTheSwap::Nothing << false << false << InTheWay::Nothing;
    QTest::newRow("a new save") << AtTheSwap::NewSave << false << true << InTheWay::Nothing;
    QTest::newRow("a save rewritten, of the same size")
        << AtTheSwap::Rewritten << false << true << InTheWay::Nothing;
    QTest::newRow("an empty slot folder") << AtTheSwap::EmptySlot << false << true << InTheWay::Nothing;
    QTest::newRow("nothing, the backups on another volume")
        << AtTheSwap::Nothing << true << false << InTheWay::Nothing;
    QTest::newRow("a new save, the backups on another volume")
        << AtTheSwap::NewSave << true << true << InTheWay::Nothing;
    QTest::newRow("a new save, its backup's place taken")
        << AtTheSwap::NewSave << false << true << InTheWay::Backup;
    QTest::newRow("a new save, the journal not written at the swap")
        << AtTheSwap::NewSave << false << true << InTheWay::Journal;
}

// A save the game writes between the safety copy and the swap (started from its own shortcut)
// is in the set-aside folder alone: that folder is kept as a listed backup and the message names
// it. One that the safety copy holds file by file is removed, out of the saves first. When it
// can be kept nowhere yet, the restore says so and where it is, and the next start keeps it.
void SavesRestoreTest::setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem()
{
    QFETCH(AtTheSwap, game);
    QFETCH(bool, otherVolume);
    QFETCH(bool, kept);
    QFETCH(InTheWay, blocked);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = QDir::cleanPath(this->live(QStringLiteral("1000")));
    const QString home = this->home();
    const QString backups = backupsRoot();
    const QString journalBackup = backups + QStringLiteral("/.launcher-restore.bak");
    const QString aside = live + QStringLiteral(".replaced-") + fixedStamp;
    const auto atTheSwap = std::make_shared<QMap<QString, QByteArray>>();
    const FolderMove move = [=](const QString &from, const QString &to) {
        if (blocked == InTheWay::Backup && isInsideFolder(backups, to) && QDir::cleanPath(from) == aside)
            QDir().mkpath(to + QStringLiteral("/in the way"));
        if (blocked == InTheWay::Journal && QDir::cleanPath(to) == live && from.contains(u".restore-")) {
            QFile::remove(journalBackup);
            QDir().mkpath(journalBackup + QStringLiteral("/in the way"));
        }
        if (QDir::cleanPath(from) == live && atTheSwap->isEmpty()) {
            if (game == AtTheSwap::NewSave)
                writeFile(live + QStringLiteral("/NEW/data.bin"), "written at the swap");
            else if (game == AtTheSwap::Rewritten)
                writeFile(live + QStringLiteral("/SAVE0/data.bin"), QByteArray(300, 'z'));
            else if (game == AtTheSwap::EmptySlot)
                QDir().mkpath(live + QStringLiteral("/EMPTY"));
            *atTheSwap = treeHash(live);
        }
        return otherVolume ? CrossVolumeMove{home}(from, to) : moveFolderThrough(from, to);
    };
    auto manager = makeManager();
    manager->setFolderMove(move);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(treeHash(live), treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
    const QString keptBackup = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    const QString safetyCopy =
        QDir::toNativeSeparators(backupsRoot() + u'/' + fixedStamp + QStringLiteral("_before_restore"));
    if (blocked != InTheWay::Nothing) {
        // Restored, yet no success: the saves from before wait beside the live ones, and the
        // journal for the next start. The safety copy lacks what the game wrote at the swap: it
        // is not named as the previous saves.
        const QString message = finished[0][1].toString();
        QVERIFY2(!finished[0][0].toBool(), qPrintable(message));
        QVERIFY2(message.startsWith(QStringLiteral(
                     "Saves restored. The saves that were replaced could not be kept as a backup (")),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("): they are in ") + QDir::toNativeSeparators(aside) +
                                  QStringLiteral(", and the launcher settles them at its next start.")),
                 qPrintable(message));
        QVERIFY2(!message.contains(safetyCopy), qPrintable(message));
        QCOMPARE(treeHash(aside), *atTheSwap);
        QVERIFY(!QFileInfo::exists(keptBackup));
        QVERIFY(needsRepair(m_userData, {titleId}));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        manager.reset();
        QVERIFY(QDir(journalBackup).removeRecursively() || !QFileInfo::exists(journalBackup));

        auto next = makeManager();
        QSignalSpy told(next.get(), &SaveManager::operationFinished);
        next->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*next), TestSupport::kWaitBoundMs);
        QCOMPARE(told.count(), 1);
        QVERIFY2(told[0][1].toString().contains(QStringLiteral("were kept as backups: ") +
                                                QDir::toNativeSeparators(keptBackup) + u'.'),
                 qPrintable(told[0][1].toString()));
        QCOMPARE(treeHash(keptBackup + QStringLiteral("/1000/savedata/") + titleId), *atTheSwap);
        QCOMPARE(treeHash(live), treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
        QVERIFY(!anyNameContains(home, QStringLiteral(".re")));
        QVERIFY(journalText(m_userData).isEmpty());
        return;
    }

    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    QCOMPARE(QFileInfo::exists(keptBackup), kept);
    // Each sentence ends with its full stop, also the one that a path ends.
    const QString restored = QStringLiteral("Saves restored. The previous ones are in ") + safetyCopy;
    QCOMPARE(finished[0][1].toString(),
             kept ? restored +
                        QStringLiteral(". Previous saves the copy does not hold were kept as backups: ") +
                        QDir::toNativeSeparators(keptBackup) + u'.'
                  : restored);
    if (kept)
        QCOMPARE(treeHash(keptBackup + QStringLiteral("/1000/savedata/") + titleId), *atTheSwap);
    QVERIFY(!anyNameContains(home, QStringLiteral(".re")));
    QVERIFY(!anyNameContains(home, QLatin1String(partialPrefix)));
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->backups().size(), kept ? 3 : 2);
}

void SavesRestoreTest::setAsideSavesThatCannotBeKeptAreToldPerFolder_data()
{
    // true: every move into the backups fails as on a full volume, for two users; false: the
    // saves went into their backup, whose mark of an incomplete copy cannot be deleted.
    QTest::addColumn<bool>("full");
    QTest::newRow("the backups' volume full, two users") << true;
    QTest::newRow("the kept backup's mark cannot be deleted") << false;
}

// The game saves at the swap, so the saves set aside must be kept, and they cannot be: the
// restore says so for each folder without calling the safety copy the previous saves, the
// journal stays, and each later start gives each folder one verdict and names where its saves are.
void SavesRestoreTest::setAsideSavesThatCannotBeKeptAreToldPerFolder()
{
    QFETCH(bool, full);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QStringList users = full ? QStringList{QStringLiteral("1000"), QStringLiteral("2000")}
                                   : QStringList{QStringLiteral("1000")};
    if (full)
        writeSlot(slotPath(backup, QStringLiteral("2000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
                  false, "second user's");
    const QString backups = backupsRoot();
    QStringList asides;
    QStringList items;
    for (const QString &user : users) {
        asides.append(QDir::cleanPath(live(user)) + QStringLiteral(".replaced-") + fixedStamp);
        items.append(QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId));
    }
    const QString marked = backups + u'/' + fixedStamp + QStringLiteral("_replaced");
    const QString marker = marked + u'/' + QLatin1String(incompleteBackupMarker);
    const auto blocked = std::make_shared<bool>(true);
    const FolderMove move = [=](const QString &from, const QString &to) {
        if (QDir::cleanPath(from) + QStringLiteral(".replaced-") + fixedStamp == QDir::cleanPath(to))
            writeFile(from + QStringLiteral("/NEW/data.bin"), "written at the swap");
        const bool keeping = asides.contains(QDir::cleanPath(from)) && isInsideFolder(backups, to);
        if (keeping && *blocked && full)
            return Platform::failure(ENOSPC);
        if (keeping && *blocked) { // a folder stands where the mark is deleted
            QFile::remove(marker);
            QDir().mkpath(marker + QStringLiteral("/in the way"));
        }
        return moveFolderThrough(from, to);
    };
    const auto nativeList = [](const QStringList &paths) {
        QStringList shown;
        for (const QString &path : paths)
            shown.append(QDir::toNativeSeparators(path));
        return shown.join(QStringLiteral(", "));
    };
    // Where the saves set aside are once the restore has ended.
    const QStringList left = full ? asides : QStringList{marked};
    const QString reason =
        full ? QStringLiteral("cannot keep %1 as a backup (cannot move the folder %1: no space left on the "
                              "disk (errno %2))")
                   .arg(QDir::toNativeSeparators(asides.constLast()), QString::number(ENOSPC))
             : QStringLiteral("cannot keep %1 as a backup (cannot delete the file")
                   .arg(QDir::toNativeSeparators(asides[0]));

    auto manager = makeManager();
    manager->setFolderMove(move);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY(!finished[0][0].toBool());
    const QString message = finished[0][1].toString();
    QVERIFY2(
        message.startsWith(QStringLiteral("Saves restored. The saves that were replaced could not be kept "
                                          "as a backup (") +
                           reason),
        qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("): they are in ") + nativeList(left) +
                              QStringLiteral(", and the launcher settles them at its next start.")),
             qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("_before_restore")));
    for (const QString &folder : left)
        QVERIFY(QFileInfo::exists(
            folder + (full ? QStringLiteral("/NEW/data.bin")
                           : QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/NEW/data.bin"))));
    QVERIFY(!journalText(m_userData).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    // The journal it leaves for the next start is no restore cut short: the backups' listing,
    // meeting the still-marked backup, starts a repair that tells nothing this notice did not.
    QCOMPARE(finished.count(), 1);
    manager.reset();

    // The next start, the obstacle still there: each folder restored once, its saves named.
    const auto start = [&](bool obstacle) {
        *blocked = obstacle;
        auto next = std::make_unique<SaveManager>();
        next->setRussian(false);
        next->setFolderMove(move);
        QSignalSpy told(next.get(), &SaveManager::operationFinished);
        next->setGame(&m_profile, m_userData);
        if (!told.wait(TestSupport::kWaitBoundMs))
            return QString();
        if (!QTest::qWaitFor([&] { return settled(*next); }, TestSupport::kWaitBoundMs))
            return QStringLiteral("never settled");
        // One card per start, though the start's repair and the listing's both meet the failure.
        if (told.count() != 1)
            return QStringLiteral("told %1 times").arg(told.count());
        if (!showTheNotices(*next))
            return QStringLiteral("the record stays");
        return told[0][1].toString();
    };
    const QString completed = QStringLiteral("A restore of the saves that was cut short was completed: ") +
                              items.join(QStringLiteral(", ")) + u'.';
    if (full) {
        const QString again = start(true);
        QCOMPARE(again, completed +
                            QStringLiteral(" The saves that were replaced could not be kept as a backup (") +
                            reason + QStringLiteral("): they are in ") + nativeList(asides) +
                            QStringLiteral(", and the launcher settles them at its next start."));
        QVERIFY(!journalText(m_userData).isEmpty());
    } else {
        const QString again = start(true);
        QVERIFY2(
            again.startsWith(completed + QStringLiteral(" The saves that were replaced could not be kept "
                                                        "as a backup (")),
            qPrintable(again));
        QVERIFY(!journalText(m_userData).isEmpty());
        QVERIFY(QDir(marker).removeRecursively());
        QVERIFY(writeFile(marker, {})); // as the restore had left it
    }

    // With room, or the mark deletable: the saves are kept as listed backups, each named.
    QStringList kept{marked};
    if (full)
        kept.append(marked + QStringLiteral("_2"));
    QCOMPARE(start(false),
             completed + QStringLiteral(" Saves found beside the current ones were kept as backups: ") +
                 nativeList(kept) + QStringLiteral(". The previous ones are in ") +
                 QDir::toNativeSeparators(backups + u'/' + fixedStamp + QStringLiteral("_before_restore")));
    for (qsizetype i = 0; i < users.size(); ++i)
        QCOMPARE(fileBytes(kept[i] + u'/' + users[i] + QStringLiteral("/savedata/") + titleId +
                           QStringLiteral("/NEW/data.bin")),
                 QByteArray("written at the swap"));
    QVERIFY(journalText(m_userData).isEmpty());
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

// "<stamp>_replaced" is taken by another backup of the same saves: the set-aside saves go into
// "<stamp>_replaced_2", and a process ended right after that move leaves the next start naming
// the backup they are in.
void SavesRestoreTest::aKeptBackupIsToldByTheNameItGot()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString taken = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    writeSlot(slotPath(taken, QStringLiteral("1000"), titleId, QStringLiteral("OLDER")),
              QStringLiteral("Old"), false, "another time's");
    const QString backups = backupsRoot();
    const QString userData = m_userData;
    const pid_t restore = runInChild([&] {
        restoreBackup(
            userData, {titleId}, backup, nullptr, fixedNow, [&](const QString &from, const QString &to) {
                if (QDir::cleanPath(from) + QStringLiteral(".replaced-") + fixedStamp == QDir::cleanPath(to))
                    writeFile(from + QStringLiteral("/NEW/data.bin"), "written at the swap");
                const Platform::Status moved = moveFolderThrough(from, to);
                if (isInsideFolder(backups, to) && from.contains(QStringLiteral(".replaced-")))
                    _exit(0);
                return moved;
            });
    });
    QCOMPARE(waitForChild(restore), 0);

    auto manager = makeManager();
    QSignalSpy told(manager.get(), &SaveManager::operationFinished);
    QVERIFY(told.wait(TestSupport::kWaitBoundMs));
    const QString message = told[0][1].toString();
    QVERIFY2(message.contains(QStringLiteral("were kept as backups: ") +
                              QDir::toNativeSeparators(taken + QStringLiteral("_2")) + u'.'),
             qPrintable(message));
    QVERIFY2(!message.contains(QDir::toNativeSeparators(taken) + u'.'), qPrintable(message));
    QCOMPARE(fileBytes(slotPath(taken + QStringLiteral("_2"), QStringLiteral("1000"), titleId,
                                QStringLiteral("NEW")) +
                       QStringLiteral("/data.bin")),
             QByteArray("written at the swap"));
#endif
}

// A slot folder the player made read-only comes back read-only from a backup.
void SavesRestoreTest::folderPermissionsSurviveBackupAndRestore()
{
    buildSaves();
    const QString slot = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"));
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::ExeUser |
        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(slot, readOnly));
    const auto writable = qScopeGuard([&] {
        for (const QString &path : {slot, slotPath(backupsRoot() + QStringLiteral("/b"),
                                                   QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"))})
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                            QFileDevice::WriteUser);
    });
    QString copy;
    QVERIFY(createBackup(m_userData, QStringLiteral("_launcher"), &copy, nullptr, fixedNow));
    QVERIFY(QDir().rename(copy, backupsRoot() + QStringLiteral("/b")));
    const QString copied = slotPath(backupsRoot() + QStringLiteral("/b"), QStringLiteral("1000"), titleId,
                                    QStringLiteral("SAVE0"));
    QCOMPARE(QFile::permissions(copied), QFile::permissions(slot));
    QVERIFY(QFile::setPermissions(slot, QFile::permissions(slot) | QFileDevice::WriteOwner));

    RestoreReport report;
    QVERIFY2(restoreBackup(m_userData, {titleId}, backupsRoot() + QStringLiteral("/b"), &report, fixedNow),
             qPrintable(report.error.text(false)));
    QCOMPARE(QFile::permissions(slot), QFile::permissions(copied));
    QVERIFY(!(QFile::permissions(slot) & QFileDevice::WriteOwner));
}

// A backup keeps a read-only slot read-only, so a copy of it cut short holds read-only folders:
// their owner removes it all the same, and a read-only folder that a link in it leads to stays
// as it was. Permissions never refuse root, so as root the repair runs in a child as nobody.
void SavesRestoreTest::readOnlyFoldersAreRemovedByTheirOwner()
{
#ifndef Q_OS_LINUX
    QSKIP("folder modes and users to run as are those of Linux here");
#else
    using std::filesystem::perms;
    const QString partial = backupsRoot() + u'/' + partialName(fixedStamp + QStringLiteral("_launcher"));
    const QString slot = slotPath(partial, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"));
    writeSlot(slot, QStringLiteral("Gate"), true, QByteArray(300, 'a'));
    const QString outside = m_dir->path() + QStringLiteral("/outside");
    QVERIFY(writeFile(outside + QStringLiteral("/kept.bin"), "kept"));
    QVERIFY(QFile::link(outside, slot + QStringLiteral("/elsewhere")));
    const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                           perms::others_read | perms::others_exec;
    std::filesystem::permissions(toNativePath(slot + QStringLiteral("/sce_sys")), perms::owner_exec);
    for (const QString &folder : {slot, outside})
        std::filesystem::permissions(toNativePath(folder), readOnly);

    const QString userData = m_userData;
    const int exitCode = runUnprivileged(m_dir->path(), [&] {
        repairSaves(userData, {titleId});
        _exit(0);
    });
    if (exitCode == unprivilegedRefused)
        QSKIP("no unprivileged user this process may run a child as");
    QCOMPARE(exitCode, 0);
    QVERIFY(!QFileInfo::exists(partial));
    QCOMPARE(std::filesystem::status(toNativePath(outside)).permissions(), readOnly);
    QCOMPARE(fileBytes(outside + QStringLiteral("/kept.bin")), QByteArray("kept"));
    std::filesystem::permissions(toNativePath(outside), perms::owner_all);
#endif
}

namespace {

// What stands at "<stamp>_replaced".
enum class Taken { Folder, File, DanglingLink, FolderLink };

} // namespace

void SavesRestoreTest::keptSavesTakeTheNextNameWhateverStandsInTheFirst_data()
{
    QTest::addColumn<Taken>("obstacle");
    QTest::newRow("a folder") << Taken::Folder;
    QTest::newRow("a file") << Taken::File;
    QTest::newRow("a link that leads nowhere") << Taken::DanglingLink;
    QTest::newRow("a link to a folder elsewhere") << Taken::FolderLink;
}

// The game saves at the swap, so the saves set aside are kept as "<stamp>_replaced": whatever
// stands at that name, a link that leads nowhere included, they go into "<stamp>_replaced_2",
// and what stood there stays as it was.
void SavesRestoreTest::keptSavesTakeTheNextNameWhateverStandsInTheFirst()
{
    QFETCH(Taken, obstacle);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString taken = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
    QVERIFY(writeFile(elsewhere + QStringLiteral("/kept.bin"), "not the saves"));
    switch (obstacle) {
    case Taken::Folder:
        QVERIFY(QDir().mkpath(taken));
        break;
    case Taken::File:
        QVERIFY(writeFile(taken, "not a backup"));
        break;
    case Taken::DanglingLink:
        QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/nowhere"), taken));
        break;
    case Taken::FolderLink:
        QVERIFY(QFile::link(elsewhere, taken));
        break;
    }
    const auto elsewhereBefore = treeHash(elsewhere);
    const QFileInfo takenBefore(taken);
    const QString live = QDir::cleanPath(this->live(QStringLiteral("1000")));
    const FolderMove move = [live](const QString &from, const QString &to) {
        if (QDir::cleanPath(from) == live)
            writeFile(live + QStringLiteral("/NEW/data.bin"), "written at the swap");
        return moveFolderThrough(from, to);
    };

    RestoreReport report;
    QVERIFY2(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, move),
             qPrintable(report.error.text(false) + report.asideLeft.why.text(false)));
    const QString kept = taken + QStringLiteral("_2");
    QCOMPARE(report.keptAsBackups, QStringList{kept});
    QCOMPARE(fileBytes(slotPath(kept, QStringLiteral("1000"), titleId, QStringLiteral("NEW")) +
                       QStringLiteral("/data.bin")),
             QByteArray("written at the swap"));
    const QFileInfo takenAfter(taken);
    QCOMPARE(takenAfter.isSymLink(), takenBefore.isSymLink());
    QCOMPARE(takenAfter.symLinkTarget(), takenBefore.symLinkTarget());
    QCOMPARE(takenAfter.isDir(), takenBefore.isDir());
    QCOMPARE(treeHash(elsewhere), elsewhereBefore);
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
    QVERIFY(journalText(m_userData).isEmpty());
}

void SavesRestoreTest::aFolderARestoreCannotWriteIsRefusedBeforeAnyMove_data()
{
    // Below the saves folder: a folder made read-only (as a user that permissions refuse), or
    // a file where a folder that the restore writes in belongs.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("english"); // %1: the folder, native
    QTest::addColumn<QString>("russian");
    const QString titleReadOnly = QStringLiteral("%1 is read-only, so a restore cannot move it out of the "
                                                 "saves: make it writable, then restore again");
    const QString readOnly = QStringLiteral(
        "%1 is read-only, so a restore cannot put the saves in it: make it writable, then restore again");
    const QString readOnlyRussian = QStringLiteral(
        "%1 доступна только для чтения, поэтому восстановление не может положить в неё сохранения: разрешите "
        "запись в неё и восстановите снова");
    const QString notAFolder = QStringLiteral(
        "%1 is not a folder, yet a restore puts the saves in it: move it elsewhere, then restore again");
    const QString notAFolderRussian = QStringLiteral(
        "%1 — не папка, а восстановление кладёт туда сохранения: переместите это в другое место и "
        "восстановите снова");
    QTest::newRow("a Title ID folder read-only")
        << "2000/savedata/" + titleId << true << titleReadOnly
        << QStringLiteral("%1 доступна только для чтения, поэтому восстановление не может вынести её из "
                          "сохранений: разрешите запись в неё и восстановите снова");
    QTest::newRow("the savedata folder above a Title ID folder read-only")
        << "2000/savedata" << true << readOnly << readOnlyRussian;
    QTest::newRow("a user folder read-only, with no savedata folder yet")
        << "3000" << true << readOnly << readOnlyRussian;
    QTest::newRow("a file where a savedata folder belongs")
        << "2000/savedata" << false << notAFolder << notAFolderRussian;
    QTest::newRow("a file where a user folder belongs") << "3000" << false << notAFolder << notAFolderRussian;
    QTest::newRow("a file where the saves folder belongs") << "" << false << notAFolder << notAFolderRussian;
}

// A restore writes beside each live Title ID folder, making the folders that are missing: one it
// cannot write in is told, with the folder and the fix, before anything is copied or moved, so
// that no item is left restored and another not. The Title ID folder itself must be writable
// too, since it leaves the saves once set aside.
void SavesRestoreTest::aFolderARestoreCannotWriteIsRefusedBeforeAnyMove()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, readOnly);
    QFETCH(QString, english);
    QFETCH(QString, russian);
#ifndef Q_OS_LINUX
    if (readOnly)
        QSKIP("folder modes and users to run as are those of Linux here");
#endif
    buildSaves();
    const QString backup = buildOneSlotBackup();
    for (const QString &user : {QStringLiteral("2000"), QStringLiteral("3000")})
        writeSlot(slotPath(backup, user, titleId, QStringLiteral("S")), QStringLiteral("S"), false, "s");
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/3000")));
    const QString blocked = QDir::cleanPath(home() + u'/' + obstacle);
    if (readOnly) {
        QVERIFY(QFile::setPermissions(blocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
    } else {
        QVERIFY(QDir(blocked).removeRecursively());
        QVERIFY(writeFile(blocked, "in the way"));
    }
    const auto writable = qScopeGuard([&] {
        if (readOnly)
            QFile::setPermissions(blocked, QFile::permissions(blocked) | QFileDevice::WriteOwner);
    });
    const auto before = treeHash(m_userData);
    const QString userData = m_userData;
    const auto restore = [&] {
        RestoreReport report;
        const bool restored = restoreBackup(userData, {titleId}, backup, &report, fixedNow);
        // Both languages' words, a line each: the unprivileged child gives them back as text.
        return restored ? QStringLiteral("restored")
                        : report.error.text(false) + u'\n' + restoreMessage(false, report, true);
    };
    QString error;
#ifdef Q_OS_LINUX
    if (readOnly) {
        const QString reasonFile = m_dir->path() + QStringLiteral("/reason");
        const int exitCode = runUnprivileged(m_dir->path(), [&] {
            writeFile(reasonFile, restore().toUtf8());
            _exit(0);
        });
        if (exitCode == unprivilegedRefused)
            QSKIP("no unprivileged user this process may run a child as");
        QCOMPARE(exitCode, 0);
        error = QString::fromUtf8(fileBytes(reasonFile));
        QFile::remove(reasonFile);
    } else
#endif
    {
        error = restore();
    }
    const QString folder = QDir::toNativeSeparators(blocked);
    const QStringList words = error.split(u'\n');
    QCOMPARE(words.size(), 2);
    QCOMPARE(words[0], english.arg(folder));
    QCOMPARE(treeHash(m_userData), before); // no safety copy, nothing moved, nothing made
    QCOMPARE(words[1], QStringLiteral("Восстановление не выполнено: ") + russian.arg(folder));
}

void SavesRestoreTest::restoreStoppedHalfwayNamesWhatWasRestored()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    writeSlot(slotPath(backup, QStringLiteral("2000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, "s");

    auto manager = makeManager();
    manager->setFolderMove(ScriptedMove{{4}}); // the first item's moves (its set-aside folder out of the
                                               // saves too) succeed, the second's set-aside fails
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));

    QCOMPARE(finished[0][0].toBool(), false);
    const QString message = finished[0][1].toString();
    QVERIFY2(message.startsWith(QStringLiteral("Saves partly restored. Restored: ")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("Nothing was restored")), qPrintable(message));
    int restoredUsers = 0;
    for (const QString &user : {QStringLiteral("1000"), QStringLiteral("2000")}) {
        const QString live = home() + QLatin1Char('/') + user + QStringLiteral("/savedata/") + titleId;
        const bool restored = treeHash(live) == treeHash(backup + QLatin1Char('/') + user +
                                                         QStringLiteral("/savedata/") + titleId);
        restoredUsers += restored;
        const QString name = QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId);
        const qsizetype notRestoredAt = message.indexOf(QStringLiteral("Not restored: "));
        QCOMPARE(message.indexOf(name) < notRestoredAt, restored);
    }
    QCOMPARE(restoredUsers, 1);
    QVERIFY(message.contains(QStringLiteral("cannot move")));
    QVERIFY(message.endsWith(QStringLiteral("The previous ones are in ") +
                             QDir::toNativeSeparators(backupsRoot() + QLatin1Char('/') + fixedStamp +
                                                      QStringLiteral("_before_restore"))));
}

void SavesRestoreTest::demoSavesRoundTripEveryByte()
{
    const QString root = m_dir->path() + QStringLiteral("/Cindral");
    QProcess makedemo;
    makedemo.start(QStringLiteral(LAUNCHER_MAKEDEMO_PATH), {root, QStringLiteral(LAUNCHER_FAKEGAME_PATH)});
    QVERIFY(makedemo.waitForFinished(TestSupport::kWaitBoundMs));
    QCOMPARE(makedemo.exitCode(), 0);
    m_userData = root + QStringLiteral("/userdata");
    const auto original = treeHash(home());
    QVERIFY(original.size() > 3);

    auto manager = makeManager();
    manager->setClock({}); // the real clock
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY(finished[0][0].toBool());
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->backups().size(), 1);
    const QString backup = manager->backups()[0].toMap().value(QStringLiteral("path")).toString();
    QCOMPARE(treeHash(QDir::fromNativeSeparators(backup)), original);

    // Play on: one slot changes, one disappears, one appears.
    const QString slots = home() + QStringLiteral("/1000000001/savedata/") + titleId;
    QVERIFY(writeFile(slots + QStringLiteral("/SAVEDATA00/sdimg_savedata.dat"), "overwritten"));
    QVERIFY(QDir(slots + QStringLiteral("/SAVEDATA01")).removeRecursively());
    writeSlot(slots + QStringLiteral("/SAVEDATA03"), QStringLiteral("New"), false, "new");
    QVERIFY(treeHash(home()) != original);

    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY2(finished[1][0].toBool(), qPrintable(finished[1][1].toString()));
    QCOMPARE(treeHash(home()), original);
}

// The game may be started from its own folder after the launcher opened, or while the restore
// copies: the check is made right before the live saves are replaced.
// Beside backups no walk has measured yet, a row that the listing's look found the game's saves
// in restores as soon as it shows, while the walks wait, and brings exactly that backup back.
void SavesRestoreTest::aBackupNotMeasuredYetRestoresAtOnce()
{
    buildSaves();
    QStringList backups;
    for (int day = 1; day <= 3; ++day) {
        backups.append(backupsRoot() + QStringLiteral("/2025010%1_120000").arg(day));
        writeSlot(slotPath(backups.last(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
                  QStringLiteral("Day %1").arg(day), false, QByteArray(100 * day, char('a' + day)));
    }
    const QString oldest = backups.first();
    const auto oldestSaves = treeHash(oldest + QStringLiteral("/1000/savedata/") + titleId);
    auto manager = makeManager();
    // Every walk waits, this listing's and the one after the restore, until the end.
    struct Gate
    {
        QSemaphore walks;
        std::atomic_int waiting{0};
    };
    const auto gate = std::make_shared<Gate>();
    manager->setBeforeBackupWalk([gate] {
        ++gate->waiting;
        gate->walks.acquire();
    });
    auto release = qScopeGuard([gate] { gate->walks.release(1000); });
    manager->refresh();
    const auto oldestRow = [&manager, &oldest] {
        for (const QVariant &row : manager->backups()) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("path")).toString() == QDir::toNativeSeparators(oldest))
                return map;
        }
        return QVariantMap();
    };
    QTRY_VERIFY_WITH_TIMEOUT(oldestRow().value(QStringLiteral("hasTitle")).toBool(),
                             TestSupport::kWaitBoundMs);
    QVERIFY(!oldestRow().value(QStringLiteral("measured")).toBool());
    QCOMPARE(gate->waiting.load(), 1);

    QVERIFY(manager->askRestore(QDir::toNativeSeparators(oldest)));
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->confirmRestore();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata/") + titleId), oldestSaves);

    // The listing after the restore lists them all again, the safety copy among them: none of the
    // rows the look has told goes back to waiting for it, nor its Restore with it.
    QStringList waitingAgain;
    connect(manager.get(), &SaveManager::backupsChanged, this, [&] {
        for (const QVariant &row : manager->backups()) {
            const QVariantMap map = row.toMap();
            if (!map.value(QStringLiteral("titleKnown")).toBool() &&
                backups.contains(QDir::fromNativeSeparators(map.value(QStringLiteral("path")).toString())))
                waitingAgain.append(map.value(QStringLiteral("name")).toString());
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(gate->waiting.load(), 2, TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(manager->backupsCount(), 4, TestSupport::kWaitBoundMs);
    QCOMPARE(waitingAgain, QStringList());
    gate->walks.release(1000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
}

void SavesRestoreTest::gameStartedLaterRefusesTheRestore()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const auto homeBefore = treeHash(home());
    // The check the application hands over: the chosen game's own executable, not any process
    // of its name.
    const QString exeName = QStringLiteral("SavesTestGame.exe");
    const QString exePath = m_dir->path() + QStringLiteral("/game/") + exeName;
    const GameRunningCheck running = [exePath] { return ProcessManager::openRunning(exePath).isValid(); };

    // Another copy of the game, elsewhere, is not this one.
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/elsewhere")));
    FakeGame otherCopy(m_dir->path() + QStringLiteral("/elsewhere/") + exeName,
                       {{QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0")},
                        {QStringLiteral("FAKEGAME_GAME_FILES"), QStringLiteral("0")},
                        {QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("120000")}});
    QVERIFY2(otherCopy.isRunning(), qPrintable(otherCopy.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(isProcessRunning(exeName, 0), TestSupport::kWaitBoundMs);
    QVERIFY(!running());
    otherCopy.stop();

    auto manager = makeManager();
    manager->setGameRunningCheck(running);
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/game")));
    FakeGame game(exePath, {{QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0")},
                            {QStringLiteral("FAKEGAME_GAME_FILES"), QStringLiteral("0")},
                            {QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("120000")}});
    QVERIFY2(game.isRunning(), qPrintable(game.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(running(), TestSupport::kWaitBoundMs);
    QVERIFY(!manager->locked()); // nobody told the manager
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Close the game before restoring saves."));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(treeHash(home()), homeBefore);
    game.stop();

    // Started while the copy ran: found at the swap, after the safety copy and the staged copy.
    int calls = 0;
    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, moveFolderThrough, nullptr,
                           [&calls] { return ++calls > 1; }));
    QCOMPARE(calls, 2);
    QVERIFY(report.gameRunning);
    QCOMPARE(treeHash(home()), homeBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".restore-")));
    QVERIFY(!anyNameContains(backupsRoot(), QStringLiteral(".launcher-restore")));
}

// What keeps a restore's set-aside folder, that its safety copy holds whole, from going: the
// folder cannot be moved out of the saves (made immutable), or a file inside cannot be deleted
// once it was moved out among the backups.
enum class Stuck { Folder, FileInside };
Q_DECLARE_METATYPE(Stuck)

void SavesRestoreTest::aSetAsideFolderThatCannotBeRemovedIsToldOnce_data()
{
    QTest::addColumn<Stuck>("stuck");
    QTest::newRow("the folder cannot be moved out") << Stuck::Folder;
    QTest::newRow("a file inside cannot be deleted") << Stuck::FileInside;
}

// A restore that cannot remove the saves it set aside, though its safety copy holds them, says
// so once, naming where the folder stays and the copy that holds the same saves; nothing waits on
// that folder, the starts after it try again without a word, and one that can remove it does.
void SavesRestoreTest::aSetAsideFolderThatCannotBeRemovedIsToldOnce()
{
    QFETCH(Stuck, stuck);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    const QString movedOut =
        backupsRoot() + QStringLiteral("/.partial-") + titleId + QStringLiteral(".replaced-") + fixedStamp;
    const QString stays = stuck == Stuck::Folder ? aside : movedOut;
    const auto previous = treeHash(live(QStringLiteral("1000")));
    const auto restored = treeHash(backup + QStringLiteral("/1000/savedata/") + titleId);
    // Each try at what cannot go, counted on the pool's threads.
    const auto tries = std::make_shared<std::atomic_int>(0);
    // As an immutable folder: it cannot be moved, and so not removed.
    const FolderMove move = [aside, stuck, tries](const QString &from, const QString &to) {
        if (stuck != Stuck::Folder || QDir::cleanPath(from) != aside)
            return moveFolderThrough(from, to);
        ++*tries;
        return Platform::failure(EPERM);
    };
    // As a file made undeletable inside the folder moved out: the removal stops at it, first.
    QString stuckFile;
    const TreeRemoval removal = [&stuckFile, movedOut, stuck, tries](const QString &root, const QString &path,
                                                                     FileFailure *failure) {
        if (stuck != Stuck::FileInside || QDir::cleanPath(path) != movedOut)
            return removeInside(root, path, failure);
        ++*tries;
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        stuckFile = files.hasNext() ? files.next() : path;
        if (failure)
            *failure = FileFailure::at(FileFailure::Step::DeletingAFile, stuckFile,
                                       SystemCode::of(Platform::failure(EPERM)));
        return false;
    };
    auto manager = makeManager();
    manager->setFolderMove(move);
    manager->setFolderRemoval(removal);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    const QString safetyCopy = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_before_restore");
    const QString message = finished[0][1].toString();
    QVERIFY(finished[0][0].toBool());
    QVERIFY2(message.startsWith(QStringLiteral("Saves restored. The previous ones are in ") +
                                QDir::toNativeSeparators(safetyCopy) +
                                QStringLiteral(". The folder they were set aside in could not be removed (")),
             qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("): it stays in ") + QDir::toNativeSeparators(stays) +
                              QStringLiteral(", and ") + QDir::toNativeSeparators(safetyCopy) +
                              QStringLiteral(" holds the same saves; the launcher tries again at its next "
                                             "start.")),
             qPrintable(message));
    // The reason names what could not go.
    QVERIFY2(message.contains(QDir::toNativeSeparators(stuck == Stuck::Folder ? aside : stuckFile)),
             qPrintable(message));
    QCOMPARE(treeHash(stays), previous);
    QCOMPARE(treeHash(safetyCopy + QStringLiteral("/1000/savedata/") + titleId), previous);
    QCOMPARE(treeHash(live(QStringLiteral("1000"))), restored);
    QVERIFY(journalText(m_userData).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(finished.count(), 1);
    // Hidden among the backups, it is no backup the page lists.
    for (const QVariant &listed : manager->backups())
        QVERIFY(
            !listed.toMap().value(QStringLiteral("path")).toString().contains(QLatin1String(".replaced-")));
    manager.reset();

    for (const bool stillStuck : {true, true, false}) {
        auto next = std::make_unique<SaveManager>();
        next->setRussian(false);
        if (stillStuck) {
            next->setFolderMove(move);
            next->setFolderRemoval(removal);
        }
        QSignalSpy told(next.get(), &SaveManager::operationFinished);
        const int triedBefore = *tries;
        next->setGame(&m_profile, m_userData);
        next->refresh(); // as the application does once it has applied the game
        // The start tries again: in vain while it is stuck, else the folder goes.
        if (stillStuck)
            QTRY_VERIFY_WITH_TIMEOUT(*tries > triedBefore, TestSupport::kWaitBoundMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stays), TestSupport::kWaitBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*next) && !next->isChangingFiles(), TestSupport::kWaitBoundMs);
        deliverEveryJobsReport();
        QCOMPARE(told.count(), 0);
        QCOMPARE(next->repairNotice(), QString());
        if (stillStuck)
            QCOMPARE(treeHash(stays), previous);
        QCOMPARE(treeHash(live(QStringLiteral("1000"))), restored);
    }
}

SAVES_TEST_MAIN(SavesRestoreTest)

#include "tst_savesrestore.moc"
