// The saves' lock: another launcher backing up or restoring, a repair waiting for the lock held
// elsewhere, and a lock that names no holder.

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
#include "game/lockfile.h"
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
#include "saves/savesaction.h"
#include "saves/savesbackup.h"
#include "saves/saveslockwatch.h"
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
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

Q_DECLARE_METATYPE(SavesLock::Holder)

class SavesLockTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void aRestoreRunningInAnotherLauncherIsLeftAlone();
    void aBackupBesideARestoreInAnotherLauncherSaysSo();
    void aRepairWaitsForTheLockHeldElsewhere();
    void aListingBesideThisLaunchersOwnCopyWaitsForIt();
    void aLockTheRepairCannotHaveIsWaitedFor_data();
    void aLockTheRepairCannotHaveIsWaitedFor();
    void aLockThatNamesNoHolderIsTakenOnceOld();
    void aLookWaitsAMomentForTheLockFileToNameItsMaker_data();
    void aLookWaitsAMomentForTheLockFileToNameItsMaker();
    void aRestoringLauncherIsNeverSaidToBackUp();
    void aLookTellsEachHoldByItsWork();
    void everyLookJudgesAMarkAlike_data();
    void everyLookJudgesAMarkAlike();
    void aRestoreBesideThisLaunchersOwnBackupNeverMarksIt();
    void anotherLaunchersHoldIsFollowed_data();
    void anotherLaunchersHoldIsFollowed();
    void theWatchTellsATakingAtOnce();
    void anotherLaunchersWorkIsListedOnceItLetsGo();
    void eachChangeOfTheSavesIsListedOnce_data();
    void eachChangeOfTheSavesIsListedOnce();
    void whatAPressDoesFollowsTheSaves_data();
    void whatAPressDoesFollowsTheSaves();
};

namespace {

// Where another launcher stops while it holds the saves, until this one has seen it hold them.
void stopUntilGo(const QString &ready, const QString &go)
{
    writeFile(ready, {});
    while (!QFileInfo::exists(go))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QStringList valuesOf(const QVariantList &rows, const QString &key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(key).toString());
    return values;
}

// What a lock file of this process holds, as the saves' lock of a restore of this process would.
QByteArray lockFileOfThisProcess()
{
    QTemporaryDir dir;
    QLockFile lock(dir.filePath(QStringLiteral("lock")));
    if (!lock.tryLock(0))
        return {};
    QFile file(lock.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray withLine(const QByteArray &file, int line, const QByteArray &value)
{
    QList<QByteArray> lines = file.split('\n');
    lines[line] = value;
    return lines.join('\n');
}

} // namespace

// Two launchers may be open: the one that starts while the other restores leaves that restore be.
void SavesLockTest::aRestoreRunningInAnotherLauncherIsLeftAlone()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = home() + QStringLiteral("/1000/savedata/") + titleId;
    const QString aside = live + QStringLiteral(".replaced-") + fixedStamp;
    const QString staged = live + QStringLiteral(".restore-") + fixedStamp;
    QVERIFY(copyFolder(home(), backupsRoot() + u'/' + fixedStamp + QStringLiteral("_before_restore")));
    QVERIFY(QDir().rename(live, aside));
    QVERIFY(copyFolder(backup + QStringLiteral("/1000/savedata/") + titleId, staged));
    QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"),
                      "launcher-restore\t2\nbackup\tb\nsafety\t" + fixedStamp.toUtf8() +
                          "_before_restore\nitem\t1\t1000\t" + titleId.toUtf8() + "\t" +
                          QFileInfo(staged).fileName().toUtf8() + "\t" +
                          QFileInfo(aside).fileName().toUtf8() + "\n"));
    QLockFile otherLauncher(backupsRoot() + QStringLiteral("/.launcher-restore.lock"));
    QVERIFY(otherLauncher.tryLock(0));
    const auto during = treeHash(m_userData);
    QVERIFY(!repairSaves(m_userData, {titleId}).anything());
    QCOMPARE(treeHash(m_userData), during);
    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow));
    QCOMPARE(report.error.text(false), QStringLiteral("another launcher is restoring these saves"));
    otherLauncher.unlock();

    // Its launcher ended there, between the two moves.
    QCOMPARE(repairSaves(m_userData, {titleId}).completed,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
    QCOMPARE(treeHash(live), treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

// A second launcher opened while the first restores: its backup neither runs beside the restore
// (it would copy folders that vanish under it) nor takes the restore for one cut short.
void SavesLockTest::aBackupBesideARestoreInAnotherLauncherSaysSo()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString paused = m_dir->path() + QStringLiteral("/paused");
    const QString go = m_dir->path() + QStringLiteral("/go");
    const QString userData = m_userData;
    const pid_t other = runInChild([&] {
        bool waited = false;
        const bool ok = restoreBackup(userData, {titleId}, backup, nullptr, fixedNow,
                                      [&](const QString &from, const QString &to) {
                                          if (!std::exchange(waited, true)) {
                                              writeFile(paused, {});
                                              while (!QFileInfo::exists(go))
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                          }
                                          return moveFolderThrough(from, to);
                                      });
        _exit(ok ? 0 : 2);
    });
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(paused), TestSupport::kWaitBoundMs);
    const auto during = treeHash(m_userData);

    QString path;
    SavesFailure error;
    QVERIFY(!backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow.addSecs(60)));
    QCOMPARE(error.text(false), QStringLiteral("another launcher is restoring these saves"));
    const SavesRepairReport start = repairSaves(m_userData, {titleId});
    QCOMPARE(start.lockFailure.outcome, LockFile::Outcome::Held);
    QVERIFY(!start.anything());
    // A launcher started meanwhile finds what that restore left: its repair waits for the lock,
    // and "Back up now" with it, while the page says why.
    auto manager = makeManager();
    manager->setLockRetryInterval(20);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->repairWait() == RepairWait::Restore,
                             TestSupport::kWaitBoundMs);
    manager->backupNow();
    QVERIFY(!manager->busy());
    QCOMPARE(treeHash(m_userData), during);

    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);
    QVERIFY(backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow.addSecs(60)));
    QCOMPARE(treeHash(path), treeHash(home()));
    QCOMPARE(treeHash(live(QStringLiteral("1000"))),
             treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
    QVERIFY(!anyNameContains(path, QStringLiteral(".re")));
    // Its restore ended whole: nothing was left to repair, nor told.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->repairing(), TestSupport::kWaitBoundMs);
    QCOMPARE(finished.count(), 0);
#endif
}

