// Saves and backups: listing, backup names, one operation at a time, and restores that either
// put every byte back or leave the tree exactly as it was.

#include "editionbuilder.h"
#include "fakegame.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "diagnostics/systeminfo.h"
#include "game/fileutils.h"
#include "game/gameprofile.h"
#include "game/platformqt.h"
#include "launch/processmanager.h"
#include "platform/status.h"
#include "saves/repairrecord_p.h"
#include "saves/savefields_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"
#include "saves/savemessages_p.h"
#include "saves/saverepair.h"
#include "saves/saverestore.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"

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

namespace {

const QString titleId = QStringLiteral("ZKVA40021");
const QString otherTitleId = QStringLiteral("ZKVA51873");
const QDateTime fixedNow(QDate(2026, 3, 14), QTime(9, 26, 53));
const QString fixedStamp = QStringLiteral("20260314_092653");
// What the English reason says of a busy folder, the scripted moves' failure.
const QString busyText = QStringLiteral("the file or folder is busy (errno %1)").arg(EBUSY);

// Every entry under root by relative path: folders as "dir", links by their target, files by content.
QMap<QString, QByteArray> treeHash(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // What every listing keeps of the backups it met (and the write's own files), which no
        // restore or repair touches.
        if (info.fileName().startsWith(QLatin1String(".launcher-backup-figures")))
            continue;
        const QString key = QDir(root).relativeFilePath(path);
        if (info.isSymLink()) {
            tree.insert(key, "link:" + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            tree.insert(key, "dir");
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            tree.insert(key, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
    }
    return tree;
}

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

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Moves a folder's own time an hour back, so that a later change at its top gives it another
// time even where timestamps are coarse.
void ageFolder(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(path.toStdU16String());
    const auto time = std::filesystem::last_write_time(folder, error);
    QVERIFY(!error);
    std::filesystem::last_write_time(folder, time - std::chrono::hours(1), error);
    QVERIFY(!error);
}

// A save slot with the param.sfo texts, an icon when asked, and one data file of the given bytes.
void writeSlot(const QString &slotPath, const QString &title, bool withIcon, const QByteArray &data)
{
    if (!title.isNull()) {
        QVERIFY(writeFile(slotPath + QStringLiteral("/sce_sys/param.sfo"),
                          buildParamSfo({{QStringLiteral("MAINTITLE"), title},
                                         {QStringLiteral("SUBTITLE"), title + QStringLiteral(" sub")},
                                         {QStringLiteral("DETAIL"), title + QStringLiteral(" detail")}})));
    }
    if (withIcon)
        QVERIFY(writeFile(slotPath + QStringLiteral("/sce_sys/icon0.png"), pngPicture(8, 8)));
    QVERIFY(writeFile(slotPath + QStringLiteral("/data.bin"), data));
}

QString slotPath(const QString &root, const QString &user, const QString &title, const QString &slot)
{
    return QStringLiteral("%1/%2/savedata/%3/%4").arg(root, user, title, slot);
}

bool anyNameContains(const QString &root, const QString &part)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().contains(part))
            return true;
    }
    return false;
}

// A folder chain below under whose path reaches totalLength characters, with one file at its
// end: a copy of it to a longer path breaks half-way on Linux's path length limit.
void addTreeTooDeepToCopy(const QString &under, qsizetype totalLength)
{
    QString deep = under;
    while (deep.size() < totalLength)
        deep += QLatin1Char('/') + QString(qMin<qsizetype>(200, totalLength - deep.size()), QLatin1Char('d'));
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(writeFile(deep + QStringLiteral("/x"), "deep"));
}

// No listing, backup or restore is under way.
bool settled(const SaveManager &manager)
{
    return !manager.busy() && !manager.backupsLoading();
}

// Counts the manager's looks for a repair that found one due (each asks whether the game runs
// first), so that a test sees the repair look again rather than guess how long that takes.
std::shared_ptr<std::atomic_int> countLooks(SaveManager &manager)
{
    auto looks = std::make_shared<std::atomic_int>(0);
    manager.setGameRunningCheck([looks] {
        ++*looks;
        return false;
    });
    return looks;
}

// Keeps the manager's backups and restores waiting in its clock until the gate is released.
// Holds the manager's next backup or restore at its reading of the clock until released, and
// lets it go at the end of the scope whatever the test did.
struct HeldClock
{
    explicit HeldClock(SaveManager &manager)
    {
        manager.setClock([this] {
            gate.acquire();
            return fixedNow;
        });
    }
    ~HeldClock() { release(); }
    void release()
    {
        if (!std::exchange(released, true))
            gate.release();
    }

    QSemaphore gate;
    bool released = false;
};

// A move that fails on the listed call numbers (1-based) and moves for real otherwise.
struct ScriptedMove
{
    QList<int> failingCalls;
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    Platform::Status operator()(const QString &from, const QString &to) const
    {
        if (failingCalls.contains(++*calls))
            return Platform::failure(EBUSY);
        return moveFolderThrough(from, to);
    }
};

// A move as between two volumes, the saves on one and the backups on the other (a saves folder
// that is a link to another drive): a rename across them fails with the system's cross-device
// error, as a real one does.
struct CrossVolumeMove
{
    QString home;

    Platform::Status operator()(const QString &from, const QString &to) const
    {
#ifdef Q_OS_WIN
        constexpr int crossDevice = 17; // ERROR_NOT_SAME_DEVICE
#else
        constexpr int crossDevice = EXDEV;
#endif
        if (isInsideFolder(home, from) != isInsideFolder(home, to))
            return Platform::failure(crossDevice);
        return moveFolderThrough(from, to);
    }
};

#ifdef Q_OS_LINUX
// Runs body in a forked copy of this process, which stands for a launcher that is killed (it
// ends with _exit(0) where the test cuts it short) or keeps running beside this one; returns the
// child's exit code, or its pid when wait is false.
pid_t runInChild(const std::function<void()> &body)
{
    QThreadPool::globalInstance()->waitForDone(); // no pool thread holds a lock the child needs
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(1); // the work was to be cut short
    }
    return child;
}

int waitForChild(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
        if (!QTest::qWaitFor([&manager] { return !manager.isChangingFiles(); }, 60000))
            return 2;
        QThreadPool::globalInstance()->waitForDone();
        std::printf("1\n");
        return 0;
    }
    manager.setLockRetryInterval(5);
    const auto counted = countLooks(manager);
    manager.setGame(&profile, userData);
    if (!QTest::qWaitFor([&counted, looks] { return *counted >= looks; }, 60000))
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
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        traced.error = QStringLiteral("strace is not installed (./setup.sh test installs it)");
        return traced;
    }
    const QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace"));
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Every call that takes a path, from every thread of the child.
    child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"), QStringLiteral("trace=%file"),
                         QStringLiteral("-o"), tracePath, QCoreApplication::applicationFilePath(),
                         QString::fromLatin1(looksMode), userData, QString::number(looks)});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        traced.error = QStringLiteral("the traced looks failed: ") + QString::fromLocal8Bit(child.readAllStandardError());
        return traced;
    }
    traced.looks = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toInt();
    QFile trace(tracePath);
    if (!trace.open(QIODevice::ReadOnly)) {
        traced.error = QStringLiteral("no trace: ") + trace.errorString();
        return traced;
    }
    const QString backupsFolder = QLatin1Char('"') + userData + QStringLiteral("/savedata_backups\"");
    const QRegularExpression namesABackup(QStringLiteral("\"([^\"]*/)?%1").arg(traceableBackupName(0).left(9)));
    for (const QString &line : QString::fromUtf8(trace.readAll()).split(u'\n')) {
        if (line.contains(backupsFolder) && line.contains(QLatin1String("O_DIRECTORY")))
            ++traced.listings;
        if (namesABackup.match(line).hasMatch())
            traced.backupCalls.append(line);
    }
    return traced;
}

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

// Another launcher holding the saves' lock: in a forked child it takes the lock, does work with
// it, writes the file ready and waits for the file go, then ends as a killed launcher ends.
enum class Work { Backup, Restore };
pid_t holdTheLockInChild(const QString &userData, const QString &ready, const QString &go,
                         const std::function<bool(SavesLock &)> &work, Work kind = Work::Backup)
{
    return runInChild([&] {
        SavesLock lock(userData);
        const bool taken = kind == Work::Restore ? lock.lockToRestore(nullptr) : lock.lock(nullptr);
        if (!taken || !work(lock))
            _exit(2);
        writeFile(ready, {});
        while (!QFileInfo::exists(go))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        _exit(0);
    });
}

// In the child: ends the process the moment condition holds, wherever its work has got to.
void exitOnceTrue(std::function<bool()> condition)
{
    std::thread([condition = std::move(condition)] {
        while (!condition())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        _exit(0);
    }).detach();
}

// A restore of backup whose process ends between the first item's two moves.
bool restoreEndingBetweenTheMoves(const QString &userData, const QString &backup)
{
    const pid_t restore = runInChild([&] {
        int moves = 0;
        restoreBackup(userData, {titleId}, backup, nullptr, fixedNow,
                      [&](const QString &from, const QString &to) {
                          const Platform::Status status = moveFolderThrough(from, to);
                          if (++moves == 1)
                              _exit(0);
                          return status;
                      });
    });
    return waitForChild(restore) == 0;
}
#endif

// The lines of the restore's journal beside the backups, empty when there is none.
QByteArray journalText(const QString &userData)
{
    QFile file(userData + QStringLiteral("/savedata_backups/.launcher-restore"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names directly in folder that start with prefix.
QStringList namesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class SavesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listSavesReadsUsersTitlesAndSlots();
    void backupTimeFromName_data();
    void backupTimeFromName();
    void listBackupsCountsOnlyTheGamesSaves();
    void uniquePathSkipsTakenNames();
    void listingMeasuresOnlyNewOrChangedBackups();
    void spoiledFiguresCostOnlyAWalk_data();
    void spoiledFiguresCostOnlyAWalk();
    void keptFiguresAreNeitherBackupNorSaveNorLeftover();
    void linksInsideBackupsAreNeverFollowed();

    void refreshWithoutGameDoesNothing();
    void onlyTheLatestRefreshApplies();
    void aListingOfThePreviousGameNeverFillsTheNext();
    void mapsAndPropertiesFollowTheLanguage();
    void setLockedAlwaysNotifies();
    void propertiesNotifyOncePerChange_data();
    void propertiesNotifyOncePerChange();
    void destroyedWhileABackupRuns();
    void savesShowBeforeTheBackupsAreMeasured();
    void aRefreshWalksOnlyNewBackups();
    void cancelledJobsStopAndReportNothing_data();
    void cancelledJobsStopAndReportNothing();

    void backupWithoutSavesFolderFails();
    void backupsInTheSameSecondGetDistinctNames();
    void runningOperationBlocksAnotherUntilItEnds();
    void incompleteBackupIsNeverListed_data();
    void incompleteBackupIsNeverListed();
    void aBackupBeingWrittenIsNeverListed();
    void partialFoldersAreHiddenByTheirName_data();
    void partialFoldersAreHiddenByTheirName();
    void aCopyAcrossVolumesStopsWhenCancelled();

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
    void aRestoreRunningInAnotherLauncherIsLeftAlone();
    void aBackupBesideARestoreInAnotherLauncherSaysSo();
    void aRepairWaitsForTheLockHeldElsewhere();
    void theLooksReadTheBackupsFolderOnceByName();
    void aListingBesideThisLaunchersOwnCopyWaitsForIt();
    void noticesSayFailuresInTheirLanguage_data();
    void noticesSayFailuresInTheirLanguage();
    void aFailureReadBackFromItsRecordIsWhole();
    void aRestoreInItsSafetyCopySaysItRestores();
    void whatAKilledRestoreLeftBesideTheLockGoesAtTheNextStart();
    void aLockTheRepairCannotHaveIsWaitedFor_data();
    void aLockTheRepairCannotHaveIsWaitedFor();
    void aLockThatNamesNoHolderIsTakenOnceOld();
    void theRepairWaitsForTheEventLoopAndTheGame();
    void gameStartedLaterRefusesTheRestore();
    void theRepairsNoticeStaysUntilDismissed_data();
    void theRepairsNoticeStaysUntilDismissed();
    void theNoticeOfTheGameChosenBeforeNamesIt();
    void aClosingWindowStopsTheRepairAtASafePoint();
    void closingStopsASetAsideRemovalAtTheNextFile_data();
    void closingStopsASetAsideRemovalAtTheNextFile();
    void namesThatAreNoValidTextRoundTrip();

    void aNoticeIsToldUntilAWindowHasShownIt_data();
    void aNoticeIsToldUntilAWindowHasShownIt();
    void aRecordThatCannotBeToldIsSetAsideAndSaysSo_data();
    void aRecordThatCannotBeToldIsSetAsideAndSaysSo();
    void aRecordThatCannotBeWrittenKeepsTheJournal();
    void recordsAndJournalsKeepEveryName_data();
    void recordsAndJournalsKeepEveryName();
    void theLookDecidesWhatIsDue_data();
    void theLookDecidesWhatIsDue();
    void aRestoringLauncherIsNeverSaidToBackUp();

private:
    void buildSaves();
    QString buildOneSlotBackup();
    QString home() const { return m_userData + QStringLiteral("/home"); }
    QString live(const QString &user) const
    {
        return home() + u'/' + user + QStringLiteral("/savedata/") + titleId;
    }
    QString backupsRoot() const { return m_userData + QStringLiteral("/savedata_backups"); }
    std::unique_ptr<SaveManager> makeManager();
    QString recordPath() const { return backupsRoot() + QStringLiteral("/.launcher-repair-notice"); }
    // A window has shown what manager told: true once its record has gone.
    bool showTheNotices(SaveManager &manager)
    {
        manager.repairNoticeShown();
        return QTest::qWaitFor(
            [this] { return !QFileInfo::exists(recordPath()) && !SavesLock::isHeldByThisLauncher(m_userData); },
            30000);
    }

    std::unique_ptr<ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_userData;
    GameProfile m_profile;
};

void SavesTest::initTestCase()
{
    m_localAppData = std::make_unique<ScopedLocalAppData>();
    QVERIFY(m_localAppData->isValid());
    m_profile.titleIds = {titleId};
    // The operation tests hold one pool thread while a listing runs on another.
    QThreadPool::globalInstance()->setMaxThreadCount(
        qMax(4, QThreadPool::globalInstance()->maxThreadCount()));
}

void SavesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_userData = m_dir->path() + QStringLiteral("/userdata");
    QVERIFY(QDir().mkpath(m_userData));
}

void SavesTest::cleanup()
{
    // A task still copying into the temporary folder would outlive it.
    QThreadPool::globalInstance()->waitForDone();
    m_dir.reset();
}

std::unique_ptr<SaveManager> SavesTest::makeManager()
{
    auto manager = std::make_unique<SaveManager>();
    manager->setGame(&m_profile, m_userData);
    manager->setRussian(false);
    manager->setClock([] { return fixedNow; });
    // The look for a repair runs on the pool once the event loop does. With nothing to repair the
    // tests start once it has ended; a test of the repair watches it from the start.
    if (!needsRepair(m_userData, m_profile.titleIds) &&
        !QFileInfo::exists(backupsRoot() + QStringLiteral("/.launcher-repair-notice")) &&
        !QTest::qWaitFor([&manager] { return !manager->isChangingFiles(); }, 30000))
        qWarning("the look for a repair did not end");
    return manager;
}

// home/1000: two slots of the game and one of another title; home/2000: one slot.
void SavesTest::buildSaves()
{
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
              QStringLiteral("Gate"), true, QByteArray(300, 'a'));
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE1")),
              QStringLiteral("Quarter"), false, QByteArray(500, 'b'));
    writeSlot(slotPath(home(), QStringLiteral("1000"), otherTitleId, QStringLiteral("SAVE0")),
              QStringLiteral("Other"), false, "other");
    writeSlot(slotPath(home(), QStringLiteral("2000"), titleId, QStringLiteral("SAVE0")),
              QStringLiteral("Second"), false, "second user");
}

// A backup "b" holding one slot of user 1000; returns its folder.
QString SavesTest::buildOneSlotBackup()
{
    const QString backup = backupsRoot() + QStringLiteral("/b");
    writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, "s");
    return backup;
}

