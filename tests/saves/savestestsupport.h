// What the saves rooms' tests share: the fixture of a user data folder with the game's saves,
// builders of slots and backups, moves that fail on cue, and children that stand for other
// launchers.

#pragma once

#include "poolgate.h"
#include "scopedlocalappdata.h"

#include "game/gameprofile.h"
#include "game/paths.h"
#include "platform/status.h"
#include "saves/savefolders.h"
#include "saves/savemanager.h"
#include "saves/savesbackup.h"
#include "waitbound.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <sys/types.h>
#endif

namespace SavesTests {

using namespace Launcher;
using namespace TestSupport;

inline const QString titleId = QStringLiteral("ZKVA40021");
inline const QString otherTitleId = QStringLiteral("ZKVA51873");
inline const QDateTime fixedNow(QDate(2026, 3, 14), QTime(9, 26, 53));
inline const QString fixedStamp = QStringLiteral("20260314_092653");
// What the English reason says of a busy folder, the scripted moves' failure.
inline const QString busyText = QStringLiteral("the file or folder is busy (errno %1)").arg(EBUSY);

// Every entry under root by relative path: folders as "dir", links by their target, files by content.
QMap<QString, QByteArray> treeHash(const QString &root);

void setModified(const QString &path, const QDateTime &time);

// A save slot with the param.sfo texts, an icon when asked, and one data file of the given bytes.
void writeSlot(const QString &slotPath, const QString &title, bool withIcon, const QByteArray &data);

QString slotPath(const QString &root, const QString &user, const QString &title, const QString &slot);

bool anyNameContains(const QString &root, const QString &part);

// A folder chain below under whose path reaches totalLength characters, with one file at its
// end: a copy of it to a longer path breaks half-way on Linux's path length limit.
void addTreeTooDeepToCopy(const QString &under, qsizetype totalLength);

// No listing, backup or restore is under way.
bool settled(const SaveManager &manager);

// The calls by path (strace's %file) that this test program made, started again with arguments
// and every thread watched: one line each, a call that another thread's cut in two counted once.
struct TracedCalls
{
    QStringList calls;
    QByteArray output; // what the program printed
    QString error;     // why there are none: strace missing, the program failed
};
TracedCalls traceThisProgram(const QStringList &arguments);

// Holds a listing's walk of a backup (the holdAt'th, 1-based) until released, and counts the
// walks; lets it go at the end of the scope whatever the test did. Shared with the listing's
// thread, which may outlive the scope.
class HeldWalk
{
public:
    explicit HeldWalk(int holdAt)
        : m_state(std::make_shared<State>())
    {
        m_state->holdAt = holdAt;
    }
    ~HeldWalk() { release(); }
    HeldWalk(const HeldWalk &) = delete;
    HeldWalk &operator=(const HeldWalk &) = delete;

    std::function<void()> hook() const
    {
        return [state = m_state] {
            if (++state->walks == state->holdAt)
                state->gate.acquire();
        };
    }
    int walks() const { return m_state->walks; }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_state->gate.release();
    }

private:
    struct State
    {
        QSemaphore gate;
        std::atomic_int walks{0};
        int holdAt = 0;
    };
    std::shared_ptr<State> m_state;
    bool m_released = false;
};

using TestSupport::deliverEveryJobsReport;

// Counts the manager's looks for a repair that found one due (each asks whether the game runs
// first), so that a test sees the repair look again rather than guess how long that takes.
std::shared_ptr<std::atomic_int> countLooks(SaveManager &manager);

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
pid_t runInChild(const std::function<void()> &body);

int waitForChild(pid_t child);

// Another launcher holding the saves' lock: in a forked child it takes the lock, does work with
// it, writes the file ready and waits for the file go, then ends as a killed launcher ends.
enum class Work { Backup, Restore };
pid_t holdTheLockInChild(const QString &userData, const QString &ready, const QString &go,
                         const std::function<bool(SavesLock &)> &work, Work kind = Work::Backup);

// A restore of backup whose process ends between the first item's two moves.
bool restoreEndingBetweenTheMoves(const QString &userData, const QString &backup);
#endif

// Counts the listings the save managers of this process start, as their log tells them.
class ListingCount
{
public:
    ListingCount()
    {
        s_count = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("launcher.lists.info=true"));
        m_previous = qInstallMessageHandler(&ListingCount::handle);
    }
    ~ListingCount()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    ListingCount(const ListingCount &) = delete;
    ListingCount &operator=(const ListingCount &) = delete;
    int count() const { return s_count; }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "launcher.lists") == 0 &&
            message.startsWith(QLatin1String("listing: ")))
            ++s_count;
    }

    static inline std::atomic_int s_count{0};
    QtMessageHandler m_previous = nullptr;
};

// The lines of the restore's journal beside the backups, empty when there is none.
QByteArray journalText(const QString &userData);

// The names directly in folder that start with prefix, a pipe's or a socket's too.
QStringList namesStartingWith(const QString &folder, const QString &prefix);

// A user data folder of its own for every test, under a LOCALAPPDATA of the test program's own.
class SavesFixture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

protected:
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
        manager.noticeShown(manager.repairNoticeSerial());
        return QTest::qWaitFor(
            [this] {
                return !QFileInfo::exists(recordPath()) && !SavesLock::isHeldByThisLauncher(m_userData);
            },
            TestSupport::kWaitBoundMs);
    }

    std::unique_ptr<ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_userData;
    GameProfile m_profile;
};

} // namespace SavesTests

// A room's test program: a GUI application, since the saves read pictures, at a fixed dpi.
#define SAVES_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QGuiApplication app(argc, argv);                                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