void SavesLockTest::aRepairWaitsForTheLockHeldElsewhere()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    buildSaves();
    const QString partial =
        backupsRoot() + u'/' + QLatin1String(partialPrefix) + fixedStamp + QStringLiteral("_launcher");
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    const QString userData = m_userData;
    const QString saves = home();
    // A whole backup whose mark an ended launcher never took off makes the repair due.
    const QString marked = backupsRoot() + QStringLiteral("/20260101_120000");
    QVERIFY(copyFolder(home(), marked));
    QVERIFY(writeFile(marked + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    const pid_t other =
        holdTheLockInChild(userData, ready, go, [&](SavesLock &) { return copyFolder(saves, partial); });
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);
    const auto copying = treeHash(partial);

    // The repair waits for that launcher, and so do backups, restores and Play; the saves are
    // listed meanwhile.
    auto manager = makeManager();
    manager->setLockRetryInterval(20);
    const auto looks = countLooks(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->repairWait() == RepairWait::Lock,
                             TestSupport::kWaitBoundMs);
    QVERIFY(manager->repairing());
    QVERIFY(manager->isChangingFiles()); // Play waits
    QCOMPARE(manager->saves().size(), 3);
    manager->backupNow();
    QVERIFY(!manager->busy());
    const int seen = *looks;
    // it keeps looking, and keeps waiting
    QTRY_VERIFY_WITH_TIMEOUT(*looks >= seen + 3, TestSupport::kWaitBoundMs);
    QVERIFY(manager->repairing());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(partial), copying);

    // Its launcher ended without finishing it: a copy cut short, removed once the lock is free.
    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->repairing(), TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QVERIFY(!manager->isChangingFiles());
    QVERIFY(!QFileInfo::exists(partial));
    QCOMPARE(finished.count(), 0); // nothing of the player's was touched
    QCOMPARE(manager->repairNotice(), QString());
#endif
}

