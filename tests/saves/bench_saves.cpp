// Figures, not a timed test: the backup listing after one more backup, with and without what
// earlier listings measured; when a refresh shows the saves and when the backups beside them;
// the folder copy beside `cp -a` on many large and many small files; a restore, and the repair at
// the next start of one cut between its moves, and the time the launcher takes to show its
// interface with such a repair due against a clean start. Each run checks its result; only a
// wrong result fails.

#include "editionbuilder.h"
#include "launcherlogreader.h"
#include "pagecache.h"
#include "scopedlocalappdata.h"
#include "xdisplay.h"

#include "app/launcherlog.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "game/platformqt.h"
#include "saves/backupwriter.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"
#include "saves/saverepair.h"
#include "saves/saverestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;

namespace {

const QString titleId = QStringLiteral("ZKVA40021");

// folders x filesPerFolder files of fileSize bytes below root.
bool buildTree(const QString &root, int folders, int filesPerFolder, qsizetype fileSize)
{
    QByteArray content(fileSize, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) >> 3);
    for (int folder = 0; folder < folders; ++folder) {
        const QString dir = QStringLiteral("%1/%2").arg(root).arg(folder);
        if (!QDir().mkpath(dir))
            return false;
        for (int file = 0; file < filesPerFolder; ++file) {
            QFile out(QStringLiteral("%1/f%2.dat").arg(dir).arg(file));
            content[0] = char(file); // no two files alike
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                return false;
        }
    }
    return true;
}

