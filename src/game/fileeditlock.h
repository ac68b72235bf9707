#pragma once

// Turns between launchers that edit one file.

#include "game/filefailure.h"
#include "game/lockfile.h"

#include <QString>

#include <memory>

namespace Launcher {

// Held from reading a file to writing it back, so that launchers editing the same file take
// turns and each edit starts from the file as the previous one left it. The lock is the file's
// real path (links resolved) + ".lock", so that launchers reaching one file by different names
// share it; one left by a process that has ended is taken over as LockFile says.
class FileEditLock
{
public:
    explicit FileEditLock(const QString &path);
    ~FileEditLock();
    FileEditLock(const FileEditLock &) = delete;
    FileEditLock &operator=(const FileEditLock &) = delete;

    // Waits up to timeoutMs for the other holder; false with the reason when the lock was not had.
    // Once had, the temporaries that writers killed mid-write left beside the file are removed.
    bool lock(FileFailure *failure, int timeoutMs = 10000);

private:
    QString m_path; // the real path
    std::unique_ptr<LockFile> m_lock;
};

} // namespace Launcher