// This launcher's own copy before a launch holds the saves while the page lists them: the listing
// meets the copy half-written, and the look waits for it as this launcher's own work. No strip,
// no "another launcher", nothing settled or told; once the copy is whole the backups are listed
// again.
void SavesLockTest::aListingBesideThisLaunchersOwnCopyWaitsForIt()
{
    buildSaves();
    auto manager = makeManager();
    manager->setLockRetryInterval(20);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QSignalSpy repairing(manager.get(), &SaveManager::repairingChanged);
    const QString partial = backupsRoot() + u'/' + QLatin1String(partialPrefix) + fixedStamp;
    auto launchCopy = std::make_unique<SavesLock>(m_userData);
    QVERIFY(launchCopy->lock(nullptr));
    QVERIFY(copyFolder(home(), partial));
    manager->setLaunchPreparing(true);

    manager->refresh();
    // Play waits behind the copy
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->isChangingFiles(), TestSupport::kWaitBoundMs);
    QVERIFY(!manager->repairing());
    QCOMPARE(manager->repairWait(), RepairWait::NotWaiting);
    QCOMPARE(manager->repairWaitReason(), QString());
    QCOMPARE(manager->saves().size(), 3);
    QVERIFY(QFileInfo::exists(partial));

    QVERIFY(QDir().rename(partial, backupsRoot() + u'/' + fixedStamp));
    launchCopy.reset();
    manager->setLaunchPreparing(false);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && !manager->isChangingFiles(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(manager->backups().size(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(repairing.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(manager->repairNotice(), QString());
}

namespace {

// What keeps the repair from the saves' lock.
enum class Blocker { FileForBackupsFolder, FolderForLockFile, EndedHolder, AnotherComputer };

} // namespace

void SavesLockTest::aLockTheRepairCannotHaveIsWaitedFor_data()
{
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<LockFile::Outcome>("outcome");
    QTest::addColumn<RepairWait>("wait");
    QTest::newRow("a file where the backups' folder belongs")
        << Blocker::FileForBackupsFolder << LockFile::Outcome::CannotCreate << RepairWait::Disk;
    QTest::newRow("a folder where the lock file belongs (a full disk)")
        << Blocker::FolderForLockFile << LockFile::Outcome::CannotCreate << RepairWait::Disk;
#ifdef Q_OS_LINUX
    QTest::newRow("a lock left by an ended launcher on a full disk")
        << Blocker::EndedHolder << LockFile::Outcome::Abandoned << RepairWait::Disk;
#endif
    QTest::newRow("a lock held from another computer, however old")
        << Blocker::AnotherComputer << LockFile::Outcome::HeldFromAnotherComputer << RepairWait::Remote;
}

// A lock the repair cannot have, though no launcher of this computer holds it: none can be made
// (a full disk, a folder that cannot be written; here something else at its path), an ended
// launcher's cannot be replaced, or a launcher on another computer holds it (never taken over).
// Nothing is looked at or moved; the repair waits and looks again, Play, backups and restores
// wait with it, and the page names the lock file (and its holder) in either language, so that
// the user can clear it. Once cleared, the repair runs.
void SavesLockTest::aLockTheRepairCannotHaveIsWaitedFor()
{
    QFETCH(Blocker, blocker);
    QFETCH(LockFile::Outcome, outcome);
    QFETCH(RepairWait, wait);
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    const QString lockPath = SavesLock::path(m_userData);
    const QString file = QDir::toNativeSeparators(lockPath);
    // What stands in the lock's way is named, not taken for a full disk.
    QString reason = QStringLiteral("cannot create the lock file %1: %1 is a folder, not a file");
    QString russianReason = QStringLiteral("не удаётся создать файл блокировки %1: %1 — папка, а не файл");
    std::function<bool()> clear;
    if (blocker == Blocker::FileForBackupsFolder) {
        QVERIFY(writeFile(backupsRoot(), "not a folder"));
        clear = [this] { return QFile::remove(backupsRoot()); };
        const QString backups = QDir::toNativeSeparators(backupsRoot());
        reason = QStringLiteral("cannot create the lock file %1: ") + backups +
                 QStringLiteral(" is a file, not a folder");
        russianReason = QStringLiteral("не удаётся создать файл блокировки %1: ") + backups +
                        QStringLiteral(" — файл, а не папка");
    }
    QString backupError = reason.arg(file);
    if (blocker == Blocker::FolderForLockFile) {
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        clear = [lockPath] { return QDir(lockPath).removeRecursively(); };
    } else if (blocker == Blocker::AnotherComputer) {
        QVERIFY(QDir().mkpath(backupsRoot()));
        QVERIFY(writeFile(lockPath, "4242\nlauncher\nstudio-pc\n0123456789abcdef\n\n"));
        setModified(lockPath, QDateTime::currentDateTime().addDays(-2));
        clear = [lockPath] { return QFile::remove(lockPath); }; // as the page tells the user to
        reason = QStringLiteral("another launcher is using these saves from another computer, \"studio-pc\" "
                                "(process 4242 of \"launcher\"); close the launcher on that computer, or "
                                "delete %1 if none runs there any more");
        russianReason = QStringLiteral(
            "с этими сохранениями работает другой лаунчер с другого компьютера, «studio-pc» (процесс 4242 "
            "программы «launcher»); закройте лаунчер на том компьютере или удалите %1, если там он больше "
            "не работает");
        backupError =
            QStringLiteral("another launcher is backing up these saves from another computer, "
                           "\"studio-pc\" (process 4242 of \"launcher\"); close the launcher on that "
                           "computer, or delete %1 if none runs there any more")
                .arg(file);
    } else if (blocker == Blocker::EndedHolder) {
#ifdef Q_OS_LINUX
        const QString userData = m_userData;
        QCOMPARE(waitForChild(runInChild([&] {
                     SavesLock lock(userData);
                     _exit(lock.lock(nullptr) ? 0 : 2); // ends holding it
                 })),
                 0);
        // What the takeover must create cannot be.
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral(".rmlock/inside")));
        clear = [lockPath] { return QDir(lockPath + QStringLiteral(".rmlock")).removeRecursively(); };
        reason = QStringLiteral("the lock file %1 was left by a launcher that has ended and cannot be "
                                "replaced (is the disk full or the folder read-only?)");
        russianReason = QStringLiteral("файл блокировки %1 оставлен завершившимся лаунчером, и его не "
                                       "удаётся заменить (диск заполнен или папка только для чтения?)");
        backupError = reason.arg(file);
#endif
    }
    const auto before = treeHash(m_userData);

    const SavesRepairReport report = repairSaves(m_userData, {titleId});
    QCOMPARE(report.lockFailure.outcome, outcome);
    QVERIFY(!report.anything());
    QString path;
    SavesFailure error;
    QVERIFY(!backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow));
    QCOMPARE(error.text(false), backupError);
    SavesLock lock(m_userData);
    QVERIFY(!lock.lock(nullptr));
    QCOMPARE(lock.heldElsewhere(), outcome == LockFile::Outcome::HeldFromAnotherComputer);
    QCOMPARE(lock.outcome(), outcome);

    auto manager = makeManager();
    manager->setLockRetryInterval(20);
    const auto looks = countLooks(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->repairWait() == wait, TestSupport::kWaitBoundMs);
    QVERIFY(manager->repairing());
    QVERIFY(manager->isChangingFiles()); // Play waits
    QCOMPARE(manager->repairWaitReason(), reason.arg(file));
    QSignalSpy told(manager.get(), &SaveManager::repairingChanged);
    manager->setRussian(true);
    QCOMPARE(told.count(), 1);
    QCOMPARE(manager->repairWaitReason(), russianReason.arg(file));
    manager->backupNow();
    QVERIFY(!manager->busy());
    const int seen = *looks;
    // it keeps looking, and keeps waiting
    QTRY_VERIFY_WITH_TIMEOUT(*looks >= seen + 3, TestSupport::kWaitBoundMs);
    QCOMPARE(manager->repairWait(), wait);
    QCOMPARE(manager->repairWaitReason(), russianReason.arg(file));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(m_userData), before);

    QVERIFY(clear());
    QTRY_VERIFY_WITH_TIMEOUT(!manager->repairing(), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->repairWaitReason(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    QVERIFY(finished[0][0].toBool());
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
    QVERIFY(!QFileInfo::exists(live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
}

// A lock file that names no holder (the process ended between creating it and writing itself
// into it) is another launcher's only while that one may still be writing it.
void SavesLockTest::aLockThatNamesNoHolderIsTakenOnceOld()
{
    buildSaves();
    const QString lockPath = backupsRoot() + QStringLiteral("/.launcher-restore.lock");
    QVERIFY(writeFile(lockPath, {}));
    QString path;
    SavesFailure error;
    QVERIFY(!backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow));
    QCOMPARE(error.text(false), QStringLiteral("another launcher is backing up these saves"));
    setModified(lockPath, QDateTime::currentDateTime().addSecs(-60));
    QVERIFY2(backUpSaves(m_userData, QStringLiteral("_launcher"), &path, &error, fixedNow),
             qPrintable(error.text(false)));
    QCOMPARE(treeHash(path), treeHash(home()));
}

void SavesLockTest::aLookWaitsAMomentForTheLockFileToNameItsMaker_data()
{
    QTest::addColumn<int>("namedAfterMs"); // by the look's own clock
    QTest::addColumn<SavesLock::Holder>("told");
    QTest::newRow("named 50 ms after it was made") << 50 << SavesLock::Holder::Backup;
    QTest::newRow("named only after 200 ms") << 200 << SavesLock::Holder::None;
}

// Another launcher has just made the lock file and names itself in it a moment later. A look
// meanwhile waits up to 100 ms for the name: a name that comes within them is told by its work,
// and one that comes later is not guessed at. The look's clock is the test's, which names the
// holder at that moment of the look's own time: however slowly a busy machine runs the look, the
// name comes at the same point of its wait.
void SavesLockTest::aLookWaitsAMomentForTheLockFileToNameItsMaker()
{
    QFETCH(int, namedAfterMs);
    QFETCH(SavesLock::Holder, told);
    QVERIFY(QDir().mkpath(backupsRoot()));
    // What a launcher writes in the file once it has named itself.
    QByteArray name;
    {
        QLockFile maker(m_dir->path() + QStringLiteral("/maker.lock"));
        QVERIFY(maker.tryLock(0));
        QFile made(maker.fileName());
        QVERIFY(made.open(QIODevice::ReadOnly));
        name = made.readAll();
        maker.unlock();
    }
    const QString lockPath = SavesLock::path(m_userData);
    QVERIFY(writeFile(lockPath, {}));

    qint64 nowMs = 0;
    qint64 lastReadMs = -1;
    bool named = false;
    setLockNamingClock([&] {
        if (!named && nowMs >= namedAfterMs)
            named = writeFile(lockPath, name);
        lastReadMs = nowMs;
        return nowMs++;
    });
    const auto unhook = qScopeGuard([] { setLockNamingClock({}); });
    QCOMPARE(SavesLock::holderNow(m_userData), told);
    // The look waited for the name until it came or its time was up, and told what it found then.
    QVERIFY2(lastReadMs >= qMin(namedAfterMs, 100), qPrintable(QString::number(lastReadMs)));
    QCOMPARE(named, told != SavesLock::Holder::None);
}

#ifdef Q_OS_LINUX
namespace {

// Another launcher, forked from this one, that the two talk with a byte at a time. Hanging up
// ends its talk: what it waits to hear is nothing then, and it is waited for.
class OtherLauncher
{
public:
    explicit OtherLauncher(const std::function<void(OtherLauncher &thisLauncher)> &body)
    {
        if (pipe(m_down) != 0 || pipe(m_up) != 0)
            return;
        m_pid = runInChild([&] {
            ::close(m_down[1]);
            ::close(m_up[0]);
            m_inChild = true;
            body(*this);
        });
        ::close(m_down[0]);
        ::close(m_up[1]);
    }
    ~OtherLauncher() { hangUp(); }
    OtherLauncher(const OtherLauncher &) = delete;
    OtherLauncher &operator=(const OtherLauncher &) = delete;

    bool started() const { return m_pid > 0; }
    // Either side: false once the other has hung up.
    bool say(char byte) { return ::write(m_inChild ? m_up[1] : m_down[1], &byte, 1) == 1; }
    // Either side, waiting for it: 0 once the other has hung up.
    char hear()
    {
        char byte = 0;
        return ::read(m_inChild ? m_down[0] : m_up[0], &byte, 1) == 1 ? byte : 0;
    }
    // This launcher's side, never waiting: 0 when nothing has come, -1 once it has ended.
    int heardIfAny()
    {
        pollfd ready{m_up[0], POLLIN, 0};
        if (poll(&ready, 1, 0) != 1)
            return 0;
        const char byte = hear();
        return byte != 0 ? byte : -1;
    }
    // Its exit status (-1 when killed) once it has ended.
    int hangUp()
    {
        if (m_pid > 0) {
            ::close(m_down[1]);
            ::close(m_up[0]);
            m_status = waitForChild(std::exchange(m_pid, 0));
        }
        return m_status;
    }

private:
    int m_down[2] = {-1, -1};
    int m_up[2] = {-1, -1};
    pid_t m_pid = 0;
    int m_status = -1;
    bool m_inChild = false;
};

} // namespace
#endif

// Another launcher restores again and again while this one asks for the saves: whenever it is
// found holding them, at any moment of its taking or letting go, it is said to restore.
void SavesLockTest::aRestoringLauncherIsNeverSaidToBackUp()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    // The other launcher restores again and again; each time it holds the saves it waits until
    // this one has looked, so that every look that finds the saves held finds them held by a
    // restore, while the looks in between fall on every moment of its taking them.
    const QString userData = m_userData;
    OtherLauncher restorer([&](OtherLauncher &thisLauncher) {
        for (;;) {
            auto lock = std::make_unique<SavesLock>(userData);
            if (!lock->lockToRestore(nullptr))
                continue;
            if (thisLauncher.hear() != 'g')
                _exit(0);
            lock.reset(); // let go before saying so: the next look must not meet this hold
            if (!thisLauncher.say('r'))
                _exit(2);
        }
    });
    QVERIFY(restorer.started());
    int found = 0;
    QStringList said;
    for (int attempt = 0; attempt < 10000000 && found < 300; ++attempt) {
        SavesFailure failure;
        {
            SavesLock lock(m_userData);
            if (lock.lock(&failure) || !lock.heldElsewhere())
                continue;
        }
        ++found;
        const QString error = failure.text(false);
        if (error != QLatin1String("another launcher is restoring these saves") && !said.contains(error))
            said.append(error);
        QVERIFY(restorer.say('g'));
        QCOMPARE(restorer.hear(), 'r');
    }
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QStringLiteral(" | "))));
    QCOMPARE(found, 300);