void SavesTest::listSavesReadsUsersTitlesAndSlots()
{
    const QString newest = slotPath(home(), QStringLiteral("Trophies"), titleId, QStringLiteral("NEW"));
    const QString older = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("OLD"));
    const QString empty = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("EMPTY"));
    writeSlot(newest, QStringLiteral("Newest"), true, "new");
    writeSlot(older, QString(), false, "older bytes");
    QVERIFY(writeFile(older + QStringLiteral("/sce_sys/param.sfo.broken"), "x"));
    QVERIFY(QDir().mkpath(empty));
    writeSlot(slotPath(home(), QStringLiteral("trophies"), titleId, QStringLiteral("T")),
              QStringLiteral("No"), false, "t");
    writeSlot(slotPath(home(), QStringLiteral("1000"), otherTitleId, QStringLiteral("X")),
              QStringLiteral("No"), false, "x");
    setModified(newest + QStringLiteral("/data.bin"), QDateTime::currentDateTime().addDays(1));
    setModified(older + QStringLiteral("/data.bin"), QDateTime::currentDateTime().addDays(-10));
    setModified(older + QStringLiteral("/sce_sys/param.sfo.broken"),
                QDateTime::currentDateTime().addDays(-10));

    const QList<SaveEntry> saves = listSaves(m_userData, {titleId});

    QCOMPARE(saves.size(), 3);
    QCOMPARE(saves[0].user, QStringLiteral("Trophies"));
    QCOMPARE(saves[0].dir, QStringLiteral("NEW"));
    QCOMPARE(saves[0].path, newest);
    QCOMPARE(saves[0].title, QStringLiteral("Newest"));
    QCOMPARE(saves[0].subtitle, QStringLiteral("Newest sub"));
    QCOMPARE(saves[0].detail, QStringLiteral("Newest detail"));
    QCOMPARE(saves[0].icon, newest + QStringLiteral("/sce_sys/icon0.png"));

    QCOMPARE(saves[1].dir, QStringLiteral("OLD"));
    QVERIFY(saves[1].title.isEmpty() && saves[1].subtitle.isEmpty() && saves[1].detail.isEmpty());
    QVERIFY(saves[1].icon.isEmpty());
    QCOMPARE(saves[1].size, qint64(12));
    QVERIFY(saves[1].modified > 0 && saves[1].modified < saves[0].modified);

    QCOMPARE(saves[2].dir, QStringLiteral("EMPTY"));
    QCOMPARE(saves[2].size, qint64(0));
    QCOMPARE(saves[2].modified, qint64(0));

    QVERIFY(listSaves(m_dir->path() + QStringLiteral("/missing"), {titleId}).isEmpty());
}

void SavesTest::backupTimeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("expected"); // invalid: the fallback

    const QDateTime noon(QDate(2025, 1, 1), QTime(12, 0, 0));
    QTest::newRow("compact with suffix") << "20250101_120000_launcher" << noon;
    QTest::newRow("compact with counter") << "20250101_120000_before_restore_2" << noon;
    QTest::newRow("compact alone") << "20250101_120000" << noon;
    QTest::newRow("dashed with tail")
        << "2024-12-31_23-59-59_old" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    QTest::newRow("no date") << "old" << QDateTime();
    QTest::newRow("month 13") << "20251301_000000" << QDateTime();
    QTest::newRow("date not at the start") << "x20250101_120000" << QDateTime();
    QTest::newRow("too few digits") << "2025011_120000" << QDateTime();
}

void SavesTest::backupTimeFromName()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, expected);
    const qint64 fallback = 42;
    QCOMPARE(Launcher::backupTimeFromName(name, fallback),
             expected.isValid() ? expected.toMSecsSinceEpoch() : fallback);
}

void SavesTest::listBackupsCountsOnlyTheGamesSaves()
{
    const QString dated = backupsRoot() + QStringLiteral("/20250101_120000_launcher");
    writeSlot(slotPath(dated, QStringLiteral("1000"), titleId, QStringLiteral("A")), QStringLiteral("A"),
              false, QByteArray(100, 'a'));
    writeSlot(slotPath(dated, QStringLiteral("trophies"), titleId, QStringLiteral("B")), QStringLiteral("B"),
              false, QByteArray(50, 'b'));
    writeSlot(slotPath(dated, QStringLiteral("1000"), otherTitleId, QStringLiteral("C")), QStringLiteral("C"),
              false, QByteArray(1000, 'c'));
    const QString undated = backupsRoot() + QStringLiteral("/old");
    writeSlot(slotPath(undated, QStringLiteral("1000"), otherTitleId, QStringLiteral("C")),
              QStringLiteral("C"), false, "c");
    QVERIFY(QFile::link(dated, backupsRoot() + QStringLiteral("/20260101_000000_link")));

    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});

    QCOMPARE(backups.size(), 2);
    const BackupEntry &old = backups[0]; // dated by its folder: today, after 2025
    QCOMPARE(old.name, QStringLiteral("old"));
    QCOMPARE(old.saves, 0);
    QVERIFY(!old.hasTitle);
    QCOMPARE(old.size, qint64(0));
    QCOMPARE(old.created, QFileInfo(undated).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());

    const BackupEntry &launcher = backups[1];
    QCOMPARE(launcher.name, QStringLiteral("20250101_120000_launcher"));
    QCOMPARE(launcher.path, dated);
    QCOMPARE(launcher.saves, 2);
    QVERIFY(launcher.hasTitle);
    const qint64 sfoBytes = QFileInfo(slotPath(dated, QStringLiteral("1000"), titleId, QStringLiteral("A")) +
                                      QStringLiteral("/sce_sys/param.sfo"))
                                .size();
    QCOMPARE(launcher.size, 150 + 2 * sfoBytes);
    QCOMPARE(launcher.created, QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0)).toMSecsSinceEpoch());
}

void SavesTest::uniquePathSkipsTakenNames()
{
    const QString base = m_dir->path() + QStringLiteral("/name");
    QCOMPARE(uniquePath(base), base);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_2"));
    QVERIFY(writeFile(base + QStringLiteral("_2"), "a file takes the name too"));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_3"));
    // Nothing could be made or moved where a link stands, whether it leads anywhere or not.
    QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/nowhere"), base + QStringLiteral("_3")));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_4"));
}

// A written backup does not change: a listing walks only the backups it has not measured yet
// and those whose folder changed. (Bytes added deep inside a measured backup, which its folder
// does not notice, show that it was not walked again.)
void SavesTest::listingMeasuresOnlyNewOrChangedBackups()
{
    const QString first = buildOneSlotBackup();
    ageFolder(first);
    const qint64 firstSize = listBackups(m_userData, {titleId}).value(0).size;
    BackupMeasurements measured;
    QCOMPARE(listBackups(m_userData, {titleId}, &measured).value(0).size, firstSize);
    QCOMPARE(measured.size(), 1);

    const QString firstData =
        slotPath(first, QStringLiteral("1000"), titleId, QStringLiteral("S")) + QStringLiteral("/data.bin");
    QVERIFY(writeFile(firstData, QByteArray(1000, 'x')));
    const QString second = backupsRoot() + QStringLiteral("/29990101_000000_launcher"); // newer than "b"
    writeSlot(slotPath(second, QStringLiteral("1000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, QByteArray(70, 'y'));

    QList<BackupEntry> backups = listBackups(m_userData, {titleId}, &measured);
    QCOMPARE(backups.size(), 2);
    QCOMPARE(backups[0].path, second); // measured: it is new
    QCOMPARE(backups[0].size, listBackups(m_userData, {titleId}).value(0).size);
    QCOMPARE(backups[1].path, first);
    QCOMPARE(backups[1].size, firstSize); // taken as measured before

    // A folder whose own time moved (here a user added at its top) is walked again, and a
    // backup that is gone is forgotten.
    QVERIFY(QDir().mkpath(first + QStringLiteral("/2000")));
    QVERIFY(QDir(second).removeRecursively());
    backups = listBackups(m_userData, {titleId}, &measured);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups[0].size, firstSize + 1000 - 1);
    QCOMPARE(measured.keys(), QList<QString>{first});
}

namespace {

// What a backups' row shows, for comparing two listings.
QStringList rowsOf(const QList<BackupEntry> &backups)
{
    QStringList rows;
    for (const BackupEntry &backup : backups)
        rows.append(QStringLiteral("%1 %2 %3 bytes, %4 saves, %5")
                        .arg(backup.path)
                        .arg(backup.created)
                        .arg(backup.size)
                        .arg(backup.saves)
                        .arg(QLatin1String(backup.hasTitle ? "the title" : "no title")));
    return rows;
}

// The entries directly in folder, as a listing of it reads their statuses.
qint64 entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kept figures with one backup's size replaced and the digest made to fit, when withDigest.
QByteArray withSizeOf(const QByteArray &figures, const QByteArray &backup, qint64 size, bool withDigest)
{
    QList<QByteArray> lines = figures.split('\n');
    for (QByteArray &line : lines) {
        QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 6 && fields[0] == "backup" && fields[1] == backup) {
            fields[3] = QByteArray::number(size);
            line = fields.join('\t');
        }
    }
    if (!withDigest)
        return lines.join('\n');
    lines.removeLast(); // after the digest's line end
    lines.removeLast(); // the digest
    const QByteArray body = lines.join('\n') + '\n';
    return body + "digest\t" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

} // namespace

void SavesTest::spoiledFiguresCostOnlyAWalk_data()
{
    QTest::addColumn<QString>("spoil");
    // The file beside the backups.
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("cut short") << QStringLiteral("cut short");
    QTest::newRow("a figure changed") << QStringLiteral("a figure changed");
    QTest::newRow("of another version, whole") << QStringLiteral("another version");
    QTest::newRow("written for other Title IDs") << QStringLiteral("other titles");
    QTest::newRow("a folder at its name: it cannot be written") << QStringLiteral("folder");
    // The backup it tells of.
    QTest::newRow("the backup's folder changed since") << QStringLiteral("backup changed");
    QTest::newRow("another backup under that name") << QStringLiteral("backup replaced");
}

// Whatever happened to the figures kept beside the backups, a listing shows what the backups hold:
// a record it cannot vouch for only costs a walk of the backup, after which it is kept again.
void SavesTest::spoiledFiguresCostOnlyAWalk()
{
    QFETCH(QString, spoil);
    const QString backup = buildOneSlotBackup();
    const QString other = backupsRoot() + QStringLiteral("/20250101_120000_launcher");
    writeSlot(slotPath(other, QStringLiteral("2000"), titleId, QStringLiteral("T")), QStringLiteral("T"), false,
              QByteArray(700, 't'));
    // A change to either folder now moves its time.
    ageFolder(backup);
    ageFolder(other);
    const QList<BackupEntry> first = listBackups(m_userData, {titleId});
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].path, backup); // dated by its folder: the newer
    const QString figures = backupFiguresPath(m_userData);
    const QByteArray kept = bytesOf(figures);
    QVERIFY(!kept.isEmpty());
    const qint64 wrongSize = first[0].size + 1000;

    if (spoil == QLatin1String("missing")) {
        QVERIFY(QFile::remove(figures));
    } else if (spoil == QLatin1String("cut short")) {
        QVERIFY(writeFile(figures, kept.left(kept.size() - 10)));
    } else if (spoil == QLatin1String("a figure changed")) {
        QVERIFY(writeFile(figures, withSizeOf(kept, "b", wrongSize, false)));
    } else if (spoil == QLatin1String("another version")) {
        QByteArray newer = withSizeOf(kept, "b", wrongSize, false);
        newer.replace("launcher-backup-figures\t1\n", "launcher-backup-figures\t2\n");
        QVERIFY(writeFile(figures, withSizeOf(newer, "b", wrongSize, true)));
    } else if (spoil == QLatin1String("other titles")) {
        // Of the other title, neither backup holds a save.
        QCOMPARE(listBackups(m_userData, {otherTitleId}).value(1).saves, 0);
    } else if (spoil == QLatin1String("folder")) {
        QVERIFY(QFile::remove(figures));
        QVERIFY(QDir().mkpath(figures));
    } else if (spoil == QLatin1String("backup changed")) {
        writeSlot(slotPath(backup, QStringLiteral("3000"), titleId, QStringLiteral("U")), QStringLiteral("U"),
                  false, QByteArray(2000, 'u'));
    } else if (spoil == QLatin1String("backup replaced")) {
        QVERIFY(QDir(backup).removeRecursively());
        writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("R")), QStringLiteral("R"),
                  false, QByteArray(3000, 'r'));
    }
    const QList<BackupEntry> listed = listBackups(m_userData, {titleId});
    QCOMPARE(listed.size(), 2);

    if (spoil == QLatin1String("folder")) {
        QVERIFY(QFileInfo(figures).isDir()); // left as it is: nothing of the launcher's
    } else {
        // Kept again, whole: the next listing reads the backups folder and nothing inside a backup.
        const FolderReads before = folderReads();
        QCOMPARE(rowsOf(listBackups(m_userData, {titleId})), rowsOf(listed));
        QCOMPARE(folderReads().statuses - before.statuses, entriesIn(backupsRoot()));
        QVERIFY(QFile::remove(figures));
    }
    // Against a listing that has nothing to go by.
    QCOMPARE(rowsOf(listed), rowsOf(listBackups(m_userData, {titleId})));
    if (spoil.startsWith(QLatin1String("backup"))) {
        QCOMPARE(listed[0].path, backup); // its time is now
        QVERIFY(listed[0].size > first[0].size);
    } else {
        QCOMPARE(rowsOf(listed), rowsOf(first));
    }
}

// The figures kept beside the backups are no backup, no save and nothing for a repair to settle:
// a restore copies none of them into the saves, and its safety copy is listed and kept as well.
void SavesTest::keptFiguresAreNeitherBackupNorSaveNorLeftover()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    QCOMPARE(listBackups(m_userData, {titleId}).size(), 1);
    QVERIFY(QFileInfo(backupFiguresPath(m_userData)).isFile());
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));

    RestoreReport report;
    QVERIFY2(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow), qPrintable(report.error.text(false)));
    const QString name = QFileInfo(backupFiguresPath(m_userData)).fileName();
    QVERIFY(!anyNameContains(home(), name));
    QVERIFY(!anyNameContains(report.safetyCopy, name));
    const QList<BackupEntry> listed = listBackups(m_userData, {titleId});
    QCOMPARE(listed.size(), 2);
    const auto safety = std::find_if(listed.cbegin(), listed.cend(),
                                     [&](const BackupEntry &entry) { return entry.path == report.safetyCopy; });
    QVERIFY(safety != listed.cend());
    QCOMPARE(safety->saves, 3);
    QVERIFY(QFile::remove(backupFiguresPath(m_userData)));
    QCOMPARE(rowsOf(listBackups(m_userData, {titleId})), rowsOf(listed));
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));
}

// A user, savedata or slot folder of the saves kept elsewhere (a synced folder) is listed and
// backed up as the folder it leads to; a link inside a backup leads out of it, and is neither
// measured nor restored.
void SavesTest::linksInsideBackupsAreNeverFollowed()
{
    buildSaves();
    const QString outside = m_dir->path() + QStringLiteral("/outside");
    writeSlot(slotPath(outside, QStringLiteral("9"), titleId, QStringLiteral("FAR")), QStringLiteral("Far"),
              false, QByteArray(4096, 'f'));
    QVERIFY(QFile::link(outside + QStringLiteral("/9"), home() + QStringLiteral("/9")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata/") + titleId + QStringLiteral("/FAR"),
                        home() + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/FAR")));
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/3000")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata"), home() + QStringLiteral("/3000/savedata")));
    const QString backup = buildOneSlotBackup();
    QVERIFY(QFile::link(outside + QStringLiteral("/9"), backup + QStringLiteral("/9")));
    QVERIFY(QDir().mkpath(backup + QStringLiteral("/5000/savedata")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata/") + titleId,
                        backup + QStringLiteral("/5000/savedata/") + titleId));

    QStringList listed;
    for (const SaveEntry &entry : listSaves(m_userData, {titleId}))
        listed.append(entry.user + u'/' + entry.dir);
    listed.sort();
    QCOMPARE(listed, QStringList({QStringLiteral("1000/FAR"), QStringLiteral("1000/SAVE0"),
                                  QStringLiteral("1000/SAVE1"), QStringLiteral("2000/SAVE0"),
                                  QStringLiteral("3000/FAR"), QStringLiteral("9/FAR")}));
    const BackupEntry measured = listBackups(m_userData, {titleId}).value(0);
    QCOMPARE(measured.saves, 1);
    QCOMPARE(measured.size, listBackups(m_userData, {titleId}).value(0).size);
    QVERIFY(measured.size < 4096);

    QString copy;
    QVERIFY(createBackup(m_userData, QStringLiteral("_launcher"), &copy, nullptr, fixedNow));
    QVERIFY(!QFileInfo(copy + QStringLiteral("/9")).isSymLink());
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("9"), titleId, QStringLiteral("FAR"))));
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("3000"), titleId, QStringLiteral("FAR"))));
    QVERIFY(!QFileInfo(slotPath(copy, QStringLiteral("1000"), titleId, QStringLiteral("FAR"))).isSymLink());
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("1000"), titleId, QStringLiteral("FAR")) +
                              QStringLiteral("/data.bin")));

    // A restore would replace the synced slot (see tst_savelinks): it goes first.
    QVERIFY(QFile::remove(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("FAR"))));
    RestoreReport report;
    QVERIFY(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow));
    QCOMPARE(report.restored,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
    QVERIFY(QFileInfo(home() + QStringLiteral("/9")).isSymLink());
}

void SavesTest::refreshWithoutGameDoesNothing()
{
    SaveManager manager;
    QSignalSpy busy(&manager, &SaveManager::busyChanged);
    QSignalSpy changed(&manager, &SaveManager::changed);
    manager.refresh();
    manager.backupNow();
    manager.restore(backupsRoot() + QStringLiteral("/x"));
    manager.setGame(&m_profile, QString());
    changed.clear();
    manager.refresh();
    QTest::qWait(50);
    QCOMPARE(busy.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!manager.busy());
    QVERIFY(manager.savesRoot().isEmpty());
    QVERIFY(manager.backupsRoot().isEmpty());
}