// The game's one save under userData's home, and count backups of it beside, each of slots
// slots, named as the launcher names them (six hours apart); their files are hard links to the
// save's: walked and measured as copies, while thousands of backups cost only their folders.
bool buildLinkedBackups(const QString &userData, int count, int slots)
{
    const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
    if (!buildTree(userData + QStringLiteral("/home") + titleFolder, 1, 2, 16 * 1024))
        return false;
    const std::filesystem::path save =
        toNativePath(userData + QStringLiteral("/home") + titleFolder + QStringLiteral("/0"));
    const QDateTime first(QDate(2020, 1, 2), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        const QString backup =
            userData + QStringLiteral("/savedata_backups/") +
            first.addSecs(qint64(i) * 6 * 3600).toString(QStringLiteral("yyyyMMdd_HHmmss"));
        for (int slot = 0; slot < slots; ++slot) {
            const std::filesystem::path folder =
                toNativePath(backup + titleFolder + QStringLiteral("/SAVE%1/sce_sys").arg(slot));
            std::error_code failure;
            std::filesystem::create_directories(folder, failure);
            if (!failure)
                std::filesystem::create_hard_link(save / "f0.dat", folder / "param.sfo", failure);
            if (!failure)
                std::filesystem::create_hard_link(save / "f1.dat", folder.parent_path() / "data.bin",
                                                  failure);
            if (failure) {
                qWarning("%s", failure.message().c_str());
                return false;
            }
        }
    }
    return true;
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

#ifdef Q_OS_LINUX
// A restore of backup into userData ended by the end of its process between its two moves.
bool restoreEndingBetweenItsMoves(const QString &userData, const QString &backup)
{
    const pid_t child = fork();
    if (child == 0) {
        int moves = 0;
        restoreBackup(userData, {titleId}, backup, nullptr, QDateTime::currentDateTime(),
                      [&moves](const QString &from, const QString &to) {
                          const Platform::Status status = moveFolderThrough(from, to);
                          if (++moves == 1)
                              _exit(0);
                          return status;
                      });
        _exit(1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

struct RefreshTimes
{
    double savesShownMs = 0;
    double backupsListedMs = 0; // 0 when the lists were not what was expected
};

// The first refresh after the game is chosen, as at the launcher's start (the look for a repair
// comes first): when the saves showed and when the backups were listed, in ms.
RefreshTimes timeTheFirstRefresh(const QString &userData, qsizetype saves, qsizetype backups)
{
    GameProfile profile;
    profile.titleIds = {titleId};
    SaveManager manager;
    RefreshTimes times;
    QElapsedTimer timer;
    QObject::connect(&manager, &SaveManager::changed, &manager, [&] {
        if (times.savesShownMs == 0 && !manager.saves().isEmpty())
            times.savesShownMs = double(timer.nsecsElapsed()) / 1e6;
    });
    bool listed = false;
    QObject::connect(&manager, &SaveManager::backupsLoadingChanged, &manager, [&] {
        if (!manager.backupsLoading() && manager.backupsListed() && !listed) {
            listed = true;
            times.backupsListedMs = double(timer.nsecsElapsed()) / 1e6;
        }
    });
    timer.start();
    manager.setGame(&profile, userData);
    manager.refresh();
    if (!QTest::qWaitFor([&] { return listed; }, 120000) || manager.saves().size() != saves ||
        manager.backups().size() != backups)
        times.backupsListedMs = 0;
    return times;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class BenchSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingAfterOneMoreBackup();
    void savesShownBeforeBackupsMeasured();
    void savesShownWithManyBackups_data();
    void savesShownWithManyBackups();
    void copyBesideCp_data();
    void copyBesideCp();
    void restoreWithItsFlush();
    void repairOfARestoreCutBetweenItsMoves();
    void interfaceReadyWithARepairDue();
    void firstWalkBesideDu();
    void closeMidWalk();
};

void BenchSaves::listingAfterOneMoreBackup()
{
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("userdata"));
    const QString home = userData + QStringLiteral("/home");
    const QString backups = userData + QStringLiteral("/savedata_backups");
    // 2,000 files of saves: 20 slots of 100 files.
    QVERIFY(buildTree(home + QStringLiteral("/1000/savedata/") + titleId, 20, 100, 2048));
    for (int i = 0; i < 16; ++i)
        QVERIFY(writeBackup(home, backups, QStringLiteral("202601%1_120000_launcher").arg(i + 10), nullptr,
                            nullptr));

    BackupMeasurements measured;
    QCOMPARE(listBackups(userData, {titleId}, &measured).size(), 16);
    QVERIFY(writeBackup(home, backups, QStringLiteral("20260130_120000_launcher"), nullptr, nullptr));

    QList<BackupEntry> walked;
    QList<BackupEntry> kept;
    const double keptMs = milliseconds([&] { kept = listBackups(userData, {titleId}, &measured); });
    // With nothing kept of the earlier listings, beside the backups or in memory.
    QVERIFY(QFile::remove(backupFiguresPath(userData)));
    const double walkedMs = milliseconds([&] { walked = listBackups(userData, {titleId}); });
    QCOMPARE(kept.size(), 17);
    for (qsizetype i = 0; i < walked.size(); ++i)
        QCOMPARE(kept[i].size, walked[i].size);
    qInfo("listing 17 backups of 2,000 files after adding one: %.1f ms walking every backup, %.1f ms "
          "measuring only the new one",
          walkedMs, keptMs);
}

void BenchSaves::savesShownBeforeBackupsMeasured()
{
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("userdata"));
    const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
    // 200 files of saves: 10 slots of 20; 200 backups of them, 40,000 files.
    QVERIFY(buildTree(userData + QStringLiteral("/home") + titleFolder, 10, 20, 1024));
    constexpr int backupCount = 200;
    for (int i = 0; i < backupCount; ++i) {
        const QString backup =
            QStringLiteral("%1/savedata_backups/20260101_%2_launcher").arg(userData).arg(100000 + i);
        QVERIFY(buildTree(backup + titleFolder, 10, 20, 1024));
    }

    listBackups(userData, {titleId}); // both runs below find the folders in the cache alike

    const RefreshTimes times = timeTheFirstRefresh(userData, 10, backupCount);
    QVERIFY(times.backupsListedMs > 0);
    const double savesShownMs = times.savesShownMs;
    const double backupsMeasuredMs = times.backupsListedMs;

    // What one job for both lists took before the saves could show.
    const double bothMs = milliseconds([&] {
        QCOMPARE(listBackups(userData, {titleId}).size(), backupCount);
        QCOMPARE(listSaves(userData, {titleId}).size(), 10);
    });
    qInfo("refresh with %d backups of 200 files: saves shown after %.1f ms, backups measured after %.1f ms "
          "(listing both in one job: %.1f ms)",
          backupCount, savesShownMs, backupsMeasuredMs, bothMs);
}

void BenchSaves::savesShownWithManyBackups_data()
{
    QTest::addColumn<int>("backupCount");
    QTest::newRow("250 backups") << 250;
    QTest::newRow("2,000 backups") << 2000;
}

// From the choice of the game to its saves on the page, with many backups beside them (every Play
// adds one): the saves wait for no look at the backups, only their listing does.
void BenchSaves::savesShownWithManyBackups()
{
    QFETCH(int, backupCount);
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("userdata"));
    const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
    // 10 slots of 2 files, and as many in each backup.
    QVERIFY(buildTree(userData + QStringLiteral("/home") + titleFolder, 10, 2, 1024));
    for (int i = 0; i < backupCount; ++i) {
        const QString backup =
            QStringLiteral("%1/savedata_backups/20260101_%2").arg(userData).arg(100000 + i);
        QVERIFY(buildTree(backup + titleFolder, 10, 2, 1024));
    }

    // Every start after the first finds the backups' figures kept beside them.
    QCOMPARE(listBackups(userData, {titleId}).size(), backupCount);
    QList<double> shown;
    QList<double> listed;
    bool cold = true;
    for (int round = 0; round < 3; ++round) {
        cold = TestSupport::dropPageCache() && cold;
        const RefreshTimes times = timeTheFirstRefresh(userData, 10, backupCount);
        QVERIFY(times.backupsListedMs > 0);
        shown.append(times.savesShownMs);
        listed.append(times.backupsListedMs);
    }
    qInfo("%s: saves shown after %.1f ms, backups listed after %.1f ms (medians of 3, %s)",
          QTest::currentDataTag(), median(shown), median(listed),
          cold ? "cold: the page cache dropped before each"
               : "warm: the page cache could not be dropped here");
}

void BenchSaves::copyBesideCp_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("filesPerFolder");
    QTest::addColumn<int>("fileSize");
    QTest::newRow("2,000 files of 256 KiB") << 20 << 100 << 256 * 1024;
    QTest::newRow("20,000 files of 1 KiB") << 200 << 100 << 1024;
}