#endif
}

// Another launcher backs up and restores in turn, and before each of its holds a restore killed
// while it held its mark has left that mark; this one looks at who holds the saves as fast as it
// can, through every moment of each taking, holding and letting go. No look tells a backup as a
// restore or a restore as a backup, and a look while the other holds the saves tells its work.
void SavesLockTest::aLookTellsEachHoldByItsWork()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    QVERIFY(QDir().mkpath(backupsRoot()));
    const QString mark = SavesLock::restoringMarkPath(m_userData);
    QCOMPARE(waitForChild(runInChild([&] {
                 LockFile killedRestore(mark);
                 _exit(killedRestore.tryLock(0) == LockFile::Outcome::Taken ? 0 : 2);
             })),
             0);
    QFile leftoverFile(mark);
    QVERIFY(leftoverFile.open(QIODevice::ReadOnly));
    const QByteArray leftover = leftoverFile.readAll();
    leftoverFile.close();

    const QString userData = m_userData;
    // Told b or r, it takes the saves for that work, says h, waits for g, lets go and says d.
    OtherLauncher other([&](OtherLauncher &thisLauncher) {
        for (char work = thisLauncher.hear(); work != 'q'; work = thisLauncher.hear()) {
            if (work == 0 || !writeFile(mark, leftover))
                _exit(2);
            {
                SavesLock lock(userData);
                const bool taken = work == 'r' ? lock.lockToRestore(nullptr) : lock.lock(nullptr);
                if (!taken || !thisLauncher.say('h') || thisLauncher.hear() != 'g')
                    _exit(3);
            }
            if (!thisLauncher.say('d'))
                _exit(4);
        }
        _exit(0);
    });
    QVERIFY(other.started());

    const auto nameOf = [](SavesLock::Holder holder) {
        return holder == SavesLock::Holder::Restore  ? QStringLiteral("a restore")
               : holder == SavesLock::Holder::Backup ? QStringLiteral("a backup")
                                                     : QStringLiteral("nobody");
    };
    constexpr int holds = 300;
    for (int hold = 0; hold < holds; ++hold) {
        const bool restores = hold % 3 == 2;
        const SavesLock::Holder work = restores ? SavesLock::Holder::Restore : SavesLock::Holder::Backup;
        QVERIFY(other.say(restores ? 'r' : 'b'));
        bool holding = false; // between its h and this launcher's g
        for (;;) {
            const SavesLock::Holder seen = SavesLock::holderNow(m_userData);
            // While it holds them for sure, nothing but its work; before and after, nothing else.
            if (seen != work && (holding || seen != SavesLock::Holder::None))
                QFAIL(qPrintable(QStringLiteral("hold %1 of %2: %3 told as %4")
                                     .arg(hold)
                                     .arg(holds)
                                     .arg(nameOf(work), nameOf(seen))));
            if (std::exchange(holding, false))
                QVERIFY(other.say('g'));
            const int said = other.heardIfAny();
            QVERIFY2(said >= 0, "the other launcher ended");
            if (said == 'd')
                break;
            holding = said == 'h';
        }
    }
    QVERIFY(other.say('q'));
    QCOMPARE(other.hangUp(), 0);