void SavesTest::onlyTheLatestRefreshApplies()
{
    buildSaves();
    const QString otherUserData = m_dir->path() + QStringLiteral("/other");
    writeSlot(slotPath(otherUserData + QStringLiteral("/home"), QStringLiteral("9"), titleId,
                       QStringLiteral("ONLY")),
              QStringLiteral("Only"), false, "x");

    auto manager = makeManager();
    QList<bool> busyAtEachNotify;
    connect(manager.get(), &SaveManager::busyChanged, this,
            [&] { busyAtEachNotify.append(manager->busy()); });
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    // Hold every pool thread but one, so the stale listing is the one that reports first.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    const int held = pool->maxThreadCount() - 1;
    for (int i = 0; i < held; ++i)
        pool->start([&release] { release.acquire(); });
    const auto releaseHeld = qScopeGuard([&] { release.release(held); });

    manager->refresh();
    manager->setGame(&m_profile, otherUserData);
    manager->refresh();
    QTRY_COMPARE(changed.count(), 3); // setGame, then the latest listing's saves and backups

    // The stale listing ends while the new game is looked at for a repair, which its listing follows.
    QCOMPARE(busyAtEachNotify, QList<bool>({true, true, false, true, false}));
    const QVariantList saves = manager->saves();
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves[0].toMap().value(QStringLiteral("dir")).toString(), QStringLiteral("ONLY"));
    QTest::qWait(50);
    QCOMPARE(changed.count(), 3);
}

// A search that finds no game while the last game's listing still runs: the lists stay empty
// and the manager is no longer busy once that listing ends.
void SavesTest::aListingOfThePreviousGameNeverFillsTheNext()
{
    buildSaves();
    auto manager = makeManager();
    QList<bool> busyAtEachNotify;
    connect(manager.get(), &SaveManager::busyChanged, this,
            [&] { busyAtEachNotify.append(manager->busy()); });
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    manager->refresh();
    manager->setGame(nullptr, QString());
    manager->refresh();
    QTRY_VERIFY(settled(*manager));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(busyAtEachNotify, QList<bool>({true, false}));
    QCOMPARE(changed.count(), 1); // the change of game only
    QVERIFY(manager->saves().isEmpty());
    QVERIFY(manager->backups().isEmpty());
}

void SavesTest::mapsAndPropertiesFollowTheLanguage()
{
    const QString slot = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"));
    writeSlot(slot, QStringLiteral("Gate"), true, QByteArray(2 * 1024 * 1024, 'x'));
    QVERIFY(QDir().mkpath(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("EMPTY"))));
    writeSlot(slotPath(backupsRoot() + QStringLiteral("/20250101_120000"), QStringLiteral("1000"), titleId,
                       QStringLiteral("A")),
              QStringLiteral("A"), false, "a");

    auto manager = makeManager();
    manager->refresh();
    QTRY_VERIFY(settled(*manager));

    QCOMPARE(manager->savesRoot(), QDir::toNativeSeparators(home()));
    QCOMPARE(manager->backupsRoot(), QDir::toNativeSeparators(backupsRoot()));
    const QVariantList saves = manager->saves();
    QCOMPARE(saves.size(), 2);
    const QVariantMap full = saves[0].toMap();
    QCOMPARE(full.value(QStringLiteral("path")).toString(), QDir::toNativeSeparators(slot));
    QCOMPARE(full.value(QStringLiteral("icon")).toString(),
             QUrl::fromLocalFile(slot + QStringLiteral("/sce_sys/icon0.png")).toString());
    QVERIFY(full.value(QStringLiteral("modified")).toDateTime().isValid());
    QVERIFY(full.value(QStringLiteral("size")).toString().endsWith(QStringLiteral(" MB")));
    const QVariantMap empty = saves[1].toMap();
    QCOMPARE(empty.value(QStringLiteral("icon")).toString(), QString());
    QVERIFY(!empty.value(QStringLiteral("modified")).toDateTime().isValid());
    QCOMPARE(empty.value(QStringLiteral("size")).toString(), QStringLiteral("0 B"));

    const QVariantMap backup = manager->backups().value(0).toMap();
    QCOMPARE(backup.value(QStringLiteral("name")).toString(), QStringLiteral("20250101_120000"));
    QCOMPARE(backup.value(QStringLiteral("saves")).toInt(), 1);
    QCOMPARE(backup.value(QStringLiteral("hasTitle")).toBool(), true);
    QCOMPARE(backup.value(QStringLiteral("created")).toDateTime(),
             QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0)));

    const QString english = manager->totalSize();
    QVERIFY(english.endsWith(QStringLiteral(" MB")));
    manager->setRussian(true);
    QCOMPARE(manager->totalSize(), QString(english)
                                       .replace(QLatin1Char('.'), QLatin1Char(','))
                                       .replace(QStringLiteral("MB"), QStringLiteral("МБ")));
    QCOMPARE(manager->saves()[1].toMap().value(QStringLiteral("size")).toString(), QStringLiteral("0 Б"));
}

void SavesTest::setLockedAlwaysNotifies()
{
    SaveManager manager;
    QSignalSpy busy(&manager, &SaveManager::busyChanged);
    manager.setLocked(true);
    manager.setLocked(true);
    manager.setLocked(false);
    QCOMPARE(busy.count(), 3);
    QVERIFY(!manager.locked());
}

void SavesTest::propertiesNotifyOncePerChange_data()
{
    // busy and locked at each busyChanged, as "idle" or "busy" and "open" or "locked"; backupsLoading
    // at each backupsLoadingChanged, as "loading" or "loaded"; changingFiles at each
    // changingFilesChanged, as "changing" or "still"; the repair's state at each repairingChanged,
    // as "none", "repairing" or what it waits for.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QStringList>("busyNotifies");
    QTest::addColumn<QStringList>("loadingNotifies");
    QTest::addColumn<QStringList>("changingNotifies");
    QTest::addColumn<QStringList>("repairNotifies");
    QTest::addColumn<int>("finished");

    const QStringList none;
    const QStringList loading{"loading"};
    const QStringList loadedAfter{"loading", "loaded"};
    const QStringList changing{"changing"};
    const QStringList changedBack{"changing", "still"};
    // Choosing a game starts the look for a repair, on the pool: the lists wait for it.
    QTest::newRow("another game") << "setGame other" << 1 << QStringList{"busy/open"} << none << changing
                                  << none << 0;
    QTest::newRow("the same game again empties the lists")
        << "setGame same" << 1 << QStringList{"busy/open"} << none << changing << none << 0;
    QTest::newRow("a look that finds nothing")
        << "setGame settled" << 1 << QStringList{"busy/open", "idle/open"} << none << changedBack << none
        << 0;
    QTest::newRow("a repair, then its listing")
        << "repair" << 3 << QStringList{"busy/open", "idle/open", "busy/open", "idle/open"} << loadedAfter
        << changedBack << QStringList{"repairing", "none"} << 1;
    QTest::newRow("a repair that waits for the game, then runs")
        << "repair after the game" << 5 << QStringList{"busy/open", "idle/open", "busy/open", "idle/open",
                                                       "busy/open", "idle/open", "busy/open", "idle/open"}
        << QStringList{"loading", "loaded", "loading", "loaded"} << changedBack
        << QStringList{"repairing", "game", "repairing", "none"} << 1;
    QTest::newRow("refresh started") << "refresh" << 0 << QStringList{"busy/open"} << loading << none << none
                                     << 0;
    // A listing never waits for another; the interface is told again although busy stays set.
    QTest::newRow("refresh asked while one runs")
        << "refresh again" << 0 << QStringList{"busy/open"} << none << none << none << 0;
    // The saves are shown first, the backups when they are measured.
    QTest::newRow("refresh applied") << "refresh settled" << 2 << QStringList{"busy/open", "idle/open"}
                                     << loadedAfter << none << none << 0;
    QTest::newRow("refresh without a saves folder")
        << "refresh no folder" << 0 << none << none << none << none << 0;
    QTest::newRow("game started") << "lock" << 0 << QStringList{"idle/locked"} << none << none << none << 0;
    QTest::newRow("locked again") << "lock again" << 0 << QStringList{"idle/locked"} << none << none << none
                                  << 0;
    QTest::newRow("backup, then its refresh")
        << "backup" << 2 << QStringList{"busy/open", "idle/open", "busy/open", "idle/open"} << loadedAfter
        << changedBack << none << 1;
    QTest::newRow("backup while a listing runs")
        << "backup while busy" << 0 << none << none << none << none << 0;
    QTest::newRow("restore while the game runs")
        << "restore locked" << 0 << none << none << none << none << 1;
    QTest::newRow("language switched") << "russian" << 1 << none << none << none << none << 0;
    QTest::newRow("the same language again") << "english" << 0 << none << none << none << none << 0;
}

// Counts each notify signal over one operation, and checks that no property the interface reads
// changes its value without its notify signal.
void SavesTest::propertiesNotifyOncePerChange()
{
    QFETCH(QString, operation);
    QFETCH(int, changed);
    QFETCH(QStringList, busyNotifies);
    QFETCH(QStringList, loadingNotifies);
    QFETCH(QStringList, changingNotifies);
    QFETCH(QStringList, repairNotifies);
    QFETCH(int, finished);

    buildSaves();
    const QString otherUserData = m_dir->path() + QStringLiteral("/other");
    auto gameRuns = std::make_shared<std::atomic_bool>(operation == QLatin1String("repair after the game"));
    auto manager = makeManager();
    manager->setGameRunningCheck([gameRuns] { return gameRuns->load(); });
    QTRY_VERIFY(settled(*manager) && !manager->isChangingFiles());
    if (operation == QLatin1String("setGame same")) {
        manager->refresh();
        QTRY_VERIFY(settled(*manager));
    } else if (operation == QLatin1String("refresh again") ||
               operation == QLatin1String("backup while busy")) {
        manager->refresh();
    } else if (operation == QLatin1String("refresh no folder")) {
        manager->setGame(&m_profile, QString());
    } else if (operation == QLatin1String("lock again") || operation == QLatin1String("restore locked")) {
        manager->setLocked(true);
    } else if (operation.startsWith(QLatin1String("repair"))) {
        // User 1000's saves set aside by a restore that ended there.
        QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                              live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    }

    const NotifyRecorder recorder(manager.get());
    QSignalSpy changedSpy(manager.get(), &SaveManager::changed);
    QSignalSpy finishedSpy(manager.get(), &SaveManager::operationFinished);
    QStringList busySeen;
    connect(manager.get(), &SaveManager::busyChanged, this, [&] {
        busySeen.append(QStringLiteral("%1/%2").arg(QLatin1String(manager->busy() ? "busy" : "idle"),
                                                    QLatin1String(manager->locked() ? "locked" : "open")));
    });
    QStringList loadingSeen;
    connect(manager.get(), &SaveManager::backupsLoadingChanged, this,
            [&] { loadingSeen.append(QLatin1String(manager->backupsLoading() ? "loading" : "loaded")); });
    QStringList changingSeen;
    connect(manager.get(), &SaveManager::changingFilesChanged, this,
            [&] { changingSeen.append(QLatin1String(manager->isChangingFiles() ? "changing" : "still")); });
    QStringList repairSeen;
    connect(manager.get(), &SaveManager::repairingChanged, this, [&] {
        repairSeen.append(!manager->repairing()             ? QStringLiteral("none")
                          : manager->repairWait().isEmpty() ? QStringLiteral("repairing")
                                                            : manager->repairWait());
    });

    if (operation == QLatin1String("setGame other")) {
        manager->setGame(&m_profile, otherUserData);
    } else if (operation == QLatin1String("setGame same")) {
        manager->setGame(&m_profile, m_userData);
    } else if (operation == QLatin1String("setGame settled")) {
        manager->setGame(&m_profile, m_userData);
        QTRY_VERIFY(settled(*manager) && !manager->isChangingFiles());
    } else if (operation == QLatin1String("repair")) {
        manager->setGame(&m_profile, m_userData);
        QVERIFY(finishedSpy.wait());
        QTRY_VERIFY(settled(*manager));
    } else if (operation == QLatin1String("repair after the game")) {
        manager->setGame(&m_profile, m_userData);
        manager->refresh();
        QTRY_VERIFY(settled(*manager) && manager->repairWait() == QLatin1String("game"));
        *gameRuns = false;
        manager->retryRepair();
        QVERIFY(finishedSpy.wait());
        QTRY_VERIFY(settled(*manager));
    } else if (operation.startsWith(QLatin1String("refresh"))) {
        manager->refresh();
        if (operation == QLatin1String("refresh settled"))
            QTRY_VERIFY(settled(*manager));
    } else if (operation.startsWith(QLatin1String("lock"))) {
        manager->setLocked(true);
    } else if (operation == QLatin1String("backup")) {
        manager->backupNow();
        QVERIFY(finishedSpy.wait());
        QTRY_VERIFY(settled(*manager));
    } else if (operation == QLatin1String("backup while busy")) {
        manager->backupNow();
    } else if (operation == QLatin1String("restore locked")) {
        manager->restore(backupsRoot() + QStringLiteral("/20250101_120000"));
    } else if (operation == QLatin1String("russian") || operation == QLatin1String("english")) {
        manager->setRussian(operation == QLatin1String("russian"));
    } else {
        QFAIL(qPrintable(operation));
    }
    QCOMPARE(changedSpy.size(), changed);
    QCOMPARE(busySeen.join(u','), busyNotifies.join(u','));
    QCOMPARE(loadingSeen.join(u','), loadingNotifies.join(u','));
    QCOMPARE(changingSeen.join(u','), changingNotifies.join(u','));
    QCOMPARE(repairSeen.join(u','), repairNotifies.join(u','));
    QCOMPARE(finishedSpy.size(), finished);
    QCOMPARE(recorder.unannouncedChanges(), QStringList());
}

// The task works on its own copies: it finishes after the manager is gone, and nothing reports.
void SavesTest::destroyedWhileABackupRuns()
{
    buildSaves();
    auto manager = makeManager();
    HeldClock clock(*manager);
    manager->backupNow();
    manager->refresh();
    manager.reset();
    clock.release();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    const QString backup = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    QCOMPARE(treeHash(backup), treeHash(home()));
}

// Listing the saves takes a moment, measuring many large backups may take minutes: the saves are
// shown as soon as they are known, and the backups (the earlier list meanwhile) when measured.
void SavesTest::savesShowBeforeTheBackupsAreMeasured()
{
    buildSaves();
    buildOneSlotBackup();
    auto manager = makeManager();
    QStringList seen;
    connect(manager.get(), &SaveManager::changed, this, [&] {
        seen.append(QStringLiteral("%1 saves, %2 backups, %3, %4")
                        .arg(manager->saves().size())
                        .arg(manager->backups().size())
                        .arg(QLatin1String(manager->busy() ? "busy" : "idle"),
                             QLatin1String(manager->backupsLoading() ? "loading" : "loaded")));
    });

    manager->refresh();
    QVERIFY(manager->backupsLoading());
    QTRY_VERIFY(settled(*manager));
    manager->refresh();
    QTRY_VERIFY(settled(*manager));

    QCOMPARE(seen, QStringList({"3 saves, 0 backups, idle, loading", "3 saves, 1 backups, idle, loaded",
                                "3 saves, 1 backups, idle, loading", "3 saves, 1 backups, idle, loaded"}));
}

// A whole backup never changes: the user's Refresh takes each backup's figures from where its
// first listing kept them, and walks only a backup new since (here the launcher's own).
void SavesTest::aRefreshWalksOnlyNewBackups()
{
    buildSaves();
    const QString old = buildOneSlotBackup();
    auto manager = makeManager();
    const auto sizeOf = [&manager](const QString &path) {
        for (const QVariant &backup : manager->backups()) {
            const QVariantMap map = backup.toMap();
            if (map.value(QStringLiteral("path")).toString() == QDir::toNativeSeparators(path))
                return map.value(QStringLiteral("size")).toString();
        }
        return QStringLiteral("not listed");
    };
    manager->refresh();
    QTRY_VERIFY(settled(*manager));
    const QString before = sizeOf(old);
    QVERIFY(before.endsWith(QStringLiteral(" B")));

    FolderReads reads = folderReads();
    QCOMPARE(listSaves(m_userData, {titleId}).size(), 3);
    const qint64 savesStatuses = folderReads().statuses - reads.statuses;
    reads = folderReads();
    manager->refresh();
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(folderReads().statuses - reads.statuses, savesStatuses + entriesIn(backupsRoot()));
    QCOMPARE(sizeOf(old), before);

    // Grown where the folder's own time does not show it: what the old backup shows next tells
    // whether it was walked again.
    QVERIFY(writeFile(slotPath(old, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                          QStringLiteral("/sce_sys/deeper/grown.bin"),
                      QByteArray(3 * 1024 * 1024, 'g')));
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(finished.wait());
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(manager->backups().size(), 2);
    QCOMPARE(sizeOf(old), before);
    for (const QVariant &backup : manager->backups()) {
        const QVariantMap map = backup.toMap();
        if (map.value(QStringLiteral("path")).toString() != QDir::toNativeSeparators(old))
            QCOMPARE(map.value(QStringLiteral("saves")).toInt(), 3); // walked: it is new
    }
}

void SavesTest::cancelledJobsStopAndReportNothing_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("listing") << QStringLiteral("listing");
    QTest::newRow("backup: no half backup is left") << QStringLiteral("backup");
    QTest::newRow("restore: the saves stay as they were") << QStringLiteral("restore");
}