void BenchSaves::copyBesideCp()
{
    QFETCH(int, folders);
    QFETCH(int, filesPerFolder);
    QFETCH(int, fileSize);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QVERIFY(buildTree(source, folders, filesPerFolder, fileSize));

    // Interleaved, so that both see the same state of the machine; the first round warms up.
    QList<double> ours;
    QList<double> cp;
    for (int round = 0; round < 4; ++round) {
        const QString oursTarget = dir.filePath(QStringLiteral("ours"));
        const QString cpTarget = dir.filePath(QStringLiteral("cp"));
        bool copied = false;
        const double oursMs = milliseconds([&] { copied = copyFolder(source, oursTarget); });
        QVERIFY(copied);
        int cpExit = -1;
        const double cpMs = milliseconds([&] {
            cpExit = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, cpTarget});
        });
        QCOMPARE(cpExit, 0);
        QCOMPARE(folderStats(oursTarget).bytes, folderStats(source).bytes);
        QCOMPARE(folderStats(oursTarget).files, qint64(folders) * filesPerFolder);
        if (round > 0) {
            ours.append(oursMs);
            cp.append(cpMs);
        }
        QVERIFY(QDir(oursTarget).removeRecursively());
        QVERIFY(QDir(cpTarget).removeRecursively());
    }
    qInfo("%s: copyFolder %.0f ms, cp -a %.0f ms (medians of 3), ratio %.2f", QTest::currentDataTag(),
          median(ours), median(cp), median(ours) / median(cp));
}