#endif
}

void SavesLockTest::everyLookJudgesAMarkAlike_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("restores"); // the mark names the holder of the saves' lock
    const QByteArray holder = lockFileOfThisProcess();
    QVERIFY(!holder.isEmpty());
    // An earlier launcher's mark is a copy of the lock file its restore held.
    QTest::newRow("the holder's") << holder << true;
    QTest::newRow("another process's") << withLine(holder, 0, "1") << false;
    QTest::newRow("another program's, given the holder's id since")
        << withLine(holder, 1, "another-program") << false;
    QTest::newRow("another computer's, by its name") << withLine(holder, 2, "elsewhere") << false;
    QTest::newRow("another computer's, by its id") << withLine(holder, 3, "elsewhere") << false;
    QTest::newRow("the holder's id, from an earlier start of the computer")
        << withLine(holder, 4, "earlier") << false;
    QTest::newRow("one that names nobody") << QByteArray() << false;
    QTest::newRow("the first launchers' word") << QByteArray("restore") << false;
}

// Whether the restore's mark names the holder of the saves' lock is one judgement for every look:
// the words of another launcher's work and the repair's look for what an ended restore left.
void SavesLockTest::everyLookJudgesAMarkAlike()
{
    QFETCH(QByteArray, mark);
    QFETCH(bool, restores);
    QVERIFY(QDir().mkpath(backupsRoot()));
    QLockFile lock(SavesLock::path(m_userData));
    QVERIFY(lock.tryLock(0));
    QVERIFY(writeFile(SavesLock::restoringMarkPath(m_userData), mark));
    QCOMPARE(SavesLock::holderNow(m_userData),
             restores ? SavesLock::Holder::Restore : SavesLock::Holder::Backup);
    QCOMPARE(hasLeftoversToRemove(m_userData, {titleId}), !restores);
}

// This launcher's restore asked for while its own backup holds the saves is refused as its own
// work without ever marking the saves as restored: another launcher that looks meanwhile tells
// the backup each time.
void SavesLockTest::aRestoreBesideThisLaunchersOwnBackupNeverMarksIt()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    QVERIFY(QDir().mkpath(backupsRoot()));
    const QString userData = m_userData;
    // Forked before the backup: a child of its holder would take the hold for its own.
    OtherLauncher looker([&](OtherLauncher &thisLauncher) {
        if (thisLauncher.hear() != 's')
            _exit(2);
        char verdict = 'b';
        for (int look = 0; look < 3000 && verdict == 'b'; ++look) {
            switch (SavesLock::holderNow(userData)) {
            case SavesLock::Holder::Backup:
                break;
            case SavesLock::Holder::Restore:
                verdict = 'r';
                break;
            case SavesLock::Holder::None:
                verdict = 'n';
                break;
            }
        }
        _exit(thisLauncher.say(verdict) ? 0 : 3);
    });
    QVERIFY(looker.started());

    SavesLock backup(m_userData);
    QVERIFY(backup.lock(nullptr));
    QVERIFY(looker.say('s'));
    int verdict = 0;
    while ((verdict = looker.heardIfAny()) == 0) {
        SavesLock restore(m_userData);
        SavesFailure failure;
        QVERIFY(!restore.lockToRestore(&failure));
        QVERIFY(restore.heldByThisLauncher());
        QCOMPARE(failure.kind, SavesFailure::Kind::OwnWorkRunning);
    }
    QCOMPARE(char(verdict), 'b'); // r: told as a restore, n: not told at all