// The window closes while a job runs: the job stops at its next file, leaves the saves and the
// backups as they were, and nothing is reported or listed afterwards.
void SavesTest::cancelledJobsStopAndReportNothing()
{
    QFETCH(QString, job);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const auto before = treeHash(m_userData);
    auto manager = makeManager();
    HeldClock clock(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    if (job == QLatin1String("listing"))
        manager->refresh();
    else if (job == QLatin1String("backup"))
        manager->backupNow();
    else
        manager->restore(backup);
    QVERIFY(manager->busy());
    manager->cancelJobs();
    clock.release(); // the backup or restore starts copying only now
    QTRY_VERIFY(settled(*manager));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);

    QCOMPARE(finished.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(manager->saves().isEmpty());
    QCOMPARE(treeHash(m_userData), before);
}

void SavesTest::backupWithoutSavesFolderFails()
{
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(manager->busy());
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("No backup was made: there is no saves folder ") +
                                            QDir::toNativeSeparators(home()));
    QVERIFY(!QFileInfo::exists(backupsRoot()));
}

void SavesTest::backupsInTheSameSecondGetDistinctNames()
{
    buildSaves();
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    for (int i = 0; i < 2; ++i) {
        manager->backupNow();
        QVERIFY(finished.wait());
        QTRY_VERIFY(settled(*manager)); // the refresh after each backup
    }

    const QString first = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    const QString second = first + QStringLiteral("_2");
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Backup created: ") + QDir::toNativeSeparators(first));
    QCOMPARE(finished[1][1].toString(),
             QStringLiteral("Backup created: ") + QDir::toNativeSeparators(second));
    QCOMPARE(treeHash(first), treeHash(home()));
    QCOMPARE(treeHash(second), treeHash(home()));
    QCOMPARE(manager->backups().size(), 2);
    QCOMPARE(manager->backups()[0].toMap().value(QStringLiteral("saves")).toInt(), 3);
}

void SavesTest::runningOperationBlocksAnotherUntilItEnds()
{
    buildSaves();
    auto manager = makeManager();
    HeldClock clock(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    manager->backupNow(); // waits in the clock
    manager->refresh();   // a listing is always accepted, and ends first
    QVERIFY(changed.wait());
    QVERIFY(manager->busy());
    manager->backupNow();
    manager->restore(backupsRoot() + QStringLiteral("/anything"));
    clock.release();
    QVERIFY(finished.wait());
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished[0][0].toBool());
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(QDir(backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

void SavesTest::incompleteBackupIsNeverListed_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("a failed copy is removed") << QStringLiteral("copy fails");
    QTest::newRow("a failed copy that cannot be removed is named") << QStringLiteral("removal fails");
    QTest::newRow("a copy cut short by a crash") << QStringLiteral("crash");
    QTest::newRow("a whole copy not yet named when the writer stopped") << QStringLiteral("unnamed");
}

// Whatever stopped a backup half-way, what it left is neither listed nor restorable, and the
// complete backup beside it stays listed.
void SavesTest::incompleteBackupIsNeverListed()
{
#ifdef _WIN32
    QSKIP("the length limit that breaks the copy is that of Linux paths");
#endif
    QFETCH(QString, cause);
    const QString complete = buildOneSlotBackup();
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")), QStringLiteral("S"),
              false, "live");
    const QString name = fixedStamp + QStringLiteral("_launcher");
    // Written under a passing name until whole; a crash may leave it there, or under its own
    // name while still marked.
    QString partial = backupsRoot() + QLatin1Char('/') + QLatin1String(partialPrefix) + name;

    FileFailure error;
    if (cause == QLatin1String("unnamed")) {
        writeSlot(slotPath(partial, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
                  QStringLiteral("S"), false, "whole");
    } else if (cause == QLatin1String("crash")) {
        partial = backupsRoot() + QLatin1Char('/') + name;
        writeSlot(slotPath(partial, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
                  QStringLiteral("S"), false, "half");
        QVERIFY(writeFile(partial + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    } else {
        // Fits below home, not below the longer backup folder.
        addTreeTooDeepToCopy(home() + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/SAVE1"),
                             4075);
        const bool removalFails = cause == QLatin1String("removal fails");
        const TreeRemoval refuse = [](const QString &, const QString &path, FileFailure *why) {
            *why = FileFailure::at(FileStep::DeletingAFile, path, {SystemCode::Kind::Errno, EBUSY, {}});
            return false;
        };
        QString written;
        QVERIFY(!writeBackup(home(), backupsRoot(), name, &written, &error,
                             removalFails ? refuse : TreeRemoval{}));
        QVERIFY(written.isEmpty());
        QCOMPARE(error.kind, FileFailure::Kind::Step);
        QVERIFY2(error.step == FileStep::CopyingAFile || error.step == FileStep::CreatingAFolder,
                 qPrintable(error.text(false)));
        QCOMPARE(QFileInfo::exists(partial), removalFails);
        QCOMPARE(error.leftCopy, removalFails ? partial : QString());
        QCOMPARE(error.text(false).endsWith(
                     QStringLiteral(
                         "; the incomplete copy could not be removed and stays in %1 (cannot delete the "
                         "file %1: the file or folder is busy (errno %2))")
                         .arg(QDir::toNativeSeparators(partial))
                         .arg(EBUSY)),
                 removalFails);
    }

    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups[0].path, complete);
    if (QFileInfo::exists(partial)) {
        const auto homeBefore = treeHash(home());
        RestoreReport report;
        QVERIFY(!restoreBackup(m_userData, {titleId}, partial, &report, fixedNow, ScriptedMove{}));
        QCOMPARE(report.error.kind, SavesFailure::Kind::NotABackup);
        QCOMPARE(treeHash(home()), homeBefore);
    }
}

// Listings run while backups are written: each backup they show is whole, never one whose
// folder exists before its copy started. (A race: a writer with that fault is caught in some
// runs, not in each.)
void SavesTest::aBackupBeingWrittenIsNeverListed()
{
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")), QStringLiteral("S"),
              false, "live");
    FileFailure error;
    QVERIFY2(writeBackup(home(), backupsRoot(), QStringLiteral("first"), nullptr, &error),
             qPrintable(error.text(false)));
    const QList<BackupEntry> whole = listBackups(m_userData, {titleId});
    QCOMPARE(whole.size(), 1);

    std::atomic<int> written = 0;
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            if (writeBackup(home(), backupsRoot(), QStringLiteral("next"), nullptr, nullptr))
                ++written;
        }
        done = true;
    });
    const auto joinWriter = qScopeGuard([&] { writer.join(); });
    BackupMeasurements measured;
    do {
        for (const BackupEntry &entry : listBackups(m_userData, {titleId}, &measured)) {
            QVERIFY2(entry.saves == whole[0].saves && entry.size == whole[0].size,
                     qPrintable(QStringLiteral("%1 listed with %2 saves, %3 bytes")
                                    .arg(entry.path)
                                    .arg(entry.saves)
                                    .arg(entry.size)));
        }
    } while (!done);
    QCOMPARE(written.load(), 300);
}

void SavesTest::partialFoldersAreHiddenByTheirName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    // Windows hides by an attribute that nothing sets on a partial folder: the name alone hides it.
    QTest::newRow("a partial copy") << partialName(fixedStamp) << false;
    QTest::newRow("a backup") << fixedStamp << true;
    QTest::newRow("a folder the system hides") << QStringLiteral(".sync") << false;
    QTest::newRow("a name that holds the prefix further on")
        << QStringLiteral("a") + partialName(fixedStamp) << true;
}

// A folder of that name, holding a save, among the backups and among the saves' users: listed
// as a backup and as a user, or neither.
void SavesTest::partialFoldersAreHiddenByTheirName()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    writeSlot(slotPath(backupsRoot() + u'/' + name, QStringLiteral("1000"), titleId, QStringLiteral("S")),
              QStringLiteral("S"), false, "s");
    writeSlot(slotPath(home(), name, titleId, QStringLiteral("S")), QStringLiteral("S"), false, "s");
    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});
    const QList<SaveEntry> saves = listSaves(m_userData, {titleId});
    QCOMPARE(backups.size(), listed ? 1 : 0);
    QCOMPARE(saves.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(backups[0].name, name);
        QCOMPARE(saves[0].user, name);
    }
}

// Keeping set-aside saves across volumes copies them: a closed window stops that copy at its
// next file, and the saves stay whole where they were, with no backup made of half of them.
void SavesTest::aCopyAcrossVolumesStopsWhenCancelled()
{
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    const auto before = treeHash(aside);
    const CancelFlag cancel{true};
    const RestoreItem item{QStringLiteral("1000"), titleId, RestoreItem::Step::Done, {}, {}, {}};
    KeptAside kept;
    QVERIFY(!keepAsBackup(m_userData, item, aside, CrossVolumeMove{home()}, &kept, &cancel));
    QCOMPARE(kept.left.why.kind, SavesFailure::Kind::NotKept);
    QVERIFY(kept.left.why.cause);
    QCOMPARE(kept.left.why.cause->kind, SavesFailure::Kind::Cancelled);
    QCOMPARE(
        kept.left.places,
        (QList<SavesPlace>{{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId), aside}}));
    QCOMPARE(treeHash(aside), before);
    QVERIFY(listBackups(m_userData, {titleId}).isEmpty());
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
}

void SavesTest::restorePutsBackupInPlaceAndKeepsSafetyCopy()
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
    QVERIFY(finished.wait());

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
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(manager->saves().size(), 3); // 1000's SAVE1 went with the folder it replaced
}

void SavesTest::restoreWithoutLiveSavesMakesNoSafetyCopy()
{
    const QString backup = buildOneSlotBackup();

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Saves restored. There were no previous saves."));
    QCOMPARE(treeHash(home()), treeHash(backup));
    QCOMPARE(QDir(backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("b")});
}

void SavesTest::restoreRefusalsTouchNothing_data()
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
}

void SavesTest::restoreRefusalsTouchNothing()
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
    QVERIFY(finished.wait());
    // The refusal as the restore gave it, told in the manager's language.
    QCOMPARE(finished[0][1].toString(), restoreMessage(false, report, true));
    QVERIFY(finished[0][1].toString().startsWith(QStringLiteral("Восстановление не выполнено: ")));
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(treeHash(m_dir->path()), before);
}

void SavesTest::restoreRefusedWhileGameRuns()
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
    QTest::qWait(100);
    QCOMPARE(busy.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(treeHash(m_userData), before);

    // A backup is still allowed while the game runs.
    manager->backupNow();
    QVERIFY(finished.wait());
    QVERIFY(finished[1][0].toBool());
}

void SavesTest::failedCopyIntoStagingLeavesNoStagedCopy()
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

void SavesTest::failedMoveAsideLeavesLiveSaves_data()
{
    QTest::addColumn<QString>("userDataName");
    QTest::newRow("plain folder") << QStringLiteral("userdata");
    // A folder name may hold what looks like a placeholder; the message must show it as it is.
    QTest::newRow("folder with a percent sign") << QStringLiteral("100%2 saves");
}

void SavesTest::failedMoveAsideLeavesLiveSaves()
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

void SavesTest::failedPutInPlaceMovesTheOldSavesBack()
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

void SavesTest::failedMoveBackNamesWhereTheSavesAre()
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

void SavesTest::setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem_data()
{
    QTest::addColumn<QString>("game"); // what the game does to user 1000's saves at the swap
    QTest::addColumn<bool>("otherVolume");
    QTest::addColumn<bool>("kept");
    // What stands in the way when the set-aside saves are to be kept: "backup", a folder where
    // they go in their backup; "journal", a folder where the journal's previous version goes,
    // so that the journal cannot be written once the copy is in place.
    QTest::addColumn<QString>("blocked");
    QTest::newRow("nothing") << QString() << false << false << QString();
    QTest::newRow("a new save") << "new save" << false << true << QString();
    QTest::newRow("a save rewritten, of the same size") << "rewritten" << false << true << QString();
    QTest::newRow("an empty slot folder") << "empty slot" << false << true << QString();
    QTest::newRow("nothing, the backups on another volume") << QString() << true << false << QString();
    QTest::newRow("a new save, the backups on another volume") << "new save" << true << true << QString();
    QTest::newRow("a new save, its backup's place taken") << "new save" << false << true << "backup";
    QTest::newRow("a new save, the journal not written at the swap")
        << "new save" << false << true << "journal";
}

// A save the game writes between the safety copy and the swap (started from its own shortcut)
// is in the set-aside folder alone: that folder is kept as a listed backup and the message names
// it. One that the safety copy holds file by file is removed, out of the saves first. When it
// can be kept nowhere yet, the restore says so and where it is, and the next start keeps it.
void SavesTest::setAsideSavesGoOnlyWhenTheSafetyCopyHoldsThem()
{
    QFETCH(QString, game);
    QFETCH(bool, otherVolume);
    QFETCH(bool, kept);
    QFETCH(QString, blocked);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString live = QDir::cleanPath(this->live(QStringLiteral("1000")));
    const QString home = this->home();
    const QString backups = backupsRoot();
    const QString journalBackup = backups + QStringLiteral("/.launcher-restore.bak");
    const QString aside = live + QStringLiteral(".replaced-") + fixedStamp;
    const auto atTheSwap = std::make_shared<QMap<QString, QByteArray>>();
    const FolderMove move = [=](const QString &from, const QString &to) {
        if (blocked == QLatin1String("backup") && isInsideFolder(backups, to) &&
            QDir::cleanPath(from) == aside)
            QDir().mkpath(to + QStringLiteral("/in the way"));
        if (blocked == QLatin1String("journal") && QDir::cleanPath(to) == live &&
            from.contains(u".restore-")) {
            QFile::remove(journalBackup);
            QDir().mkpath(journalBackup + QStringLiteral("/in the way"));
        }
        if (QDir::cleanPath(from) == live && atTheSwap->isEmpty()) {
            if (game == QLatin1String("new save"))
                writeFile(live + QStringLiteral("/NEW/data.bin"), "written at the swap");
            else if (game == QLatin1String("rewritten"))
                writeFile(live + QStringLiteral("/SAVE0/data.bin"), QByteArray(300, 'z'));
            else if (game == QLatin1String("empty slot"))
                QDir().mkpath(live + QStringLiteral("/EMPTY"));
            *atTheSwap = treeHash(live);
        }
        return otherVolume ? CrossVolumeMove{home}(from, to) : moveFolderThrough(from, to);
    };
    auto manager = makeManager();
    manager->setFolderMove(move);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait());
    QCOMPARE(treeHash(live), treeHash(backup + QStringLiteral("/1000/savedata/") + titleId));
    const QString keptBackup = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    const QString safetyCopy =
        QDir::toNativeSeparators(backupsRoot() + u'/' + fixedStamp + QStringLiteral("_before_restore"));
    if (!blocked.isEmpty()) {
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
        QTRY_VERIFY(settled(*manager));
        manager.reset();
        QVERIFY(QDir(journalBackup).removeRecursively() || !QFileInfo::exists(journalBackup));

        auto next = makeManager();
        QSignalSpy told(next.get(), &SaveManager::operationFinished);
        next->refresh();
        QTRY_VERIFY(settled(*next));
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
    QTRY_VERIFY(settled(*manager));
    QCOMPARE(manager->backups().size(), kept ? 3 : 2);
}

void SavesTest::setAsideSavesThatCannotBeKeptAreToldPerFolder_data()
{
    // "full": every move into the backups fails as on a full volume, for two users; "mark": the
    // saves went into their backup, whose mark of an incomplete copy cannot be deleted.
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the backups' volume full, two users") << "full";
    QTest::newRow("the kept backup's mark cannot be deleted") << "mark";
}

