#include "game/fileeditlock.h"

#include "game/atomicwrite.h"
#include "game/paths.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace Launcher {

namespace {

// The path every name of a file leads to: links to the file and folder links on the way
// resolved, also for a file not written yet. A link that leads nowhere stays as it is (a write
// refuses it).
QString realFilePath(const QString &path)
{
    const QFileInfo info(path);
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        return real;
    if (isReparsePoint(info.absoluteFilePath()))
        return info.absoluteFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

} // namespace

FileEditLock::FileEditLock(const QString &path)
    : m_path(realFilePath(path))
    , m_lock(std::make_unique<LockFile>(m_path + QStringLiteral(".lock")))
{
}

FileEditLock::~FileEditLock() = default;

bool FileEditLock::lock(FileFailure *failure, int timeoutMs)
{
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath()); // a failure shows as the lock's
    // A holder keeps its lock file's system lock however long it stalls, so the lock is taken
    // over only from a holder that has ended, which the clean-up below relies on.
    if (m_lock->tryLock(timeoutMs) == LockFile::Outcome::Taken) {
        removeWriteLeftovers(m_path);
        return true;
    }
    FileFailure held = FileFailure::of(FileFailure::Kind::HeldForEditing, m_path);
    held.lock = m_lock->failure();
    setFailure(failure, std::move(held));
    return false;
}

} // namespace Launcher