#endif
}

void SavesLockTest::anotherLaunchersHoldIsFollowed_data()
{
    QTest::addColumn<QString>("step"); // where the other launcher stops while it holds the saves
    QTest::addColumn<bool>("restores");
    QTest::newRow("its backup") << "backup" << false;
    QTest::newRow("its safety copy before a restore") << "safety copy" << true;
    QTest::newRow("its swap") << "swap" << true;
    QTest::newRow("its removal of the set-aside saves") << "removal" << true;
}

// A launcher left open beside another that takes the saves: without any call, its manager says
// that they are held and what for, for as long as the other holds them, and its own backup and
// restore wait meanwhile: each press is refused at once, for the application to name the other's
// work, and starts nothing. A holder killed while it holds them (the first two steps) holds
// nothing from then on.
void SavesLockTest::anotherLaunchersHoldIsFollowed()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    QFETCH(QString, step);
    QFETCH(bool, restores);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    auto manager = makeManager();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->backupsListed(), TestSupport::kWaitBoundMs);
    QVERIFY(!manager->heldElsewhere());
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    const QString userData = m_userData;
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    pid_t other = 0;
    if (step == QLatin1String("backup") || step == QLatin1String("safety copy")) {
        other = holdTheLockInChild(
            userData, ready, go, [](SavesLock &) { return true; }, restores ? Work::Restore : Work::Backup);
    } else {
        other = runInChild([&] {
            bool waited = false;
            const auto stopHere = [&](bool here) {
                if (here && !std::exchange(waited, true))
                    stopUntilGo(ready, go);
            };
            const bool ok = restoreBackup(
                userData, {titleId}, backup, nullptr, fixedNow,
                [&](const QString &from, const QString &to) {
                    stopHere(step == QLatin1String("swap"));
                    return moveFolderThrough(from, to);
                },
                nullptr, {},
                [&](const QString &root, const QString &path, FileFailure *failure) {
                    stopHere(step == QLatin1String("removal"));
                    return removeInside(root, path, failure);
                });
            _exit(ok && waited ? 0 : 2);
        });
    }
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);

    QTRY_VERIFY_WITH_TIMEOUT(manager->heldElsewhere(), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->restoredElsewhere(), restores);
    QVERIFY(!manager->repairing());
    QCOMPARE(manager->backupAction(), SavesAction::Waits);
    QCOMPARE(manager->restoreAction(), SavesAction::Waits);
    QSignalSpy refused(manager.get(), &SaveManager::refusedWhileWaiting);
    QVERIFY(!manager->askRestore(QDir::toNativeSeparators(backup)));
    QVERIFY(!manager->restoreAsked());
    manager->restore(QDir::toNativeSeparators(backup));
    manager->backupNow();
    QCOMPARE(refused.size(), 3);
    QVERIFY(!manager->busy() && !manager->operationRunning());
    QCOMPARE(finished.size(), 0);
    QVERIFY(manager->heldElsewhere());

    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->heldElsewhere(), TestSupport::kWaitBoundMs);
    QVERIFY(!manager->restoredElsewhere());
#endif
}

// A look at who holds the saves tells another launcher's hold, by what it does, and never this
// launcher's own; the lock's folder is watched, so that a lock taken or let go is told with no slow
// look at all.
void SavesLockTest::theWatchTellsATakingAtOnce()
{
    buildSaves();
    QVERIFY(QDir().mkpath(backupsRoot()));
    {
        SavesLock own(m_userData);
        QVERIFY(own.lockToRestore(nullptr));
        QCOMPARE(SavesLock::holderNow(m_userData), SavesLock::Holder::None);
    }
    // Taken before the watch begins, so that its first look finds it held.
    QLockFile lock(SavesLock::path(m_userData));
    QVERIFY(lock.tryLock(0));
    SavesLockWatch watch;
    watch.setPollInterval(24 * 60 * 60 * 1000);
    watch.watchLockOf(m_userData);
    QCOMPARE(SavesLock::holderNow(m_userData), SavesLock::Holder::Backup);
    QTRY_COMPARE_WITH_TIMEOUT(watch.holder(), SavesLock::Holder::Backup, TestSupport::kWaitBoundMs);
    lock.unlock();
    QCOMPARE(SavesLock::holderNow(m_userData), SavesLock::Holder::None);
    QTRY_COMPARE_WITH_TIMEOUT(watch.holder(), SavesLock::Holder::None, TestSupport::kWaitBoundMs);

    QLockFile mark(SavesLock::restoringMarkPath(m_userData));
    QVERIFY(mark.tryLock(0));
    QVERIFY(lock.tryLock(0));
    QCOMPARE(SavesLock::holderNow(m_userData), SavesLock::Holder::Restore);
    QTRY_COMPARE_WITH_TIMEOUT(watch.holder(), SavesLock::Holder::Restore, TestSupport::kWaitBoundMs);
    lock.unlock();
    mark.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(watch.holder(), SavesLock::Holder::None, TestSupport::kWaitBoundMs);
}