// The game saves at the swap, so the saves set aside must be kept, and they cannot be: the
// restore says so for each folder without calling the safety copy the previous saves, the
// journal stays, and each later start gives each folder one verdict and names where its saves are.
void SavesTest::setAsideSavesThatCannotBeKeptAreToldPerFolder()
{
    QFETCH(QString, obstacle);
    const bool full = obstacle == QLatin1String("full");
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
    QVERIFY(finished.wait());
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
    QTRY_VERIFY(settled(*manager));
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
        if (!told.wait(30000))
            return QString();
        if (!QTest::qWaitFor([&] { return settled(*next); }, 30000))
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
        QVERIFY2(again.startsWith(completed + QStringLiteral(" The saves that were replaced could not be kept "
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
void SavesTest::aKeptBackupIsToldByTheNameItGot()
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
    QVERIFY(told.wait(30000));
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
void SavesTest::folderPermissionsSurviveBackupAndRestore()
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
void SavesTest::readOnlyFoldersAreRemovedByTheirOwner()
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

void SavesTest::keptSavesTakeTheNextNameWhateverStandsInTheFirst_data()
{
    QTest::addColumn<QString>("obstacle"); // what stands at "<stamp>_replaced"
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link that leads nowhere") << "dangling link";
    QTest::newRow("a link to a folder elsewhere") << "folder link";
}

// The game saves at the swap, so the saves set aside are kept as "<stamp>_replaced": whatever
// stands at that name, a link that leads nowhere included, they go into "<stamp>_replaced_2",
// and what stood there stays as it was.
void SavesTest::keptSavesTakeTheNextNameWhateverStandsInTheFirst()
{
    QFETCH(QString, obstacle);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString taken = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
    QVERIFY(writeFile(elsewhere + QStringLiteral("/kept.bin"), "not the saves"));
    if (obstacle == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(taken));
    else if (obstacle == QLatin1String("file"))
        QVERIFY(writeFile(taken, "not a backup"));
    else if (obstacle == QLatin1String("dangling link"))
        QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/nowhere"), taken));
    else
        QVERIFY(QFile::link(elsewhere, taken));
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

void SavesTest::aFolderARestoreCannotWriteIsRefusedBeforeAnyMove_data()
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
void SavesTest::aFolderARestoreCannotWriteIsRefusedBeforeAnyMove()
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

void SavesTest::restoreStoppedHalfwayNamesWhatWasRestored()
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
    QVERIFY(finished.wait());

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

void SavesTest::demoSavesRoundTripEveryByte()
{
    const QString root = m_dir->path() + QStringLiteral("/Cindral");
    QProcess makedemo;
    makedemo.start(QStringLiteral(LAUNCHER_MAKEDEMO_PATH), {root, QStringLiteral(LAUNCHER_FAKEGAME_PATH)});
    QVERIFY(makedemo.waitForFinished(60000));
    QCOMPARE(makedemo.exitCode(), 0);
    m_userData = root + QStringLiteral("/userdata");
    const auto original = treeHash(home());
    QVERIFY(original.size() > 3);

    auto manager = makeManager();
    manager->setClock({}); // the real clock
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(finished.wait());
    QVERIFY(finished[0][0].toBool());
    QTRY_VERIFY(settled(*manager));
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
    QVERIFY(finished.wait());
    QVERIFY2(finished[1][0].toBool(), qPrintable(finished[1][1].toString()));
    QCOMPARE(treeHash(home()), original);
}

// The window closes while a restore copies: the restore is undone there and then, so that a game
// played before the launcher opens again keeps what it saved.
void SavesTest::aRestoreStoppedByTheWindowIsUndoneAtOnce()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    for (int i = 0; i < 1500; ++i)
        QVERIFY(writeFile(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                              QStringLiteral("/many/%1.bin").arg(i),
                          QByteArray::number(i)));
    const auto before = treeHash(home());
    const QString staged = live(QStringLiteral("1000")) + QStringLiteral(".restore-") + fixedStamp;
    CancelFlag cancel(false);
    std::thread window([&cancel, staged] {
        while (!QFileInfo::exists(staged))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        cancel = true;
    });
    RestoreReport report;
    const bool restored =
        restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, moveFolderThrough, &cancel);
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

void SavesTest::restoreCutShortIsSettledAtTheNextStart_data()
{
    // Two users, so two items of two moves each: set aside, put in place. What each user's saves
    // are after the next start: "restored" (the backup's), "previous" (as before the restore) or
    // "played" (as the game left them after the end of the process).
    // "copy", "move", "refused", "unplaced", "repair", or "played, repair cut after" / "before"
    // (the game saves between the restore and the repair).
    QTest::addColumn<QString>("cut");
    // "move": the restore's moves made (three an item: set aside, put in place, the set-aside
    // folder out of the saves); "repair": the repair's.
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("played");           // the game saved for user 1000 before the next start
    QTest::addColumn<QStringList>("outcome");   // users 1000 and 2000
    QTest::addColumn<QStringList>("completed"); // the users told as restored
    QTest::addColumn<bool>("keptAside");        // 1000's set-aside saves became a listed backup

    const QStringList previous{"previous", "previous"};
    const QStringList first{"restored", "previous"};
    const QStringList both{"restored", "restored"};
    const QStringList played{"played", "previous"};
    QTest::newRow("during the first copy") << "copy" << 0 << false << previous << QStringList() << false;
    QTest::newRow("after the first copy, before any move")
        << "move" << 0 << false << previous << QStringList() << false;
    QTest::newRow("between the first item's moves")
        << "move" << 1 << false << first << QStringList{"1000"} << false;
    QTest::newRow("after the first item's moves")
        << "move" << 2 << false << first << QStringList{"1000"} << false;
    // The first item's set-aside folder has left the saves for the backups, where it is removed.
    QTest::newRow("once the first item's set-aside folder left the saves")
        << "move" << 3 << false << first << QStringList{"1000"} << false;
    QTest::newRow("between the second item's moves")
        << "move" << 4 << false << both << QStringList{"1000", "2000"} << false;
    QTest::newRow("after the second item's moves")
        << "move" << 5 << false << both << QStringList{"1000", "2000"} << false;
    // The removal of the first item's set-aside folder stops part-way, out of the saves already.
    QTest::newRow("while the first item's set-aside folder is removed")
        << "dropping" << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("found running at the swap, cut while its copy is removed")
        << "refused" << 0 << false << previous << QStringList() << false;
    QTest::newRow("neither put in place nor moved back, cut while its copy is removed")
        << "unplaced" << 0 << false << previous << QStringList() << false;
    QTest::newRow("the repair cut before its move")
        << "repair" << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("the repair cut after its move")
        << "repair" << 1 << false << first << QStringList{"1000"} << false;
    // The repair has done all its work and removed its journal; the process ends before any
    // window could tell what it did.
    QTest::newRow("the repair cut as its journal goes")
        << "repair, journal gone" << 0 << false << first << QStringList{"1000"} << false;
    QTest::newRow("played, then the repair cut as its journal goes")
        << "played, repair, journal gone" << 0 << true << played << QStringList() << true;
    // Cut between the first item's moves; the game then made the folder anew, and the repair was
    // cut in its turn: before its first move, after moving the copy out, before or after moving
    // the saves from before into a backup of their own.
    QTest::newRow("played, then the repair cut before its first move")
        << "played, repair cut after" << 0 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut once the copy left the saves")
        << "played, repair cut after" << 1 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut with the backup named, still empty")
        << "played, repair cut before" << 2 << true << played << QStringList() << true;
    QTest::newRow("played, then the repair cut once the saves from before were in the backup")
        << "played, repair cut after" << 2 << true << played << QStringList() << true;
    // The game played from its own shortcut before the launcher opened again.
    QTest::newRow("during the first copy, then played")
        << "copy" << 0 << true << played << QStringList() << false;
    QTest::newRow("before any move, then played") << "move" << 0 << true << played << QStringList() << false;
    QTest::newRow("between the first item's moves, then played")
        << "move" << 1 << true << played << QStringList() << true;
    QTest::newRow("after the first item's moves, then played")
        << "move" << 2 << true << played << QStringList{"1000"} << false;
}

// The process ends for good in the middle of a restore, or of the repair at the next start; the
// game may save in between. Only an item cut between its two moves is finished; every other
// keeps its live saves, nothing the player wrote is lost, and the notice says which is which, once.
void SavesTest::restoreCutShortIsSettledAtTheNextStart()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    QFETCH(QString, cut);
    QFETCH(int, moves);
    QFETCH(bool, played);
    QFETCH(QStringList, outcome);
    QFETCH(QStringList, completed);
    QFETCH(bool, keptAside);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    writeSlot(slotPath(backup, QStringLiteral("2000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, "second user's");
    if (cut == QLatin1String("copy") || cut == QLatin1String("refused") || cut == QLatin1String("unplaced")) {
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
        cut.startsWith(QLatin1String("repair")) || cut.startsWith(QLatin1String("played, repair"));
    const auto play = [&] {
        writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("PLAYED")),
                  QStringLiteral("Played"), false, "played on");
        expected[2][QStringLiteral("1000")] = treeHash(live(QStringLiteral("1000")));
    };
    const pid_t restore = runInChild([&] {
        auto checks = std::make_shared<std::atomic_int>(0);
        if (cut == QLatin1String("copy"))
            exitOnceTrue([staged] { return QFileInfo::exists(staged); });
        if (cut == QLatin1String("refused")) // once the copy is given up, while it is removed
            exitOnceTrue([checks, userData] {
                return *checks > 1 && journalText(userData).contains("item\tpending\t1000\t");
            });
        const bool byMoves = cut == QLatin1String("move") || repairCut;
        // Moves the set-aside folder out of the saves, removes one file of it and ends there.
        const FolderMove dropping = [](const QString &from, const QString &to) {
            const Platform::Status status = moveFolderThrough(from, to);
            if (QFileInfo(to).fileName().startsWith(QLatin1String(partialPrefix) + titleId)) {
                QFile::remove(to + QStringLiteral("/SAVE0/data.bin"));
                _exit(0);
            }
            return status;
        };
        const GameRunningCheck running = [checks, cut] {
            return cut == QLatin1String("refused") && ++*checks > 1;
        };
        // The copy cannot be put in place, nor the live saves moved back.
        const ScriptedMove unplaced{{2, 3}};
        if (cut == QLatin1String("unplaced"))
            exitOnceTrue([calls = unplaced.calls, userData] {
                return *calls >= 3 && journalText(userData).contains("item\tpending\t1000\t");
            });
        restoreBackup(userData, {titleId}, backup, nullptr, fixedNow,
                      byMoves ? FolderMove(movesUntil(repairCut ? 1 : moves))
                      : cut == QLatin1String("unplaced") ? FolderMove(unplaced)
                      : cut == QLatin1String("dropping") ? dropping
                                                         : FolderMove(moveFolderThrough),
                      nullptr, running);
    });
    QCOMPARE(waitForChild(restore), 0);
    if (repairCut) {
        if (played)
            play();
        const bool before = cut.endsWith(QLatin1String("before"));
        const pid_t repair = runInChild([&] {
            if (cut.endsWith(QLatin1String("journal gone"))) {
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
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), 60000); // it may remove thousands of files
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
    const bool late = cut == QLatin1String("refused") || cut == QLatin1String("unplaced");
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
    QTRY_VERIFY(settled(*again));
    QCOMPARE(finishedAgain.count(), 0);
#endif
}

void SavesTest::journalsAreProvenBeforeTheRepairActs_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("gameFolderMoved");
    QTest::addColumn<bool>("usable");
    QTest::newRow("its own folders") << "own" << false << true;
    QTest::newRow("its own folders, by whole paths as a first version wrote")
        << "own, whole paths" << false << true;
    QTest::newRow("its own folders after the game folder moved") << "own" << true << true;
    QTest::newRow("whole paths after the game folder moved") << "own, whole paths" << true << false;
    QTest::newRow("another user's saves as its copy") << "other user, whole path" << false << false;
    QTest::newRow("another user's saves by a relative path") << "other user, relative" << false << false;
    QTest::newRow("a folder outside the saves") << "outside" << false << false;
    QTest::newRow("a backup outside the backups") << "backup outside" << false << false;
    QTest::newRow("another game's saves") << "other title" << false << false;
    QTest::newRow("a step it does not know") << "unknown step" << false << false;
    QTest::newRow("a newer version") << "newer version" << false << false;
    QTest::newRow("garbled") << "garbled" << false << false;
    QTest::newRow("a folder in its place") << "folder" << false << false;
}

// A restore cut between user 1000's two moves, described by a journal of each kind: only one that
// names nothing but the restore's own folders is acted on. Any other is set aside and told once,
// and nothing is moved or deleted on its word; the next start then sees leftovers without one.
void SavesTest::journalsAreProvenBeforeTheRepairActs()
{
    QFETCH(QString, journal);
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
    if (journal == QLatin1String("own"))
        bytes = second(QStringLiteral("b"), titleId, "1", stagedName);
    else if (journal == QLatin1String("own, whole paths"))
        bytes = first(live1000 + QStringLiteral(".restore-") + fixedStamp);
    else if (journal == QLatin1String("other user, whole path"))
        bytes = first(live(QStringLiteral("2000")));
    else if (journal == QLatin1String("other user, relative"))
        bytes = second(QStringLiteral("b"), titleId, "1", QStringLiteral("../../2000/savedata/") + titleId);
    else if (journal == QLatin1String("outside"))
        bytes = first(outside);
    else if (journal == QLatin1String("backup outside"))
        bytes = second(QStringLiteral("../home"), titleId, "1", stagedName);
    else if (journal == QLatin1String("other title"))
        bytes = second(QStringLiteral("b"), otherTitleId, "1", stagedName);
    else if (journal == QLatin1String("unknown step"))
        bytes = second(QStringLiteral("b"), titleId, "7", stagedName);
    else if (journal == QLatin1String("newer version"))
        bytes = second(QStringLiteral("b"), titleId, "1", stagedName).replace("\t2\n", "\t4\n");
    else if (journal == QLatin1String("garbled"))
        bytes = QByteArray("\x00\xff\tbackup\titem\t\x01\x02\n\n\t", 16);
    const QString journalPath = backupsRoot() + QStringLiteral("/.launcher-restore");
    if (journal == QLatin1String("folder"))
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
    QTRY_VERIFY(settled(*manager));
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
    QTRY_VERIFY(settled(*again));
    QCOMPARE(finishedAgain.count(), 1);
    QCOMPARE(
        finishedAgain[0][1].toString(),
        QStringLiteral("A restore of the saves that was cut short was undone, the saves are as they were: ") +
            item + u'.');
    QCOMPARE(treeHash(live(QStringLiteral("1000"))), previous);
    QCOMPARE(treeHash(outside), outsideBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

void SavesTest::journalItemsAreToldAsTheDiskHoldsThem_data()
{
    // User 1000's item as the journal gives it, what the disk holds, and what the repair tells:
    // "completed", "undone", "anew" (the game made the folder anew), "missing", "failed" or
    // "unusable" (the journal proves nothing).
    QTest::addColumn<QString>("disk");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("kept"); // the saves from before became a listed backup
    QTest::newRow("copied, nothing beside, live as it was") << "untouched" << 1 << "undone" << false;
    QTest::newRow("copied, nothing beside, the copy moved in") << "moved in" << 1 << "completed" << false;
    QTest::newRow("copied, set aside, the copy gone, the game made the folder anew")
        << "made anew" << 1 << "anew" << true;
    QTest::newRow("done, the live folder vanished") << "vanished" << 2 << "missing" << false;
    QTest::newRow("done, set aside, the restore's own safety copy")
        << "set aside" << 2 << "completed" << false;
    QTest::newRow("done, set aside, another restore's safety copy")
        << "set aside, other safety copy" << 2 << "completed" << true;
    QTest::newRow("the user folder is a link") << "user linked" << 1 << "failed" << false;
    // One folder on Windows, where the journal cannot name it twice.
    QTest::newRow("one user named twice, by letter case")
        << "case" << 0 << (pathCase == Qt::CaseInsensitive ? "unusable" : "undone") << false;
}

// Each item of a usable journal is told as what the disk holds once the repair is done: never
// "completed" when nothing was moved, never "as they were" when the folder is gone or holds only
// what the game wrote since; the saves set aside go only when the restore's own safety copy
// holds them, and nothing is moved through a link.
void SavesTest::journalItemsAreToldAsTheDiskHoldsThem()
{
    QFETCH(QString, disk);
    QFETCH(int, step);
    QFETCH(QString, told);
    QFETCH(bool, kept);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const QString safety =
        (disk.endsWith(QLatin1String("other safety copy")) ? QStringLiteral("20250101_120000") : fixedStamp) +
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
    if (disk == QLatin1String("moved in")) {
        QVERIFY(QDir(live).removeRecursively());
        QVERIFY(copyFolder(source, live));
    } else if (disk == QLatin1String("made anew")) {
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        writeSlot(live + QStringLiteral("/NEW"), QStringLiteral("New"), false, "played since");
    } else if (disk == QLatin1String("vanished")) {
        QVERIFY(QDir(live).removeRecursively());
    } else if (disk.startsWith(QLatin1String("set aside"))) {
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        QVERIFY(copyFolder(source, live));
    } else if (disk == QLatin1String("user linked")) {
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp));
        QVERIFY(copyFolder(source, live + QStringLiteral(".restore-") + fixedStamp));
        const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().rename(home() + QStringLiteral("/1000"), elsewhere));
        QVERIFY(QFile::link(elsewhere, home() + QStringLiteral("/1000")));
    }
    const auto liveBefore = treeHash(live);
    const auto elsewhereBefore = treeHash(m_dir->path() + QStringLiteral("/elsewhere"));
    if (disk == QLatin1String("case"))
        items = item(0, QStringLiteral("Ann"), {}, {}) + item(0, QStringLiteral("ann"), {}, {});
    else
        items = item(step, user, titleId + QStringLiteral(".restore-") + fixedStamp, asideName);
    QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"),
                      "launcher-restore\t2\nbackup\tb\nsafety\t" + safety.toUtf8() + "\n" + items));

    const SavesRepairReport report = repairSaves(m_userData, {titleId});
    const QString name = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    if (told == QLatin1String("unusable")) {
        QVERIFY(!report.journalProblem.isEmpty());
        return;
    }
    QVERIFY2(report.journalProblem.isEmpty(), qPrintable(report.journalProblem.detail));
    if (disk == QLatin1String("case")) {
        QCOMPARE(report.undone.size(), 2);
        return;
    }
    QCOMPARE(report.completed, told == QLatin1String("completed") ? QStringList{name} : QStringList());
    QCOMPARE(report.undone, told == QLatin1String("undone") ? QStringList{name} : QStringList());
    QCOMPARE(report.gameWroteAnew, told == QLatin1String("anew") ? QStringList{name} : QStringList());
    QCOMPARE(report.missing, told == QLatin1String("missing") ? QStringList{name} : QStringList());
    QCOMPARE(report.failed, told == QLatin1String("failed") ? QStringList{name} : QStringList());
    const QString keptBackup = backupsRoot() + u'/' + fixedStamp + QStringLiteral("_replaced");
    QCOMPARE(report.keptAsBackups, kept ? QStringList{keptBackup} : QStringList());
    if (kept)
        QCOMPARE(treeHash(keptBackup + QStringLiteral("/1000/savedata/") + titleId), previous);
    if (told == QLatin1String("failed")) {
        QCOMPARE(report.error.kind, SavesFailure::Kind::LinkOnTheWay);
        QCOMPARE(treeHash(m_dir->path() + QStringLiteral("/elsewhere")), elsewhereBefore);
        return;
    }
    QCOMPARE(treeHash(live), told == QLatin1String("completed") ? treeHash(source) : liveBefore);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".re")));
}