// A restore of 4,000 files, which makes the copied files durable before the live folder is given
// up, beside what that flush costs on its own and what the copy costs without it.
void BenchSaves::restoreWithItsFlush()
{
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("userdata"));
    const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
    const QString backup = userData + QStringLiteral("/savedata_backups/20260101_120000_launcher");
    QVERIFY(buildTree(userData + QStringLiteral("/home") + titleFolder, 40, 100, 4096));
    QVERIFY(buildTree(backup + titleFolder, 40, 100, 4096));

    QList<double> restores;
    QList<double> copies;
    QList<double> flushes;
    for (int round = 0; round < 4; ++round) {
        RestoreReport report;
        bool restored = false;
        const double restoreMs = milliseconds([&] {
            restored = restoreBackup(userData, {titleId}, backup, &report,
                                     QDateTime::currentDateTime().addSecs(round));
        });
        QVERIFY2(restored, qPrintable(report.error.text(false)));
        QCOMPARE(folderStats(userData + QStringLiteral("/home") + titleFolder).files, qint64(4000));
        QVERIFY(removeInside(userData + QStringLiteral("/savedata_backups"), report.safetyCopy));

        const QString copy = dir.filePath(QStringLiteral("copy"));
        bool copied = false;
        const double copyMs = milliseconds([&] { copied = copyFolder(backup + titleFolder, copy); });
        QVERIFY(copied);
        bool flushed = false;
        const double flushMs = milliseconds([&] { flushed = flushWrittenData(copy); });
        QVERIFY(flushed);
        QVERIFY(QDir(copy).removeRecursively());
        if (round > 0) {
            restores.append(restoreMs);
            copies.append(copyMs);
            flushes.append(flushMs);
        }
    }
    qInfo("restore of 4,000 files of 4 KiB with the flush before the swap: %.0f ms; the copy alone %.0f ms, "
          "its flush %.0f ms (medians of 3; the restore also makes the safety copy)",
          median(restores), median(copies), median(flushes));
}

// What the next start costs after a restore of 6,000 small files ended between its two moves:
// the repair puts the copy in place and removes the set-aside saves, off the window's thread.
void BenchSaves::repairOfARestoreCutBetweenItsMoves()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    QList<double> repairs;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir dir;
        const QString userData = dir.filePath(QStringLiteral("userdata"));
        const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
        const QString backup = userData + QStringLiteral("/savedata_backups/20260101_120000_launcher");
        QVERIFY(buildTree(userData + QStringLiteral("/home") + titleFolder, 60, 100, 1024));
        QVERIFY(buildTree(backup + titleFolder, 60, 100, 1024));
        QVERIFY(restoreEndingBetweenItsMoves(userData, backup));

        SavesRepairReport report;
        const double repairMs = milliseconds([&] { report = repairSaves(userData, {titleId}); });
        QCOMPARE(report.completed.size(), 1);
        QCOMPARE(folderStats(userData + QStringLiteral("/home") + titleFolder).files, qint64(6000));
        repairs.append(repairMs);
    }
    qInfo("repair at the next start of a restore of 6,000 files of 1 KiB cut between its moves: %.0f ms "
          "(median of 3; it runs on a pool thread after the window shows)",
          median(repairs));
#endif
}