// A launcher left open beside another that backs the saves up, then restores one slot: once the
// other lets the saves go, each time, the lists show what it made, with no call (its backup; the
// restore's safety copy and the slot it put back), and the backups measured before are not walked
// again.
void SavesLockTest::anotherLaunchersWorkIsListedOnceItLetsGo()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    auto manager = makeManager();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->backupsListed(), TestSupport::kWaitBoundMs);
    QCOMPARE(valuesOf(manager->saves(), QStringLiteral("dir")).size(), 3);
    auto walks = std::make_shared<std::atomic_int>(0);
    manager->setBeforeBackupWalk([walks] { ++*walks; });

    const QString userData = m_userData;
    const QString ready = m_dir->path() + QStringLiteral("/ready");
    const QString go = m_dir->path() + QStringLiteral("/go");
    // Each is seen holding the saves before it lets them go: a hold shorter than a look at the
    // lock is not the case here.
    const auto letGo = [&](pid_t other) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), TestSupport::kWaitBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(manager->heldElsewhere(), TestSupport::kWaitBoundMs);
        QVERIFY(writeFile(go, {}));
        QCOMPARE(waitForChild(other), 0);
        QVERIFY(QFile::remove(ready) && QFile::remove(go));
    };
    const auto listed = [&](const QString &folder) {
        return settled(*manager) &&
               valuesOf(manager->backups(), QStringLiteral("path")).contains(QDir::toNativeSeparators(folder));
    };

    const QString itsBackup = backupsRoot() + QStringLiteral("/20260314_092753_launcher");
    letGo(runInChild([&] {
        const bool ok = backUpSaves(userData, QStringLiteral("_launcher"), nullptr, nullptr, fixedNow.addSecs(60),
                                    nullptr, [&](const QString &, FileFailure *) {
                                        stopUntilGo(ready, go);
                                        return true;
                                    });
        _exit(ok ? 0 : 2);
    }));
    QVERIFY(QFileInfo(itsBackup).isDir());
    QTRY_VERIFY_WITH_TIMEOUT(listed(itsBackup), TestSupport::kWaitBoundMs);
    QCOMPARE(walks->load(), 1);
    QCOMPARE(manager->backupsCount(), 2);

    const QString safetyCopy = backupsRoot() + QStringLiteral("/20260314_092853_before_restore");
    letGo(runInChild([&] {
        bool stopped = false;
        const bool ok = restoreBackup(userData, {titleId}, backup, nullptr, fixedNow.addSecs(120),
                                      [&](const QString &from, const QString &to) {
                                          if (!std::exchange(stopped, true))
                                              stopUntilGo(ready, go);
                                          return moveFolderThrough(from, to);
                                      });
        _exit(ok ? 0 : 2);
    }));
    QVERIFY(QFileInfo(safetyCopy).isDir());
    QTRY_VERIFY_WITH_TIMEOUT(listed(safetyCopy), TestSupport::kWaitBoundMs);
    QCOMPARE(walks->load(), 2);
    QCOMPARE(manager->backupsCount(), 3);
    // User 1000's slots are the backup's one now; user 2000's stays.
    QStringList slots = valuesOf(manager->saves(), QStringLiteral("dir"));
    slots.sort();
    QCOMPARE(slots, QStringList({QStringLiteral("S"), QStringLiteral("SAVE0")}));
    QVERIFY(!manager->isChangingFiles());
#endif
}

// Another launcher's backup and restore of one small slot hold the saves for milliseconds, maybe
// never seen held: the open page lists each all the same, once, without a call; so does this
// launcher's own work, and the figures file its listings write sets off nothing more.
void SavesLockTest::eachChangeOfTheSavesIsListedOnce_data()
{
    QTest::addColumn<bool>("backupAtStart");
    QTest::newRow("beside a backup") << true;
    // The other launcher's first backup makes the backups folder, which nothing watched before.
    QTest::newRow("no backups folder yet") << false;
}

void SavesLockTest::eachChangeOfTheSavesIsListedOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    QFETCH(bool, backupAtStart);
    buildSaves();
    const int atStart = backupAtStart ? 1 : 0;
    // Restored from: the one at the start, else the other launcher's first backup.
    const QString backup = backupAtStart ? buildOneSlotBackup()
                                         : backupsRoot() + u'/' + backupStamp(fixedNow.addSecs(60)) +
                                               QStringLiteral("_launcher");
    const ListingCount listings;
    auto manager = makeManager();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->backupsListed(), TestSupport::kWaitBoundMs);
    QCOMPARE(listings.count(), 1);
    auto walks = std::make_shared<std::atomic_int>(0);
    manager->setBeforeBackupWalk([walks] { ++*walks; });
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    const QString userData = m_userData;
    const auto inChild = [](const std::function<bool()> &work) {
        return waitForChild(runInChild([&work] { _exit(work() ? 0 : 2); })) == 0;
    };
    struct Step
    {
        const char *what;
        const char *suffix; // of the backup it makes
        std::function<bool(const QDateTime &)> make;
    };
    const Step steps[] = {
        {"another launcher's backup", "_launcher",
         [&](const QDateTime &at) {
             return inChild(
                 [&] { return backUpSaves(userData, QStringLiteral("_launcher"), nullptr, nullptr, at); });
         }},
        {"another launcher's restore", "_before_restore",
         [&](const QDateTime &at) {
             return inChild([&] { return restoreBackup(userData, {titleId}, backup, nullptr, at); });
         }},
        {"this launcher's backup", "_launcher",
         [&](const QDateTime &at) {
             manager->setClock([at] { return at; });
             manager->backupNow();
             return QTest::qWaitFor([&] { return !finished.isEmpty(); }, TestSupport::kWaitBoundMs) &&
                    finished.takeFirst().at(0).toBool();
         }},
        {"this launcher's restore", "_before_restore",
         [&](const QDateTime &at) {
             manager->setClock([at] { return at; });
             manager->restore(QDir::toNativeSeparators(backup));
             return QTest::qWaitFor([&] { return !finished.isEmpty(); }, TestSupport::kWaitBoundMs) &&
                    finished.takeFirst().at(0).toBool();
         }},
    };
    // Rounds, so that each kind of change comes after each other kind's listing.
    int changes = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Step &step : steps) {
            const QDateTime at = fixedNow.addSecs(60 * (1 + changes));
            const QString made =
                QDir::toNativeSeparators(backupsRoot() + u'/' + backupStamp(at) + QLatin1String(step.suffix));
            QVERIFY2(step.make(at), step.what);
            ++changes;
            const bool listed = QTest::qWaitFor(
                [&] {
                    return settled(*manager) &&
                           valuesOf(manager->backups(), QStringLiteral("path")).contains(made);
                },
                TestSupport::kWaitBoundMs);
            QVERIFY2(listed,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QLatin1String(step.what))));
            // Only the new backup is walked; one listing a change, none set off by another.
            QCOMPARE(walks->load(), changes);
            QCOMPARE(listings.count(), 1 + changes);
            QCOMPARE(manager->backupsCount(), atStart + changes);
        }
    }
    // User 1000's slots are the restored backup's; user 2000's stay.
    QStringList slots = valuesOf(manager->saves(), QStringLiteral("dir"));
    slots.sort();
    QCOMPARE(slots, backupAtStart ? QStringList({QStringLiteral("S"), QStringLiteral("SAVE0")})
                                  : QStringList({QStringLiteral("SAVE0"), QStringLiteral("SAVE0"),
                                                 QStringLiteral("SAVE1")}));