void SavesTest::leftoversWithoutJournalAreSettled_data()
{
    // What a restore left beside user 1000's live folder with no journal of its steps, and what
    // the live folder holds after the next start: "previous", "restored" or "new" saves.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<QStringList>("kept"); // the stamps of the set-aside folders kept as backups
    const QString later = QStringLiteral("20260315_101010");
    QTest::newRow("cut between the two moves: nothing proves the copy whole")
        << "set aside, copy beside"
        << "previous" << true << QStringList();
    QTest::newRow("set aside, no copy beside") << "set aside"
                                               << "previous" << true << QStringList();
    QTest::newRow("a copy beside the live saves") << "copy beside"
                                                  << "previous" << true << QStringList();
    QTest::newRow("the set-aside folder beside the restored one")
        << "set aside beside restored"
        << "restored" << false << QStringList{fixedStamp};
    // The game made the live folder anew: it holds the new saves alone, and the message says so.
    QTest::newRow("new saves beside both") << "new saves beside both"
                                           << "new" << false << QStringList{fixedStamp};
    QTest::newRow("two set-aside folders: the newer goes back")
        << "two set aside"
        << "previous" << true << QStringList{fixedStamp};
    QTest::newRow("two set-aside folders of one second: _10 is newer than _9")
        << "two set aside, numbered"
        << "previous" << true << QStringList{fixedStamp};
    // A rename between the saves and the backups fails: kept leftovers are copied across, and
    // what is removed goes hidden beside the saves first.
    QTest::newRow("new saves beside both, the backups on another volume")
        << "new saves beside both, another volume"
        << "new" << false << QStringList{fixedStamp};
    QTest::newRow("the set-aside folder beside the restored one, the backups on another volume")
        << "set aside beside restored, another volume"
        << "restored" << false << QStringList{fixedStamp};
    QTest::newRow("folders named otherwise stay") << "other names"
                                                  << "previous" << false << QStringList();
}

// Without a journal nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, every other one is kept as a listed backup; a staged copy, which
// nothing proves whole, is never moved in.
void SavesTest::leftoversWithoutJournalAreSettled()
{
    QFETCH(QString, state);
    QFETCH(QString, outcome);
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
    const bool otherVolume = state.endsWith(QLatin1String(", another volume"));
    if (otherVolume)
        state.chop(qstrlen(", another volume"));
    if (state == QLatin1String("two set aside")) {
        writeSlot(aside + QStringLiteral("/OLD"), QStringLiteral("Old"), false, "older");
        older = treeHash(aside);
        QVERIFY(QDir().rename(live, live + QStringLiteral(".replaced-20260315_101010")));
    } else if (state == QLatin1String("two set aside, numbered")) {
        writeSlot(live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_9/OLD"),
                  QStringLiteral("Old"), false, "older");
        older = treeHash(live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_9"));
        QVERIFY(
            QDir().rename(live, live + QStringLiteral(".replaced-") + fixedStamp + QStringLiteral("_10")));
    } else if (state == QLatin1String("other names")) {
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
        if (state.startsWith(QLatin1String("set aside")) || state == QLatin1String("new saves beside both"))
            QVERIFY(QDir().rename(live, aside));
        if (state.endsWith(QLatin1String("copy beside")) || state == QLatin1String("new saves beside both"))
            QVERIFY(copyFolder(source, staged));
        if (state == QLatin1String("set aside beside restored"))
            QVERIFY(copyFolder(source, live));
        if (state == QLatin1String("new saves beside both"))
            writeSlot(live + QStringLiteral("/NEW"), QStringLiteral("New"), false, "played since");
    }
    const auto newSaves = treeHash(live);
    const auto savedataBefore = treeHash(home() + QStringLiteral("/1000/savedata"));

    auto manager = makeManager();
    if (otherVolume)
        manager->setFolderMove(CrossVolumeMove{home()});
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY(settled(*manager));
    if (state == QLatin1String("other names")) {
        QCOMPARE(finished.count(), 0);
        QCOMPARE(treeHash(home() + QStringLiteral("/1000/savedata")), savedataBefore);
        return;
    }
    QCOMPARE(finished.count(), 1);
    const QString message = finished[0][1].toString();
    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    QCOMPARE(treeHash(live), outcome == QLatin1String("restored") ? restored
                             : outcome == QLatin1String("new")    ? newSaves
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
                 state.startsWith(QLatin1String("two set aside")) ? older : previous);
    }
    // Where the saves from before are: named with the folder the game made anew, else together.
    const bool anew = outcome == QLatin1String("new");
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
void SavesTest::leftoversThatCannotBeRemovedAreToldOnce()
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
void SavesTest::aCopyCutShortIsRemovedWithoutARepair_data()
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

void SavesTest::aCopyCutShortIsRemovedWithoutARepair()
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
    QTRY_VERIFY(!QFileInfo::exists(staging) && !isReparsePoint(staging));
    QTRY_VERIFY(!manager.isChangingFiles() && settled(manager));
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
void SavesTest::backupsCutShortAreSettledAtTheNextStart()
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
    QTRY_VERIFY(savesWhenRepairing >= 0);
    QCOMPARE(savesWhenRepairing, 3);
    QTRY_VERIFY(settled(*manager) && !manager->isChangingFiles());
    QCOMPARE(finished.count(), 0); // nothing of the saves themselves changed
    QVERIFY(!QFileInfo::exists(staging));
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));
    QCOMPARE(treeHash(named), wholeCopy);
    QCOMPARE(manager->backups().size(), 1);
    QCOMPARE(manager->backups()[0].toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("20260101_120000"));
}

// Two launchers may be open: the one that starts while the other restores leaves that restore be.
void SavesTest::aRestoreRunningInAnotherLauncherIsLeftAlone()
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
void SavesTest::aBackupBesideARestoreInAnotherLauncherSaysSo()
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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(paused), 30000);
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
    QTRY_VERIFY(settled(*manager) && manager->repairWait() == QLatin1String("lock"));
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
    QTRY_VERIFY(!manager->repairing());
    QCOMPARE(finished.count(), 0);
#endif
}

// A launcher that starts while another writes a backup leaves that backup's copy be.
// Beside thousands of backups, the start's look and each look of a repair that waits for the
// lock read the backups folder once, by name: no backup's status is read before the saves show.
// Counted where it reaches the system (strace on a child that makes the looks), so that a status
// read added anywhere, by Qt, the standard library or a call of our own, shows.
void SavesTest::theLooksReadTheBackupsFolderOnceByName()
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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 30000);
    traced = traceLooks(m_userData, 5);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QVERIFY(traced.looks >= 5);
    QCOMPARE(traced.listings, traced.looks);
    QVERIFY2(traced.backupCalls.isEmpty(), qPrintable(traced.whatNamedABackup()));
#endif
}

void SavesTest::aRepairWaitsForTheLockHeldElsewhere()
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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 30000);
    const auto copying = treeHash(partial);

    // The repair waits for that launcher, and so do backups, restores and Play; the saves are
    // listed meanwhile.
    auto manager = makeManager();
    manager->setLockRetryInterval(20);
    const auto looks = countLooks(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->refresh();
    QTRY_VERIFY(settled(*manager) && manager->repairWait() == QLatin1String("lock"));
    QVERIFY(manager->repairing());
    QVERIFY(manager->isChangingFiles()); // Play waits
    QCOMPARE(manager->saves().size(), 3);
    manager->backupNow();
    QVERIFY(!manager->busy());
    const int seen = *looks;
    QTRY_VERIFY(*looks >= seen + 3); // it keeps looking, and keeps waiting
    QVERIFY(manager->repairing());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(partial), copying);

    // Its launcher ended without finishing it: a copy cut short, removed once the lock is free.
    release.dismiss();
    QVERIFY(writeFile(go, {}));
    QCOMPARE(waitForChild(other), 0);
    QTRY_VERIFY(!manager->repairing());
    QTRY_VERIFY(settled(*manager));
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
void SavesTest::aListingBesideThisLaunchersOwnCopyWaitsForIt()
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
    QTRY_VERIFY(settled(*manager) && manager->isChangingFiles()); // Play waits behind the copy
    QVERIFY(!manager->repairing());
    QCOMPARE(manager->repairWait(), QString());
    QCOMPARE(manager->repairWaitReason(), QString());
    QCOMPARE(manager->saves().size(), 3);
    QVERIFY(QFileInfo::exists(partial));

    QVERIFY(QDir().rename(partial, backupsRoot() + u'/' + fixedStamp));
    launchCopy.reset();
    manager->setLaunchPreparing(false);
    QTRY_VERIFY(settled(*manager) && !manager->isChangingFiles());
    QTRY_COMPARE(manager->backups().size(), 1);
    QCOMPARE(repairing.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(manager->repairNotice(), QString());
}

void SavesTest::noticesSayFailuresInTheirLanguage_data()
{
    // Each failure is made for real by the code that meets it (a scripted move stands in for the
    // system's refusal where no test can make it: a busy folder, a full volume) and read as the
    // user gets it. {home}, {backups}, {lock}, {live}, {aside}, {elsewhere} and {backup} stand
    // for the paths of the fixture, {journal} for where the repair put an unusable journal.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    struct Row
    {
        const char *tag;
        const char *english;
        const char *russian;
    };
    static const Row rows[] = {
        {"no saves folder", "No backup was made: there is no saves folder {home}",
         "Копия не создана: папки сохранений {home} нет"},
        {"no saves of the game", "No backup was made: there are no saves of ZKVA40021 in {home}",
         "Копия не создана: в {home} нет сохранений ZKVA40021"},
        {"a file where the backups folder belongs",
         "No backup was made: cannot create the lock file {lock}: {backups} is a file, not a folder",
         "Копия не создана: не удаётся создать файл блокировки {lock}: {backups} — файл, а не папка"},
        {"a folder where the lock file belongs",
         "No backup was made: cannot create the lock file {lock}: {lock} is a folder, not a file",
         "Копия не создана: не удаётся создать файл блокировки {lock}: {lock} — папка, а не файл"},
        {"a lock held from another computer",
         "No backup was made: another launcher is backing up these saves from another computer, "
         "\"studio-pc\" (process 4242 of \"launcher\"); close the launcher on that computer, or delete "
         "{lock} if none runs there any more",
         "Копия не создана: другой лаунчер делает копию этих сохранений с другого компьютера, «studio-pc» "
         "(процесс 4242 программы «launcher»); закройте лаунчер на том компьютере или удалите {lock}, если "
         "там он больше не работает"},
        {"a restore over a linked user folder",
         "Nothing was restored: {home}/1000 is a link to {elsewhere}, which a restore would replace: copy "
         "the saves from {backup}/1000 into {elsewhere} yourself, or remove the link",
         "Восстановление не выполнено: {home}/1000 — ссылка на {elsewhere}, которую восстановление "
         "заменило бы: скопируйте сохранения из {backup}/1000 в {elsewhere} сами или удалите ссылку"},
        {"a restore over a linked slot the backup lacks",
         "Nothing was restored: {live}/LINKED is a link to {elsewhere}, which a restore would remove: "
         "remove the link first, or copy the saves from {backup}/1000/savedata/ZKVA40021 yourself",
         "Восстановление не выполнено: {live}/LINKED — ссылка на {elsewhere}, которую восстановление "
         "удалило бы: сначала удалите ссылку или скопируйте сохранения из {backup}/1000/savedata/ZKVA40021 "
         "сами"},
        {"a restore while one cut short waits",
         "Nothing was restored: a restore of these saves that was cut short is not settled yet",
         "Восстановление не выполнено: прерванное восстановление этих сохранений ещё не разобрано"},
        {"a busy live folder",
         "Nothing was restored: cannot move {live} aside (the file or folder is busy (errno 16)): is the "
         "game running?",
         "Восстановление не выполнено: не удаётся убрать {live} с места (файл или папка заняты (код ошибки "
         "16)): может быть, игра запущена?"},
        {"neither the copy nor the old saves in place",
         "Nothing was restored: cannot put the restored folder in place (the file or folder is busy (errno "
         "16)); the previous saves are now in {aside} and in {safety}",
         "Восстановление не выполнено: не удаётся поставить восстановленную папку на место (файл или папка "
         "заняты (код ошибки 16)); прежние сохранения теперь в {aside} и в {safety}"},
        {"a full volume keeps the replaced saves out",
         "Saves restored. The saves that were replaced could not be kept as a backup (cannot keep {aside} "
         "as a backup (cannot move the folder {aside}: no space left on the disk (errno 28))): they are in "
         "{aside}, and the launcher settles them at its next start.",
         "Сохранения восстановлены. Заменённые сохранения не удалось оставить как резервную копию (не "
         "удаётся оставить {aside} как резервную копию (не удаётся переместить папку {aside}: на диске не "
         "осталось места (код ошибки 28))): они находятся в {aside}, и лаунчер разберёт их при следующем "
         "запуске."},
        {"the repair cannot move saves back",
         "A restore of the saves that was cut short could not be finished: 1000/savedata/ZKVA40021 (cannot "
         "move {aside} back in place (the file or folder is busy (errno 16))).",
         "Прерванное восстановление сохранений не удалось завершить: 1000/savedata/ZKVA40021 (не удаётся "
         "вернуть {aside} на место (файл или папка заняты (код ошибки 16)))."},
        {"a folder where the journal belongs",
         "The record of a restore of the saves that was cut short cannot be used (it cannot be read (a "
         "folder stands in its place)), so nothing was changed; it was set aside as {journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (её не удаётся прочитать (на её месте "
         "папка)), поэтому ничего не изменено; она отложена в {journal}."},
#ifdef Q_OS_LINUX
        {"a pipe where the journal belongs",
         "The record of a restore of the saves that was cut short cannot be used (it cannot be read "
         "(something other than a file stands in its place)), so nothing was changed; it was set aside as "
         "{journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (её не удаётся прочитать (на её месте не "
         "обычный файл)), поэтому ничего не изменено; она отложена в {journal}."},
#endif
        {"an empty journal",
         "The record of a restore of the saves that was cut short cannot be used (it is empty), so nothing "
         "was changed; it was set aside as {journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (она пуста), поэтому ничего не изменено; "
         "она отложена в {journal}."},
    };
    for (const Row &row : rows) {
        QTest::newRow(row.tag) << QString::fromLatin1(row.tag) << QString::fromUtf8(row.english)
                               << QString::fromUtf8(row.russian);
    }
}

