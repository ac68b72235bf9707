#include "game/lockfile.h"

#include "game/openfile.h"
#include "game/language.h"
#include "game/platformqt.h"
#include "platform/process.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <tuple>
#include <utility>

namespace Launcher {

namespace {

// A maker names itself in the file right after creating it, and holds the file's system lock
// from then on, which also keeps its file from being removed. A file that still names nobody
// this long after it was made was left by a process that ended between the two (a kill, a power
// cut).
constexpr qint64 unnamedLockGraceMs = 2000;
// How long a look waits for a maker to name itself in the file it has just made: it does so at
// once, unless the computer is very busy or it has ended.
constexpr qint64 namingWaitMs = 100;

LockNamingClock namingClock;

qint64 namingTimeMs()
{
    if (namingClock)
        return namingClock();
    return QDeadlineTimer::current().deadline();
}

// Added to a lock's name for the guard of its takeover: the name Qt's own takeover of a dead
// holder's lock uses as well, so that the two exclude each other.
const QLatin1String guardSuffix(".rmlock");

// The computer's name as QLockFile writes it into the files it makes.
QString machineName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

// By the machine's unique id when both sides know it, else by name (QLockFile's own rule).
bool onThisComputer(const LockHolder &holder)
{
    const QByteArray ourId = QSysInfo::machineUniqueId();
    if (!holder.hostId.isEmpty() && !ourId.isEmpty())
        return holder.hostId == ourId;
    return holder.host.isEmpty() || holder.host == machineName();
}

// The program's file name as QLockFile records it: without its extension on Windows.
QString programName(const QString &imagePath)
{
    const QFileInfo image(imagePath);
#ifdef Q_OS_WIN
    return image.completeBaseName();
#else
    return image.fileName();
#endif
}

// What stands at path, by one look that does not follow a link: files come and go between two
// looks while launchers take turns.
enum class Standing { Nothing, File, SomethingElse };

Standing standingAt(const QString &path)
{
    std::error_code error;
    switch (std::filesystem::symlink_status(toNativePath(path), error).type()) {
    case std::filesystem::file_type::not_found:
        return Standing::Nothing;
    case std::filesystem::file_type::regular:
        return Standing::File;
    default:
        return Standing::SomethingElse;
    }
}

// What keeps a lock file from being made at fileName, when something stands where it or a folder
// on its way belongs. The look goes up to the nearest thing that exists.
std::pair<LockObstacle, QString> obstacleTo(const QString &fileName)
{
    std::error_code error;
    std::filesystem::path path = toNativePath(fileName);
    switch (std::filesystem::symlink_status(path, error).type()) {
    case std::filesystem::file_type::not_found:
        break;
    case std::filesystem::file_type::regular:
        return {LockObstacle::None, {}};
    case std::filesystem::file_type::directory:
        return {LockObstacle::FolderForFile, fileName};
    default:
        return {LockObstacle::OtherForFile, fileName};
    }
    for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
        // A link to a folder serves as the folder.
        switch (std::filesystem::status(path, error).type()) {
        case std::filesystem::file_type::not_found:
            break;
        case std::filesystem::file_type::directory:
            return {LockObstacle::None, {}};
        case std::filesystem::file_type::regular:
            return {LockObstacle::FileForFolder, fromNativePath(path)};
        default:
            return {LockObstacle::OtherForFolder, fromNativePath(path)};
        }
        if (path == path.parent_path())
            break;
    }
    return {LockObstacle::None, {}};
}

QString obstacleText(const LockFailure &failure, bool russian)
{
    const QString path = pathForMessage(failure.obstaclePath);
    switch (failure.obstacle) {
    case LockObstacle::None:
        break;
    case LockObstacle::FolderForFile:
        return pickText(russian, "%1 — папка, а не файл", "%1 is a folder, not a file").arg(path);
    case LockObstacle::OtherForFile:
        return pickText(russian, "%1 — не файл", "%1 is not a file").arg(path);
    case LockObstacle::FileForFolder:
        return pickText(russian, "%1 — файл, а не папка", "%1 is a file, not a folder").arg(path);
    case LockObstacle::OtherForFolder:
        return pickText(russian, "%1 — не папка", "%1 is not a folder").arg(path);
    }
    return {};
}

// Whether a lock file that names nobody was left so by a process that ended between making it and
// naming itself in it.
bool leftUnnamed(const QString &fileName)
{
    // Either way round: a clock set back must not make a lock young for hours.
    const qint64 age = qAbs(QFileInfo(fileName).lastModified().msecsTo(QDateTime::currentDateTime()));
    return age > unnamedLockGraceMs;
}

bool holderRuns(const LockHolder &holder)
{
    if (holder.pid > std::numeric_limits<std::uint32_t>::max())
        return false;
    Platform::Process process;
    if (!Platform::openProcess(std::uint32_t(holder.pid), &process))
        return false;
    std::filesystem::path image;
    if (!Platform::processImagePath(process, &image))
        return true; // cannot tell which program it is: taken as the holder
    // The id of an ended holder may have been given to another program since.
    QString recorded = holder.application;
    if (recorded.endsWith(QLatin1String(" (deleted)")))
        recorded.chop(10);
    return recorded.isEmpty() || programName(fromNativePath(image)) == recorded;
}

} // namespace