#endif
}

void SavesLockTest::whatAPressDoesFollowsTheSaves_data()
{
    QTest::addColumn<bool>("game");
    QTest::addColumn<bool>("gameRuns");
    QTest::addColumn<bool>("ownBackup");     // this launcher's backup is under way
    QTest::addColumn<bool>("heldElsewhere"); // another launcher backs the saves up
    QTest::addColumn<bool>("repairWaits");   // for the game to end
    QTest::addColumn<SavesAction>("backup");
    QTest::addColumn<SavesAction>("restore");
    using A = SavesAction;
    QTest::newRow("no game") << false << false << false << false << false << A::Off << A::Off;
    QTest::newRow("free") << true << false << false << false << false << A::Acts << A::Acts;
    QTest::newRow("the game runs") << true << true << false << false << false << A::Acts << A::Off;
    QTest::newRow("its own backup") << true << false << true << false << false << A::Busy << A::Busy;
    QTest::newRow("its own backup, the game running")
        << true << true << true << false << false << A::Busy << A::Busy;
    QTest::newRow("another launcher's backup")
        << true << false << false << true << false << A::Waits << A::Waits;
    QTest::newRow("another launcher's backup, the game running")
        << true << true << false << true << false << A::Waits << A::Off;
    QTest::newRow("a repair waiting for the game")
        << true << true << false << false << true << A::Waits << A::Off;
}

// What a press of Back up now and of Restore does is the manager's to say, and its presses act by
// it: a wait is refused at once, for the application to say why; this launcher's own work and a
// restore while the game runs start nothing either. Each change is told once.
void SavesLockTest::whatAPressDoesFollowsTheSaves()
{
#ifndef Q_OS_LINUX
    QSKIP("the repair's fixture is cut short by ending a forked process");
#else
    QFETCH(bool, game);
    QFETCH(bool, gameRuns);
    QFETCH(bool, ownBackup);
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, repairWaits);
    QFETCH(SavesAction, backup);
    QFETCH(SavesAction, restore);
    buildSaves();
    const QString slotBackup = buildOneSlotBackup();
    if (repairWaits)
        QVERIFY(restoreEndingBetweenTheMoves(m_userData, slotBackup));
    SaveManager manager;
    manager.setRussian(false);
    manager.setGameRunningCheck([gameRuns] { return gameRuns; });
    std::optional<HeldClock> clock;
    if (ownBackup)
        clock.emplace(manager);
    manager.setGame(game ? &m_profile : nullptr, game ? m_userData : QString());
    manager.setLocked(gameRuns);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isChangingFiles() || manager.repairWait() == RepairWait::Game,
                             TestSupport::kWaitBoundMs);
    QCOMPARE(manager.repairing(), repairWaits);
    if (game) {
        manager.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(manager) && manager.backupsListed(), TestSupport::kWaitBoundMs);
    }
    QSignalSpy actionsChanged(&manager, &SaveManager::actionsChanged);
    const auto before = std::pair(manager.backupAction(), manager.restoreAction());
    QLockFile otherLauncher(SavesLock::path(m_userData));
    if (heldElsewhere) {
        QVERIFY(otherLauncher.tryLock(0));
        QTRY_VERIFY_WITH_TIMEOUT(manager.heldElsewhere(), TestSupport::kWaitBoundMs);
    }
    if (ownBackup) {
        manager.backupNow();
        QVERIFY(manager.operationRunning());
    }
    QCOMPARE(manager.backupAction(), backup);
    QCOMPARE(manager.restoreAction(), restore);
    QCOMPARE(actionsChanged.size(), before == std::pair(backup, restore) ? 0 : 1);

    QSignalSpy refused(&manager, &SaveManager::refusedWhileWaiting);
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    const bool wasBusy = manager.busy();
    manager.restore(QDir::toNativeSeparators(slotBackup));
    QCOMPARE(refused.size(), restore == SavesAction::Waits ? 1 : 0);
    // While the game runs a restore is refused with words of its own.
    QCOMPARE(finished.size(), restore == SavesAction::Off && game ? 1 : 0);
    QCOMPARE(manager.busy(), wasBusy || restore == SavesAction::Acts);
    if (restore == SavesAction::Acts)
        return;
    refused.clear();
    manager.backupNow();
    QCOMPARE(refused.size(), backup == SavesAction::Waits ? 1 : 0);
    QCOMPARE(manager.busy(), wasBusy || backup == SavesAction::Acts);
#endif
}

SAVES_TEST_MAIN(SavesLockTest)

#include "tst_saveslock.moc"