// Every reason the saves give is a record worded where it is shown: the same failure reads whole
// in either language, the Russian with no Latin word outside paths, names and Title IDs, and a
// repair's notice told at a later start reads as it did.
void SavesTest::noticesSayFailuresInTheirLanguage()
{
    QFETCH(QString, failure);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    const QString lockPath = SavesLock::path(m_userData);
    const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    QString backup;
    QString safety;
    QString journalKept;
    std::function<QString(bool)> notice;
    const auto backUp = [&] {
        SavesFailure why;
        QString path;
        QVERIFY(
            !createSavesBackup(m_userData, {titleId}, QStringLiteral("_launcher"), &path, &why, fixedNow));
        notice = [why](bool inRussian) { return noBackupMessage(why, inRussian); };
    };
    const auto restore = [&](const FolderMove &move) {
        RestoreReport report;
        QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, move));
        safety = report.safetyCopy;
        notice = [report](bool inRussian) { return restoreMessage(false, report, inRussian); };
    };
    const auto repair = [&](const FolderMove &move) {
        const SavesRepairReport report = repairSaves(m_userData, {titleId}, fixedNow, move);
        journalKept = report.putAwayJournal;
        // Told by a later start from the record kept on the disk: the same words.
        QVERIFY(writeRepairRecord(m_userData, report));
        const SavesRepairReport told = readRepairRecord(m_userData).report;
        QCOMPARE(repairMessage(told, false), repairMessage(report, false));
        QCOMPARE(repairMessage(told, true), repairMessage(report, true));
        notice = [report](bool inRussian) { return repairMessage(report, inRussian); };
    };

    if (failure == QLatin1String("no saves folder")) {
        backUp();
    } else if (failure == QLatin1String("no saves of the game")) {
        writeSlot(slotPath(home(), QStringLiteral("1000"), otherTitleId, QStringLiteral("S")),
                  QStringLiteral("S"), false, "other game's");
        backUp();
    } else if (failure.startsWith(QLatin1String("a file where")) ||
               failure.startsWith(QLatin1String("a folder where the lock")) ||
               failure.startsWith(QLatin1String("a lock held"))) {
        buildSaves();
        if (failure.startsWith(QLatin1String("a file where"))) {
            QVERIFY(writeFile(backupsRoot(), "not a folder"));
        } else if (failure.startsWith(QLatin1String("a folder where"))) {
            QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        } else {
            QVERIFY(writeFile(lockPath, "4242\nlauncher\nstudio-pc\n0123456789abcdef\n\n"));
            setModified(lockPath, QDateTime::currentDateTime().addDays(-2));
        }
        backUp();
    } else if (failure.startsWith(QLatin1String("a restore")) ||
               failure.startsWith(QLatin1String("a busy")) || failure.startsWith(QLatin1String("neither")) ||
               failure.startsWith(QLatin1String("a full"))) {
        buildSaves();
        backup = buildOneSlotBackup();
        QVERIFY(QDir().mkpath(elsewhere));
        FolderMove move = moveFolderThrough;
        if (failure == QLatin1String("a restore over a linked user folder")) {
            QVERIFY(QDir(home() + QStringLiteral("/1000")).removeRecursively());
            QVERIFY(QFile::link(elsewhere, home() + QStringLiteral("/1000")));
        } else if (failure == QLatin1String("a restore over a linked slot the backup lacks")) {
            QVERIFY(QFile::link(elsewhere, live(QStringLiteral("1000")) + QStringLiteral("/LINKED")));
        } else if (failure == QLatin1String("a restore while one cut short waits")) {
            QVERIFY(writeFile(RestoreJournal::path(m_userData), "left by a restore cut short"));
        } else if (failure == QLatin1String("a busy live folder")) {
            move = ScriptedMove{{1}};
        } else if (failure == QLatin1String("neither the copy nor the old saves in place")) {
            move = ScriptedMove{{2, 3}};
        } else {
            // The game saves at the swap, so the replaced saves must be kept, on a full volume.
            const QString backups = backupsRoot();
            move = [aside, backups](const QString &from, const QString &to) {
                if (QDir::cleanPath(to) == QDir::cleanPath(aside))
                    writeFile(from + QStringLiteral("/NEW/data.bin"), "written at the swap");
                if (QDir::cleanPath(from) == QDir::cleanPath(aside) && isInsideFolder(backups, to))
                    return Platform::failure(ENOSPC);
                return moveFolderThrough(from, to);
            };
        }
        restore(move);
    } else if (failure == QLatin1String("the repair cannot move saves back")) {
        buildSaves();
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
        repair(ScriptedMove{{1}});
    } else {
        buildSaves();
        QVERIFY(QDir().mkpath(backupsRoot()));
        const QString journal = RestoreJournal::path(m_userData);
        if (failure == QLatin1String("a folder where the journal belongs"))
            QVERIFY(QDir().mkpath(journal + QStringLiteral("/inside")));
        else if (failure == QLatin1String("an empty journal"))
            QVERIFY(writeFile(journal, {}));
#ifdef Q_OS_LINUX
        else
            QCOMPARE(mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
#endif
        repair(moveFolderThrough);
        QVERIFY(!QFileInfo::exists(journal));
    }
    QVERIFY(notice);

    const auto filled = [&](QString text) {
        const std::pair<const char *, QString> paths[] = {
            {"{home}", home()},         {"{backups}", backupsRoot()},
            {"{lock}", lockPath},       {"{live}", live(QStringLiteral("1000"))},
            {"{aside}", aside},         {"{elsewhere}", elsewhere},
            {"{backup}", backup},       {"{safety}", safety},
            {"{journal}", journalKept},
        };
        for (const auto &[name, path] : paths)
            text.replace(QLatin1String(name), pathForMessage(QDir::cleanPath(path)));
        return text.replace(QStringLiteral("1000/savedata/ZKVA40021"),
                            QDir::toNativeSeparators(QStringLiteral("1000/savedata/ZKVA40021")));
    };
    QCOMPARE(notice(false), filled(english));
    const QString inRussian = notice(true);
    QCOMPARE(inRussian, filled(russian));
    // What may stay Latin in Russian: paths, the names a lock file gives in quotes, Title IDs.
    QString words = inRussian;
    words.remove(QRegularExpression(QStringLiteral("[/\\\\]\\S*|«[^»]*»|\\b[A-Z]{4}\\d{5}\\b")));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
}

// A repair's reason waits on the disk for a later start: it comes back with every part it had
// (a cause, the file helper's step and what a backup writer left, a lock from elsewhere, a name
// that is no valid text), and a damaged record reads as no reason rather than a wrong one.
void SavesTest::aFailureReadBackFromItsRecordIsWhole()
{
    const QString oddName = home() + QStringLiteral("/1000/savedata/") + titleId + QChar(char16_t(0xDCFF));
    FileFailure removal =
        FileFailure::at(FileStep::RemovingAFolder, oddName, {SystemCode::Kind::Win32, 32, {}});
    FileFailure copy =
        FileFailure::at(FileStep::CopyingAFile, oddName, {SystemCode::Kind::Errno, ENOSPC, {}});
    copy.leftCopy = backupsRoot() + QStringLiteral("/.partial-x");
    copy.removal = std::make_shared<const FileFailure>(removal);
    SavesFailure notKept = SavesFailure::of(SavesFailure::Kind::NotKept, oddName);
    notKept.cause = std::make_shared<const SavesFailure>(SavesFailure::of(copy));
    SavesFailure lock = SavesFailure::of(SavesFailure::Kind::Lock);
    lock.restoring = true;
    lock.lock.outcome = LockFile::Outcome::HeldFromAnotherComputer;
    lock.lock.holder = {4242, QStringLiteral("launcher"), QStringLiteral("studio-pc"), "0123", {}};
    lock.lock.fileName = SavesLock::path(m_userData);

    for (const SavesFailure &failure : {notKept, lock}) {
        const QByteArray bytes = failure.toBytes();
        const SavesFailure back = SavesFailure::fromBytes(bytes);
        for (const bool russian : {false, true})
            QCOMPARE(back.text(russian), failure.text(russian));
        QCOMPARE(back.text(false).contains(oddName), failure.text(false).contains(oddName));
        QVERIFY(!SavesFailure::fromBytes(bytes.chopped(1)).failed());
        QVERIFY(!SavesFailure::fromBytes(QByteArray(1, '\x7f') + bytes.mid(1)).failed());
    }
}

// A restore ended by a kill leaves its mark beside the lock, and a write of its journal or mark
// cut short leaves half-written files. The mark never makes another launcher's backup read as a
// restore, and the next start removes all of them without a word.
void SavesTest::whatAKilledRestoreLeftBesideTheLockGoesAtTheNextStart()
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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 30000);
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
    QTRY_VERIFY(!manager.isChangingFiles());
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
void SavesTest::aRestoreInItsSafetyCopySaysItRestores()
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
    const pid_t other =
        holdTheLockInChild(userData, ready, go, [](SavesLock &) { return true; }, Work::Restore);
    auto release = qScopeGuard([&] {
        writeFile(go, {});
        waitForChild(other);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 30000);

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

void SavesTest::aLockTheRepairCannotHaveIsWaitedFor_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<LockFile::Outcome>("outcome");
    QTest::addColumn<QString>("wait");
    QTest::newRow("a file where the backups' folder belongs")
        << "backups folder" << LockFile::Outcome::CannotCreate << "disk";
    QTest::newRow("a folder where the lock file belongs (a full disk)")
        << "lock file" << LockFile::Outcome::CannotCreate << "disk";
#ifdef Q_OS_LINUX
    QTest::newRow("a lock left by an ended launcher on a full disk")
        << "ended holder" << LockFile::Outcome::Abandoned << "disk";
#endif
    QTest::newRow("a lock held from another computer, however old")
        << "another computer" << LockFile::Outcome::HeldFromAnotherComputer << "remote";
}

// A lock the repair cannot have, though no launcher of this computer holds it: none can be made
// (a full disk, a folder that cannot be written; here something else at its path), an ended
// launcher's cannot be replaced, or a launcher on another computer holds it (never taken over).
// Nothing is looked at or moved; the repair waits and looks again, Play, backups and restores
// wait with it, and the page names the lock file (and its holder) in either language, so that
// the user can clear it. Once cleared, the repair runs.
void SavesTest::aLockTheRepairCannotHaveIsWaitedFor()
{
    QFETCH(QString, blocker);
    QFETCH(LockFile::Outcome, outcome);
    QFETCH(QString, wait);
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    const QString lockPath = SavesLock::path(m_userData);
    const QString file = QDir::toNativeSeparators(lockPath);
    // What stands in the lock's way is named, not taken for a full disk.
    QString reason = QStringLiteral("cannot create the lock file %1: %1 is a folder, not a file");
    QString russianReason = QStringLiteral("не удаётся создать файл блокировки %1: %1 — папка, а не файл");
    std::function<bool()> clear;
    if (blocker == QLatin1String("backups folder")) {
        QVERIFY(writeFile(backupsRoot(), "not a folder"));
        clear = [this] { return QFile::remove(backupsRoot()); };
        const QString backups = QDir::toNativeSeparators(backupsRoot());
        reason = QStringLiteral("cannot create the lock file %1: ") + backups +
                 QStringLiteral(" is a file, not a folder");
        russianReason = QStringLiteral("не удаётся создать файл блокировки %1: ") + backups +
                        QStringLiteral(" — файл, а не папка");
    }
    QString backupError = reason.arg(file);
    if (blocker == QLatin1String("lock file")) {
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        clear = [lockPath] { return QDir(lockPath).removeRecursively(); };
    } else if (blocker == QLatin1String("another computer")) {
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
    } else if (blocker == QLatin1String("ended holder")) {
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
    QTRY_VERIFY(settled(*manager) && manager->repairWait() == wait);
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
    QTRY_VERIFY(*looks >= seen + 3); // it keeps looking, and keeps waiting
    QCOMPARE(manager->repairWait(), wait);
    QCOMPARE(manager->repairWaitReason(), russianReason.arg(file));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(m_userData), before);

    QVERIFY(clear());
    QTRY_VERIFY(!manager->repairing());
    QCOMPARE(manager->repairWaitReason(), QString());
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(finished[0][0].toBool());
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
    QVERIFY(!QFileInfo::exists(live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
}

// A lock file that names no holder (the process ended between creating it and writing itself
// into it) is another launcher's only while that one may still be writing it.
void SavesTest::aLockThatNamesNoHolderIsTakenOnceOld()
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

// The window comes first: choosing the game only looks whether anything is to be settled; the
// repair runs once the event loop does, on a pool thread, and not while the game runs. Until it
// has run, backups and restores wait, and the saves page is told.
void SavesTest::theRepairWaitsForTheEventLoopAndTheGame()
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
    QTRY_VERIFY(settled(manager) && manager.repairWait() == QLatin1String("game"));
    QVERIFY(manager.repairing());
    QCOMPARE(manager.saves().size(), 1); // user 1000's folder is set aside
    manager.backupNow();
    manager.restore(backup);
    QVERIFY(!manager.busy());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(treeHash(m_userData), cut);

    *gameRuns = false;
    manager.retryRepair();
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][1].toString(),
             QStringLiteral(
                 "A restore of the saves that was cut short was completed: %1. The previous ones are in %2")
                 .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId),
                      QDir::toNativeSeparators(backupsRoot() + u'/' + fixedStamp +
                                               QStringLiteral("_before_restore"))));
    QTRY_VERIFY(settled(manager));
    QVERIFY(!manager.repairing());
    QCOMPARE(manager.saves().size(), 2);
    manager.retryRepair(); // nothing waits any more
    QVERIFY(!manager.busy());
#endif
}

// The game may be started from its own folder after the launcher opened, or while the restore
// copies: the check is made right before the live saves are replaced.
void SavesTest::gameStartedLaterRefusesTheRestore()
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
    QTRY_VERIFY_WITH_TIMEOUT(isProcessRunning(exeName, 0), 10000);
    QVERIFY(!running());
    otherCopy.stop();

    auto manager = makeManager();
    manager->setGameRunningCheck(running);
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/game")));
    FakeGame game(exePath, {{QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0")},
                            {QStringLiteral("FAKEGAME_GAME_FILES"), QStringLiteral("0")},
                            {QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("120000")}});
    QVERIFY2(game.isRunning(), qPrintable(game.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(running(), 10000);
    QVERIFY(!manager->locked()); // nobody told the manager
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->restore(backup);
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Close the game before restoring saves."));
    QTRY_VERIFY(settled(*manager));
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

// Linux allows any bytes but "/" and NUL in a name: such a slot is listed, backed up and
// restored under exactly its bytes.
void SavesTest::namesThatAreNoValidTextRoundTrip()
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
    QVERIFY(finished.wait());
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    const QString backup = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    QCOMPARE(nativeTreeHash(backup), original);
    QTRY_VERIFY(settled(*manager));

    std::ofstream(odd / std::string("data\x80.bin"), std::ios::binary) << "changed";
    manager->setClock([] { return fixedNow.addSecs(1); });
    manager->restore(backup);
    QVERIFY(finished.wait());
    QVERIFY2(finished[1][0].toBool(), qPrintable(finished[1][1].toString()));
    QCOMPARE(nativeTreeHash(home()), original);
    QVERIFY(!anyNameContains(home(), QStringLiteral(".replaced-")));
    // Qt's own removal would not find these names again.
    std::filesystem::remove_all(toNativePath(m_dir->path()));
#endif
}

void SavesTest::theRepairsNoticeStaysUntilDismissed_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russianStart");

    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    QTest::newRow("undone") << "aside, no live" << true
                            << QStringLiteral(
                                   "A restore of the saves that was cut short was undone, the saves are as "
                                   "they were: %1.")
                                   .arg(item)
                            << QStringLiteral("Прерванное восстановление сохранений отменено");
    QTest::newRow("kept as a backup")
        << "aside beside live" << true
        << QStringLiteral("Saves found beside the current ones were kept as backups: %1.")
               .arg(QDir::toNativeSeparators(QStringLiteral("{backups}/") + fixedStamp +
                                             QStringLiteral("_replaced")))
        << QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как резервные копии");
    QTest::newRow("could not be settled")
        << "move fails" << false
        << QStringLiteral(
               "A restore of the saves that was cut short could not be finished: %1 (cannot move %2 back in "
               "place (%3)).")
               .arg(item,
                    QDir::toNativeSeparators(QStringLiteral("{home}/1000/savedata/") + titleId +
                                             QStringLiteral(".replaced-") + fixedStamp),
                    busyText)
        << QStringLiteral("Прерванное восстановление сохранений не удалось завершить");
    QTest::newRow("a journal set aside")
        << "unusable journal" << false
        << QStringLiteral("The record of a restore of the saves that was cut short cannot be used (")
        << QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (");
}

// Whatever the repair did is kept on the saves page until the user has read it: through later
// listings, in the language chosen since, and gone only when dismissed.
void SavesTest::theRepairsNoticeStaysUntilDismissed()
{
    QFETCH(QString, fixture);
    QFETCH(bool, ok);
    QFETCH(QString, english);
    QFETCH(QString, russianStart);
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    if (fixture == QLatin1String("aside beside live"))
        QVERIFY(copyFolder(live(QStringLiteral("1000")), aside));
    else if (fixture == QLatin1String("unusable journal"))
        QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"), "not a journal"));
    else
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    english.replace(QStringLiteral("{backups}"), QDir::toNativeSeparators(backupsRoot()))
        .replace(QStringLiteral("{home}"), QDir::toNativeSeparators(home()));

    SaveManager manager;
    manager.setRussian(false);
    manager.setClock([] { return fixedNow; });
    if (fixture == QLatin1String("move fails"))
        manager.setFolderMove(ScriptedMove{{1}});
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    QSignalSpy notice(&manager, &SaveManager::repairNoticeChanged);
    manager.setGame(&m_profile, m_userData);
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][0].toBool(), ok);
    QVERIFY2(manager.repairNotice().startsWith(english), qPrintable(manager.repairNotice()));
    QCOMPARE(manager.repairNotice(), finished[0][1].toString());
    QCOMPARE(manager.repairNoticeOk(), ok);
    QCOMPARE(notice.count(), 1);

    QTRY_VERIFY(settled(manager));
    manager.refresh();
    QTRY_VERIFY(settled(manager));
    QVERIFY(manager.repairNotice().startsWith(english));
    manager.setRussian(true);
    QVERIFY2(manager.repairNotice().startsWith(russianStart), qPrintable(manager.repairNotice()));
    QCOMPARE(notice.count(), 2);

    manager.dismissRepairNotice();
    QCOMPARE(manager.repairNotice(), QString());
    QCOMPARE(notice.count(), 3);
    manager.dismissRepairNotice();
    QCOMPARE(notice.count(), 3);
}

// A repair still running for the game chosen before ends after the choice changed: what it did
// is told all the same, naming its game.
void SavesTest::theNoticeOfTheGameChosenBeforeNamesIt()
{
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    GameProfile previous = m_profile;
    previous.gameName = QStringLiteral("Cindral");
    SaveManager manager;
    manager.setRussian(false);
    QSemaphore moveReleased;
    manager.setFolderMove([&moveReleased](const QString &from, const QString &to) {
        moveReleased.acquire();
        return moveFolderThrough(from, to);
    });
    auto release = qScopeGuard([&] { moveReleased.release(); });
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&previous, m_userData);
    QTRY_VERIFY(manager.repairing()); // held in its move
    manager.setGame(&m_profile, m_dir->path() + QStringLiteral("/other"));
    release.dismiss();
    moveReleased.release();
    QVERIFY(finished.wait());
    const QString expected =
        QStringLiteral(
            "Cindral: A restore of the saves that was cut short was undone, the saves are as they were: %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId));
    QCOMPARE(finished[0][1].toString(), expected);
    QCOMPARE(manager.repairNotice(), expected);
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
}

