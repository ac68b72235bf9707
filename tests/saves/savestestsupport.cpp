#include "savestestsupport.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "diagnostics/systeminfo.h"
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
#include "waitbound.h"

#include <QCoreApplication>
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

namespace SavesTests {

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

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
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

// Another launcher holding the saves' lock: in a forked child it takes the lock, does work with
// it, writes the file ready and waits for the file go, then ends as a killed launcher ends.
pid_t holdTheLockInChild(const QString &userData, const QString &ready, const QString &go,
                         const std::function<bool(SavesLock &)> &work, Work kind)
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

// The names directly in folder that start with prefix, a pipe's or a socket's too.
QStringList namesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + u'*'},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void SavesFixture::initTestCase()
{
    m_localAppData = std::make_unique<ScopedLocalAppData>();
    QVERIFY(m_localAppData->isValid());
    m_profile.titleIds = {titleId};
    // The operation tests hold one pool thread while a listing runs on another.
    QThreadPool::globalInstance()->setMaxThreadCount(
        qMax(4, QThreadPool::globalInstance()->maxThreadCount()));
}

void SavesFixture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_userData = m_dir->path() + QStringLiteral("/userdata");
    QVERIFY(QDir().mkpath(m_userData));
}

void SavesFixture::cleanup()
{
    // A task still copying into the temporary folder would outlive it.
    QThreadPool::globalInstance()->waitForDone();
    m_dir.reset();
}

std::unique_ptr<SaveManager> SavesFixture::makeManager()
{
    auto manager = std::make_unique<SaveManager>();
    manager->setGame(&m_profile, m_userData);
    manager->setRussian(false);
    manager->setClock([] { return fixedNow; });
    // The look for a repair runs on the pool once the event loop does. With nothing to repair the
    // tests start once it has ended; a test of the repair watches it from the start.
    if (!needsRepair(m_userData, m_profile.titleIds) &&
        !QFileInfo::exists(backupsRoot() + QStringLiteral("/.launcher-repair-notice")) &&
        !QTest::qWaitFor([&manager] { return !manager->isChangingFiles(); }, TestSupport::kWaitBoundMs))
        qWarning("the look for a repair did not end");
    return manager;
}

// home/1000: two slots of the game and one of another title; home/2000: one slot.
void SavesFixture::buildSaves()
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
QString SavesFixture::buildOneSlotBackup()
{
    const QString backup = backupsRoot() + QStringLiteral("/b");
    writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, "s");
    return backup;
}

TracedCalls traceThisProgram(const QStringList &arguments)
{
    TracedCalls traced;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        traced.error = QStringLiteral("strace is not installed (./setup.sh test installs it)");
        return traced;
    }
    const QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace"));
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                                    QStringLiteral("trace=%file"), QStringLiteral("-o"), tracePath,
                                    QCoreApplication::applicationFilePath()} +
                            arguments);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        traced.error = QStringLiteral("the traced program failed: ") +
                       QString::fromLocal8Bit(child.readAllStandardError());
        return traced;
    }
    traced.output = child.readAllStandardOutput();
    QFile trace(tracePath);
    if (!trace.open(QIODevice::ReadOnly)) {
        traced.error = QStringLiteral("no trace: ") + trace.errorString();
        return traced;
    }
    for (const QString &line : QString::fromUtf8(trace.readAll()).split(u'\n')) {
        if (!line.isEmpty() && !line.contains(QLatin1String("resumed>")))
            traced.calls.append(line);
    }
    return traced;
}

} // namespace SavesTests