bool readLockHolder(const QString &fileName, LockHolder *holder)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return false;
    // A few short lines: pid, program, computer name, machine id, boot id.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.first().toLongLong(&ok);
    if (!ok || pid <= 0 || lines.size() < 2) // a pid line cut short names nobody for sure
        return false;
    holder->pid = pid;
    holder->application = QString::fromUtf8(lines.value(1));
    holder->host = QString::fromUtf8(lines.value(2));
    holder->hostId = lines.value(3);
    holder->bootId = lines.value(4);
    return true;
}

bool readLockHolderOnceNamed(const QString &fileName, LockHolder *holder)
{
    const qint64 start = namingTimeMs();
    while (!readLockHolder(fileName, holder)) {
        if (standingAt(fileName) != Standing::File || leftUnnamed(fileName) ||
            namingTimeMs() - start >= namingWaitMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void setLockNamingClock(LockNamingClock clock)
{
    namingClock = std::move(clock);
}

LockFile::LockFile(const QString &fileName)
    : m_lock(fileName)
{
    // Never taken over by age alone: a backup may hold it for minutes, and a holder on another
    // computer cannot be asked whether it runs. takeOver() decides instead.
    m_lock.setStaleLockTime(0);
}

LockFile::~LockFile() = default;

void LockFile::unlock()
{
    m_lock.unlock();
}

bool LockFile::isHeldOnThisComputer()
{
    return inspect() == Finding::Live;
}

LockFile::Outcome LockFile::tryLock(int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    int pauseMs = 10;
    for (;;) {
        m_outcome = attempt();
        if (m_outcome == Outcome::Taken)
            clearAbandonedGuards();
        if (!heldByAnother() || deadline.hasExpired())
            return m_outcome;
        QThread::msleep(ulong(qMin<qint64>(pauseMs, deadline.remainingTime())));
        pauseMs = qMin(pauseMs * 2, 200);
    }
}

void LockFile::clearAbandonedGuards()
{
    // Left by processes that ended in the middle of a takeover. A guard found abandoned is taken
    // over under a guard of its own (its name + ".rmlock"), which a process may leave as well, so
    // the chain is cleared from its far end. While the lock is held none of them protects
    // anything; one whose holder has ended is taken over and let go, one held by a live process
    // stays.
    const QFileInfo lock(fileName());
    QStringList guards = QDir(lock.absolutePath())
                             .entryList({lock.fileName() + guardSuffix + u'*'}, QDir::Files | QDir::Hidden);
    guards.removeIf([&](const QString &name) {
        const qsizetype suffixes = (name.size() - lock.fileName().size()) / guardSuffix.size();
        return name != lock.fileName() + QString(guardSuffix).repeated(suffixes);
    });
    std::sort(guards.begin(), guards.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : std::as_const(guards)) {
        QLockFile guard(lock.absolutePath() + u'/' + name);
        guard.setStaleLockTime(int(unnamedLockGraceMs));
        if (guard.tryLock(0))
            guard.unlock();
    }
}

LockFile::Outcome LockFile::outcomeOf(Finding finding)
{
    switch (finding) {
    case Finding::Gone:
    case Finding::Live:
        return Outcome::Held;
    case Finding::Remote:
        return Outcome::HeldFromAnotherComputer;
    case Finding::Ended:
        return Outcome::Abandoned;
    case Finding::NotALock:
        break;
    }
    return Outcome::CannotCreate;
}

LockFile::Outcome LockFile::attempt()
{
    // A holder that lets go between the failed create and the look at its file leaves nothing to
    // judge: the create is tried again.
    for (int round = 0; round < 3; ++round) {
        if (m_lock.tryLock(0))
            return Outcome::Taken;
        if (m_lock.error() != QLockFile::LockFailedError)
            return Outcome::CannotCreate;
        const Finding finding = inspect();
        if (finding == Finding::Gone)
            continue;
        if (finding == Finding::Ended)
            return takeOver();
        return outcomeOf(finding);
    }
    return Outcome::Held;
}

LockFile::Outcome LockFile::takeOver()
{
    Finding finding = Finding::Ended;
    if (const std::optional<Outcome> kept = removeEndedHoldersFile(&finding))
        return *kept;
    if (m_lock.tryLock(0))
        return Outcome::Taken;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Outcome::Held; // a launcher that found no lock file at all came first
    return finding == Finding::Ended ? Outcome::Abandoned : Outcome::CannotCreate;
}

void LockFile::removeIfAbandoned()
{
    Finding finding = Finding::Ended;
    if (inspect() == Finding::Ended)
        removeEndedHoldersFile(&finding);
}

// Nothing when the lock's file is gone now, removed or not; else what keeps the lock.
std::optional<LockFile::Outcome> LockFile::removeEndedHoldersFile(Finding *foundUnderGuard)
{
    QLockFile guard(m_lock.fileName() + guardSuffix);
    // Held for an instant only: an older one was left by a process that ended while it held it.
    guard.setStaleLockTime(int(unnamedLockGraceMs));
    if (!guard.tryLock(0)) {
        // Another launcher is taking the lock over this moment (or has just let the guard go);
        // else nothing can be created here.
        const bool busy = guard.error() == QLockFile::LockFailedError &&
                          standingAt(guard.fileName()) != Standing::SomethingElse;
        return busy ? Outcome::Held : Outcome::Abandoned;
    }
    // The look repeated under the guard: another launcher may have taken the lock over between
    // the first look and the guard, and its new lock file must not be removed by name.
    *foundUnderGuard = inspect();
    if (*foundUnderGuard == Finding::Ended) {
        // Refused while the file is held open by its maker: the holder runs after all.
        if (!m_lock.removeStaleLockFile() && QFileInfo::exists(m_lock.fileName()))
            return Outcome::Held;
    } else if (*foundUnderGuard != Finding::Gone) {
        return outcomeOf(*foundUnderGuard);
    }
    return std::nullopt;
}

LockFile::Finding LockFile::inspect()
{
    const QString name = m_lock.fileName();
    switch (standingAt(name)) {
    case Standing::Nothing:
        return Finding::Gone;
    case Standing::SomethingElse:
        return Finding::NotALock;
    case Standing::File:
        break;
    }
    m_holder = {};
    if (!readLockHolder(name, &m_holder))
        return leftUnnamed(name) ? Finding::Ended : Finding::Live;
    if (!onThisComputer(m_holder))
        return Finding::Remote;
    // Process ids start over with each start of the computer.
    if (!m_holder.bootId.isEmpty() && m_holder.bootId != QSysInfo::bootUniqueId())
        return Finding::Ended;
    return holderRuns(m_holder) ? Finding::Live : Finding::Ended;
}

LockFailure LockFile::failure() const
{
    LockFailure failure{m_outcome, m_holder, fileName(), LockObstacle::None, {}};
    if (m_outcome == Outcome::CannotCreate)
        std::tie(failure.obstacle, failure.obstaclePath) = obstacleTo(fileName());
    return failure;
}

QString lockFailureText(const LockFailure &failure, const QString &heldText, bool russian)
{
    const QString file = pathForMessage(failure.fileName);
    const LockHolder &holder = failure.holder;
    switch (failure.outcome) {
    case LockFile::Outcome::Taken:
        break;
    case LockFile::Outcome::Held:
        return heldText;
    case LockFile::Outcome::HeldFromAnotherComputer:
        // Filled in one pass: a host or program name may hold "%1" itself.
        return pickText(russian,
                        "%1 с другого компьютера, «%2» (процесс %3 программы «%4»); закройте лаунчер на "
                        "том компьютере или удалите %5, если там он больше не работает",
                        "%1 from another computer, \"%2\" (process %3 of \"%4\"); close the launcher on "
                        "that computer, or delete %5 if none runs there any more")
            .arg(heldText, holder.host, QString::number(holder.pid), holder.application, file);
    case LockFile::Outcome::Abandoned:
        return pickText(russian,
                        "файл блокировки %1 оставлен завершившимся лаунчером, и его не удаётся заменить "
                        "(диск заполнен или папка только для чтения?)",
                        "the lock file %1 was left by a launcher that has ended and cannot be replaced "
                        "(is the disk full or the folder read-only?)")
            .arg(file);
    case LockFile::Outcome::CannotCreate:
        if (const QString obstacle = obstacleText(failure, russian); !obstacle.isEmpty())
            return pickText(russian, "не удаётся создать файл блокировки %1: %2",
                            "cannot create the lock file %1: %2")
                .arg(file, obstacle);
        return pickText(russian,
                        "не удаётся создать файл блокировки %1 (диск заполнен или папка только для "
                        "чтения?)",
                        "cannot create the lock file %1 (is the disk full or the folder read-only?)")
            .arg(file);
    }
    return QString();
}

} // namespace Launcher