// From the program's start to "interface: ready" in its log, on a game whose restore of 20,000
// small files was cut between its moves, against the same game with nothing to repair: the
// window must not wait for the repair.
void BenchSaves::interfaceReadyWithARepairDue()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    const auto readyAfter = [](bool repairDue, double *readyMs, double *repairMs) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Cindral"));
        QString error;
        QVERIFY2(TestSupport::buildEdition(root, {}, &error), qPrintable(error));
        const QString userData = root + QStringLiteral("/userdata");
        const QString titleFolder = QStringLiteral("/1000/savedata/") + titleId;
        QVERIFY(buildTree(userData + QStringLiteral("/home") + titleFolder, 200, 100, 256));
        if (repairDue) {
            const QString backup = userData + QStringLiteral("/savedata_backups/20260101_120000_launcher");
            QVERIFY(buildTree(backup + titleFolder, 200, 100, 256));
            QVERIFY(restoreEndingBetweenItsMoves(userData, backup));
            QVERIFY(needsRepair(userData, {titleId}));
        }
        const QString localAppData = dir.filePath(QStringLiteral("localappdata"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCALAPPDATA"), localAppData);
        qputenv("LOCALAPPDATA", localAppData.toUtf8()); // where the log is read from
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QDateTime started = QDateTime::currentDateTime();
        launcher.start(
            QStringLiteral(LAUNCHER_PROGRAM_PATH),
            {QStringLiteral("--game-root"), root, QStringLiteral("--page"), QStringLiteral("saves")});
        QVERIFY(launcher.waitForStarted());
        QStringList lines;
        const auto msecsTo = [&](const QString &text) {
            for (const QString &line : std::as_const(lines)) {
                if (line.contains(text))
                    return double(started.msecsTo(
                        QDateTime::fromString(line.mid(1, 23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
            }
            return -1.0;
        };
        // The repair tells what it did in the log, after or before the interface.
        const bool logged = QTest::qWaitFor(
            [&] {
                QFile log(launcherLogFilePath());
                if (log.open(QIODevice::ReadOnly))
                    lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
                return msecsTo(QStringLiteral("interface: ready")) >= 0 &&
                       (!repairDue || msecsTo(QStringLiteral("] saves: ")) >= 0);
            },
            120000);
        launcher.kill();
        launcher.waitForFinished();
        QVERIFY2(logged, qPrintable(lines.join(u'\n')));
        *readyMs = msecsTo(QStringLiteral("interface: ready"));
        *repairMs = msecsTo(QStringLiteral("] saves: "));
        QVERIFY(folderStats(userData + QStringLiteral("/home") + titleFolder).files >= 20000);
    };
    QList<double> clean;
    QList<double> due;
    QList<double> repairs;
    for (int round = 0; round < 3; ++round) {
        double ready = 0;
        double repair = 0;
        readyAfter(false, &ready, &repair);
        if (QTest::currentTestFailed())
            return;
        clean.append(ready);
        readyAfter(true, &ready, &repair);
        if (QTest::currentTestFailed())
            return;
        due.append(ready);
        repairs.append(repair);
    }
    qInfo(
        "\"interface: ready\" after the start: %.0f ms with a restore of 20,000 files cut between its moves "
        "to repair (the repair's message at %.0f ms), %.0f ms with nothing to repair (medians of 3)",
        median(due), median(repairs), median(clean));
#endif
}

// A first walk of a long history (no figures kept: a first start, or the file lost) as the saves
// page makes it, from the request to every backup measured, against `du -s` of the same backups,
// warm and cold (the page cache dropped before each run where this process may). 1,000 backups of
// 40 slots, their files hard links to one save's, as in the benchmark of the start.
void BenchSaves::firstWalkBesideDu()
{
    constexpr int backupCount = 1000;
    constexpr int slots = 40;
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("userdata"));
    QVERIFY(buildLinkedBackups(userData, backupCount, slots));
    const QString backups = userData + QStringLiteral("/savedata_backups");
    const auto walk = [&] {
        QFile::remove(backupFiguresPath(userData));
        return timeTheFirstRefresh(userData, 1, backupCount).backupsListedMs;
    };
    const auto du = [&] {
        int exitCode = -1;
        const double ms = milliseconds([&] {
            exitCode = QProcess::execute(QStringLiteral("du"), {QStringLiteral("-s"), backups});
        });
        return exitCode == 0 ? ms : 0.0;
    };
    walk(); // the first build's writes settle, and both find the tree alike
    for (const bool cold : {false, true}) {
        QList<double> walks;
        QList<double> dus;
        bool dropped = true;
        for (int round = 0; round < 3; ++round) {
            dropped = (!cold || TestSupport::dropPageCache()) && dropped;
            walks.append(walk());
            dropped = (!cold || TestSupport::dropPageCache()) && dropped;
            dus.append(du());
            QVERIFY(walks.last() > 0 && dus.last() > 0);
        }
        if (cold && !dropped) {
            qInfo("first walk beside du -s, cold: not measured, the page cache cannot be dropped here");
            continue;
        }
        qInfo("first walk of %d backups of %d slots, %s: %.0f ms to every backup measured on the saves page, "
              "du -s %.0f ms (medians of 3), ratio %.2f",
              backupCount, slots, cold ? "cold" : "warm", median(walks), median(dus),
              median(walks) / median(dus));
    }
}

// From a close of the launcher's window (as a window manager's close button) to the end of its
// process, in the middle of a first walk of 5,000 backups of 10 slots on the saves page, quiet and
// beside a busy loop on every processor twice over; and how many backups the figures kept beside
// them hold after it, so that the next start walks only the rest.
void BenchSaves::closeMidWalk()
{
#ifndef Q_OS_LINUX
    QSKIP("the window is closed through the X server");
#else
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    constexpr int backupCount = 5000;
    constexpr int slots = 10;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Cindral"));
    QString error;
    QVERIFY2(TestSupport::buildEdition(root, {}, &error), qPrintable(error));
    const QString userData = root + QStringLiteral("/userdata");
    QVERIFY(buildLinkedBackups(userData, backupCount, slots));

    const auto closeOnce = [&](double *closeMs, int *kept) {
        QFile::remove(backupFiguresPath(userData));
        const TestSupport::ScopedLocalAppData localAppData;
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // a window of its own on this display
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.lists.info=true"));
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher.start(QStringLiteral(LAUNCHER_PROGRAM_PATH),
                       {QStringLiteral("--game-root"), root, QStringLiteral("--page"),
                        QStringLiteral("saves"), QStringLiteral("--concept"), QStringLiteral("desktop"),
                        QStringLiteral("--reduced")});
        QVERIFY(launcher.waitForStarted());
        auto stop = qScopeGuard([&launcher] { TestSupport::stopProgram(launcher); });
        const QString measuring = QStringLiteral("%1 backups being measured").arg(backupCount);
        QString window;
        // Mid-walk: the rows on the screen while the walk goes on, some backups measured.
        QVERIFY(QTest::qWaitFor(
            [&] {
                bool onScreen = false;
                for (const TestSupport::LogLine &line : TestSupport::readLauncherLog())
                    onScreen = onScreen || (line.text.startsWith(QLatin1String("lists on screen: ")) &&
                                            line.text.endsWith(measuring));
                if (onScreen && window.isEmpty())
                    window = TestSupport::xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                                   QString::number(launcher.processId())});
                return (onScreen && !window.isEmpty()) || launcher.state() == QProcess::NotRunning;
            },
            600000));
        QVERIFY2(launcher.state() == QProcess::Running, "the walk ended before the close");
        QElapsedTimer sinceClose;
        sinceClose.start();
        QVERIFY(TestSupport::closeWindow(window));
        QVERIFY(launcher.waitForFinished(600000));
        *closeMs = double(sinceClose.nsecsElapsed()) / 1e6;
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QFile figures(backupFiguresPath(userData));
        *kept = figures.open(QIODevice::ReadOnly) ? int(figures.readAll().count("\nbackup\t")) : 0;
    };

    for (const bool loaded : {false, true}) {
        std::vector<std::unique_ptr<QProcess>> busy;
        auto stopBusy = qScopeGuard([&busy] {
            for (const auto &loop : busy) {
                loop->kill();
                loop->waitForFinished();
            }
        });
        for (int i = 0; loaded && i < 2 * QThread::idealThreadCount(); ++i) {
            busy.push_back(std::make_unique<QProcess>());
            busy.back()->start(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            QVERIFY(busy.back()->waitForStarted());
        }
        QList<double> closes;
        QList<int> kept;
        for (int round = 0; round < 3; ++round) {
            double closeMs = 0;
            int keptBackups = 0;
            closeOnce(&closeMs, &keptBackups);
            if (QTest::currentTestFailed())
                return;
            closes.append(closeMs);
            kept.append(keptBackups);
        }
        qInfo("close mid-walk beside %d backups of %d slots, %s: the process ended %.0f ms after the close "
              "(median of 3; each run %.0f, %.0f, %.0f ms), the figures kept then held %d, %d, %d backups",
              backupCount, slots, loaded ? "beside a busy loop twice per processor" : "quiet", median(closes),
              closes[0], closes[1], closes[2], kept[0], kept[1], kept[2]);
    }
#endif
}

int main(int argc, char *argv[])
{
    // A display of its own for the launcher's window that a benchmark closes.
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    BenchSaves bench;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_saves.moc"