// The window closes while the repair removes a large copy cut short: it stops at its next file,
// so that the process ends at once, says nothing, and the next start finishes the work.
void SavesTest::aClosingWindowStopsTheRepairAtASafePoint()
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
    QTRY_VERIFY(lookedAtTheGame.available() == 1);
    manager.cancelJobs();
    closed.release(100);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(QFileInfo::exists(partial)); // stopped at its first file
    QTest::qWait(20);
    QCOMPARE(finished.count(), 0);

    const SavesRepairReport next = repairSaves(m_userData, {titleId});
    QVERIFY(!next.anything());
    QVERIFY(!QFileInfo::exists(partial));
}

// The window closes as the set-aside saves, thousands of files, start to be removed: not one of
// them goes after that, and the next start removes them, with nothing to tell.
void SavesTest::closingStopsASetAsideRemovalAtTheNextFile_data()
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

void SavesTest::closingStopsASetAsideRemovalAtTheNextFile()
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
        QTRY_VERIFY(!manager.isChangingFiles());
        manager.restore(backup);
    }
    QTRY_COMPARE(gate->removing.available(), 1);
    manager.cancelJobs();
    gate->closed.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents(); // the ended task's report, which is dropped
    QCOMPARE(finished.count(), 0);
    QCOMPARE(folderStats(gate->partial).files, setAsideFiles);
    QVERIFY(QFileInfo(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("S"))).isDir());
    QVERIFY(!QFileInfo::exists(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"))));

    auto next = makeManager();
    next->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*next), 60000); // the removal of thousands of files
    QVERIFY(!QFileInfo::exists(gate->partial));
    QVERIFY(journalText(m_userData).isEmpty());
    QCOMPARE(next->repairNotice(), toldNext);
}

void SavesTest::aNoticeIsToldUntilAWindowHasShownIt_data()
{
    // How the run that told the notice ends: "killed" (right after the notice, before any
    // window), "closed" (its manager gone, nothing shown), "shown", or "shown after a repair
    // since" (the record on the disk tells more than the notice shown).
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("toldAgain");
    QTest::newRow("killed between the notice and the window") << "killed" << true;
    QTest::newRow("closed before a window showed it") << "closed" << true;
    QTest::newRow("shown") << "shown" << false;
    QTest::newRow("shown, though a repair since wrote more") << "rewritten" << true;
}

// What a repair did stays on the disk until a window has shown it: a process ended between the
// notice and the window tells it again at the next start, and once shown it is never told again.
void SavesTest::aNoticeIsToldUntilAWindowHasShownIt()
{
    QFETCH(QString, end);
    QFETCH(bool, toldAgain);
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    const QString undone =
        QStringLiteral("A restore of the saves that was cut short was undone, the saves are as they were: %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId));
    const auto start = [this] {
        auto manager = std::make_unique<SaveManager>();
        manager->setRussian(false);
        auto told = std::make_shared<QStringList>();
        QObject::connect(manager.get(), &SaveManager::operationFinished,
                         [told](bool, const QString &message) { told->append(message); });
        manager->setGame(&m_profile, m_userData);
        return std::pair{std::move(manager), told};
    };
    if (end == QLatin1String("killed")) {
#ifdef Q_OS_LINUX
        const pid_t child = runInChild([&] {
            auto [manager, told] = start();
            QObject::connect(manager.get(), &SaveManager::operationFinished, [] { _exit(0); });
            if (!QTest::qWaitFor([] { return false; }, 60000))
                _exit(3); // never told
        });
        QCOMPARE(waitForChild(child), 0);
#else
        QSKIP("the launcher is killed by ending a forked process");
#endif
    } else {
        auto [manager, told] = start();
        QTRY_COMPARE(told->size(), 1);
        QCOMPARE(told->first(), undone);
        QTRY_VERIFY(settled(*manager));
        if (end == QLatin1String("rewritten")) {
            SavesRepairReport more;
            more.undone = QStringList{QDir::toNativeSeparators(QStringLiteral("2000/savedata/") + titleId)};
            SavesLock lock(m_userData);
            QVERIFY(lock.lock(nullptr));
            const RepairRecord record = readRepairRecord(m_userData);
            QCOMPARE(record.state, RepairRecord::State::Read);
            mergeRepairReports(&more, record.report);
            QVERIFY(writeRepairRecord(m_userData, more));
        }
        if (end != QLatin1String("closed")) {
            manager->repairNoticeShown();
            QTRY_VERIFY(!SavesLock::isHeldByThisLauncher(m_userData));
            QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        }
    }
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
    QCOMPARE(QFileInfo::exists(recordPath()), toldAgain);

    auto [next, toldNext] = start();
    QTRY_VERIFY(!next->isChangingFiles());
    QTRY_VERIFY(settled(*next));
    QCOMPARE(toldNext->size(), toldAgain ? 1 : 0);
    if (toldAgain)
        QVERIFY2(toldNext->first().contains(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)),
                 qPrintable(toldNext->first()));
    QVERIFY(!needsRepair(m_userData, {titleId}));
}

void SavesTest::aRecordThatCannotBeToldIsSetAsideAndSaysSo_data()
{
    QTest::addColumn<QByteArray>("record"); // empty: a folder in its place
    QTest::addColumn<QString>("why");       // empty: read and told as it is

    SavesRepairReport report;
    report.completed = QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)};
    const QByteArray whole = repairRecordBytes(report);
    // As the first version wrote it: each text as its UTF-16 units, in the machine's order.
    const auto hexUnits = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex();
    };
    const QByteArray firstVersion =
        "launcher-repair-notice\t1\ncompleted\t" + hexUnits(report.completed[0]) + '\n';
    QByteArray large = "launcher-repair-notice\t2\n";
    while (large.size() <= maxRepairRecordSize)
        large += "failed\t" + QByteArray(200, 'x') + '\n';
    large += "end\n";

    QTest::newRow("whole") << whole << QString();
    QTest::newRow("whole, as the first version wrote it") << firstVersion << QString();
    QTest::newRow("cut short in a line") << whole.left(whole.indexOf("\nend") - 3) << "it is cut short";
    QTest::newRow("cut short at a line end") << whole.left(whole.indexOf("end\n")) << "it is cut short";
    QTest::newRow("of the first version, cut short") << firstVersion.chopped(5) << "it is cut short";
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13garbage\n", 12)
                                    << "it is not a record this launcher writes";
    QTest::newRow("a line it does not know")
        << QByteArray(whole).replace("completed\t", "finished\t") << "it is not a record this launcher writes";
    QTest::newRow("a newer version") << QByteArray(whole).replace("\t2\n", "\t3\n")
                                     << "it is not a record this launcher writes";
    QTest::newRow("well formed, too large") << large << "it is larger than any record of this launcher";
    QTest::newRow("a folder in its place") << QByteArray() << "it cannot be read (a folder stands in its place)";
}

// A record is read whole, or set aside under a name of its own and told once as damaged, with a
// notice of bounded size; nothing it says is told as if it were whole.
void SavesTest::aRecordThatCannotBeToldIsSetAsideAndSaysSo()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    buildSaves();
    if (record.isEmpty())
        QVERIFY(QDir().mkpath(recordPath() + QStringLiteral("/inside")));
    else
        QVERIFY(writeFile(recordPath(), record));

    SaveManager manager;
    manager.setRussian(false);
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    QVERIFY(finished.wait());
    QTRY_VERIFY(settled(manager));
    QCOMPARE(finished.count(), 1);
    const QString message = finished[0][1].toString();
    const QStringList setAside = namesStartingWith(backupsRoot(), QStringLiteral(".launcher-repair-notice.damaged-"));
    if (why.isEmpty()) {
        QCOMPARE(message, QStringLiteral("A restore of the saves that was cut short was completed: %1.")
                              .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)));
        QVERIFY(setAside.isEmpty());
    } else {
        QCOMPARE(setAside.size(), 1);
        const QString kept = backupsRoot() + u'/' + setAside[0];
        QCOMPARE(message, QStringLiteral("The record of what an earlier repair did is damaged (%1), so what it "
                                         "said is not known; it was set aside as %2.")
                              .arg(why, QDir::toNativeSeparators(kept)));
        QVERIFY(message.size() < 1000);
        if (record.isEmpty())
            QVERIFY(QFileInfo::exists(kept + QStringLiteral("/inside")));
        else
            QCOMPARE(fileBytes(kept), record);
        QVERIFY(listBackups(m_userData, {titleId}).isEmpty());
    }
    // Once shown, told no more.
    QVERIFY(showTheNotices(manager));
    const SavesRepairReport next = repairSaves(m_userData, {titleId});
    QVERIFY(!next.anything());
}

// The record of what the repair did cannot be written: the journal of the restore it completed
// stays, the notice says why at once, and the next start, the obstacle gone, settles it for good.
void SavesTest::aRecordThatCannotBeWrittenKeepsTheJournal()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    QVERIFY(restoreEndingBetweenTheMoves(m_userData, backup));
    // A record of earlier work that no window showed, whose previous version cannot be kept.
    SavesRepairReport earlier;
    earlier.undone = QStringList{QDir::toNativeSeparators(QStringLiteral("2000/savedata/") + titleId)};
    QVERIFY(writeFile(recordPath(), repairRecordBytes(earlier)));
    const QString obstacle = recordPath() + QStringLiteral(".bak/in the way");
    QVERIFY(QDir().mkpath(obstacle));

    const SavesRepairReport first = repairSaves(m_userData, {titleId}, fixedNow);
    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    QCOMPARE(first.completed, QStringList{item});
    QCOMPARE(first.recordProblem.kind, RepairRecordProblem::Kind::NotWritten);
    const QString message = repairMessage(first, false);
    QVERIFY2(message.startsWith(QStringLiteral("What the repair did could not be written to the disk until this "
                                               "notice was shown (")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("the next start tells this again.")), qPrintable(message));
    // The reason in the notice's language too: past paths and Title IDs, no Latin word in Russian.
    QString words = repairMessage(first, true);
    words.remove(QRegularExpression(QStringLiteral("[/\\\\]\\S*|\\b[A-Z]{4}\\d{5}\\b")));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
    QVERIFY(!journalText(m_userData).isEmpty());
    QCOMPARE(readRepairRecord(m_userData).report.undone, earlier.undone);

    QVERIFY(QDir(recordPath() + QStringLiteral(".bak")).removeRecursively());
    const SavesRepairReport second = repairSaves(m_userData, {titleId}, fixedNow);
    QCOMPARE(second.completed, QStringList{item});
    QCOMPARE(second.undone, earlier.undone);
    QVERIFY(second.recordProblem.isEmpty());
    QVERIFY(journalText(m_userData).isEmpty());
#endif
}

void SavesTest::recordsAndJournalsKeepEveryName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("1000");
    QTest::newRow("a tab, a line end and a percent sign") << QStringLiteral("a\tb\nc%41");
    QTest::newRow("Cyrillic and beyond the basic plane") << QStringLiteral("Пётр\U0001F600");
    QTest::newRow("lone surrogates, as Windows names may hold") << QString(QChar(0xD800)) + QChar(0xDC81) + u'x';
    QTest::newRow("a lone high surrogate before a pair")
        << QString(QChar(0xD83D)) + QStringLiteral("\U0001F600");
}

// The journal and the notice's record write every name the system allows and read it back as it
// was; a field that is no field of theirs makes the record unknown rather than another name.
void SavesTest::recordsAndJournalsKeepEveryName()
{
    QFETCH(QString, name);
    SavesRepairReport report;
    report.failed = QStringList{name};
    report.error = SavesFailure::of(SavesFailure::Kind::NotBackInPlace, name);
    report.asideLeft = {{{name, name + QStringLiteral("/x")}}, SavesFailure::of(SavesFailure::Kind::StillIncomplete, name)};
    report.journalProblem = {JournalProblem::Kind::OtherSaves, name, {}};
    QVERIFY(writeRepairRecord(m_userData, report));
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Read);
    QCOMPARE(read.report.failed, report.failed);
    QCOMPARE(read.report.error.path, name);
    QCOMPARE(read.report.asideLeft.places, report.asideLeft.places);
    QCOMPARE(read.report.asideLeft.why.path, name);
    QCOMPARE(read.report.journalProblem.kind, JournalProblem::Kind::OtherSaves);
    QCOMPARE(read.report.journalProblem.detail, name);
    QCOMPARE(repairRecordBytes(read.report), repairRecordBytes(report));

    QVERIFY(decodeField(encodeField(name)) == name);
    for (const QByteArray &broken : {QByteArray("%zz"), QByteArray("a%4"), QByteArray("%C0%80"), QByteArray("%FF"),
                                     QByteArray("a b"), QByteArray("%E2%82")})
        QVERIFY2(!decodeField(broken), broken.constData());
}

void SavesTest::theLookDecidesWhatIsDue_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("kind"); // RepairOutcome::Kind
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("moved"); // 1000's set-aside saves went back in place
    using Kind = RepairOutcome::Kind;
    QTest::newRow("nothing") << "none" << int(Kind::NothingDue) << false << false;
    QTest::newRow("a copy cut short only waits to go") << "partial" << int(Kind::NothingDue) << false << false;
    QTest::newRow("a record no window showed") << "record" << int(Kind::Settled) << false << false;
    QTest::newRow("saves set aside") << "aside" << int(Kind::Settled) << true << true;
    QTest::newRow("saves set aside, the game running") << "aside, game" << int(Kind::WaitForGame) << true << false;
    QTest::newRow("saves set aside, this launcher's own work on them")
        << "aside, own lock" << int(Kind::WaitForThisLauncher) << false << false;
    QTest::newRow("saves set aside, another launcher at work")
        << "aside, other lock" << int(Kind::WaitForLock) << true << false;
}

// What a start's look comes to, and when it says that something is due.
void SavesTest::theLookDecidesWhatIsDue()
{
    QFETCH(QString, fixture);
    QFETCH(int, kind);
    QFETCH(bool, found);
    QFETCH(bool, moved);
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    if (fixture.startsWith(QLatin1String("aside")))
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    const QString partial = backupsRoot() + u'/' + QLatin1String(partialPrefix) + fixedStamp + QStringLiteral("_launcher");
    if (fixture == QLatin1String("partial"))
        QVERIFY(writeFile(partial + QStringLiteral("/f"), "x"));
    SavesRepairReport recorded;
    recorded.undone = QStringList{QStringLiteral("told before")};
    if (fixture == QLatin1String("record"))
        QVERIFY(writeFile(recordPath(), repairRecordBytes(recorded)));
    std::unique_ptr<SavesLock> ownLock;
    if (fixture.endsWith(QLatin1String("own lock"))) {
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
    if (fixture.endsWith(QLatin1String("other lock"))) {
        other = holdTheLockInChild(m_userData, ready, go, [](SavesLock &) { return true; });
        QTRY_VERIFY(QFileInfo::exists(ready));
    }
#else
    if (fixture.endsWith(QLatin1String("other lock")))
        QSKIP("another launcher is a forked process");
#endif
    bool said = false;
    const RepairOutcome outcome =
        // What the backups' listing met: the copy cut short.
        lookAndRepair(m_userData, {titleId}, {fixture == QLatin1String("partial"), false}, fixedNow,
                      moveFolderThrough, nullptr,
                      [&fixture] { return fixture.endsWith(QLatin1String("game")); }, [&said] { said = true; });
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(said, found);
    QCOMPARE(QFileInfo::exists(live(QStringLiteral("1000"))), !fixture.startsWith(QLatin1String("aside")) || moved);
    QVERIFY(!QFileInfo::exists(partial));
    if (fixture == QLatin1String("record"))
        QCOMPARE(outcome.report.undone, recorded.undone);
    if (moved)
        QCOMPARE(outcome.report.undone,
                 QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
}

// Another launcher restores again and again while this one asks for the saves: whenever it is
// found holding them, at any moment of its taking or letting go, it is said to restore.
void SavesTest::aRestoringLauncherIsNeverSaidToBackUp()
{
#ifndef Q_OS_LINUX
    QSKIP("the other launcher is a forked process");
#else
    // The other launcher restores again and again; each time it holds the saves it waits until
    // this one has looked, so that every look that finds the saves held finds them held by a
    // restore, while the looks in between fall on every moment of its taking them.
    int toChild[2];
    int toParent[2];
    QVERIFY(pipe(toChild) == 0 && pipe(toParent) == 0);
    const QString userData = m_userData;
    const pid_t restorer = runInChild([&] {
        ::close(toChild[1]);
        ::close(toParent[0]);
        for (;;) {
            auto lock = std::make_unique<SavesLock>(userData);
            if (!lock->lockToRestore(nullptr))
                continue;
            char answer = 0;
            if (::read(toChild[0], &answer, 1) != 1 || answer == 'q')
                _exit(0);
            lock.reset(); // let go before saying so: the next look must not meet this hold
            if (::write(toParent[1], "r", 1) != 1)
                _exit(2);
        }
    });
    ::close(toChild[0]);
    ::close(toParent[1]);
    auto release = qScopeGuard([&] {
        (void)::write(toChild[1], "q", 1);
        ::close(toChild[1]);
        ::close(toParent[0]);
        waitForChild(restorer);
    });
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
        char released = 0;
        QVERIFY(::write(toChild[1], "g", 1) == 1);
        QVERIFY(::read(toParent[0], &released, 1) == 1);
    }
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QStringLiteral(" | "))));
    QCOMPARE(found, 300);
#endif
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
    SavesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saves.moc"
