#pragma once

// Writes of a whole file that a reader never sees half done. Safe on any thread.

#include "game/filefailure.h"

#include <QByteArray>
#include <QString>

namespace Launcher {

// Writes through a temporary file of a unique name beside path (path + ".tmp." + a unique
// part) and swaps it in only when complete and flushed; the previous content stays in path +
// ".bak". A reader of path sees the old or the new bytes, never a mix, also with several writers
// at once. When path is a link, the file it leads to is written (and its ".bak" kept beside
// that file); a link that leads nowhere is refused. A step that fails, the backup's among them,
// fails the write and leaves the file and its older backup as they were; no temporary file is
// left behind, whatever the outcome.
// Disposable, for a file that only spares work and whose reader tells a torn or missing one from
// a whole one: no wait for the disk and no ".bak", so that a write costs milliseconds also on a
// busy disk (a crash right after may lose the new bytes, a reader never sees a mix).
enum class FileKeeping { Durable, Disposable };
bool writeFileAtomically(const QString &path, const QByteArray &bytes, FileFailure *failure = nullptr,
                         FileKeeping keeping = FileKeeping::Durable);

// Removes what writeFileAtomically leaves beside path when its process dies mid-write: files
// named path + ".tmp." or path + ".bak." followed by a unique part, nothing else. Only for the
// holder of the lock that every writer of path takes before it makes one (FileEditLock for the
// settings and state files, on the real path): none of them can be in use then. Nothing is
// removed when path is a link: the lock that guards the file's temporaries is the real path's.
void removeWriteLeftovers(const QString &path);

// Whether name, of a file beside fileName, is one that writeFileAtomically leaves when its process
// dies mid-write: told by the name alone, for a look that reads no status of each entry.
bool isWriteLeftoverName(const QString &fileName, const QString &name);

} // namespace Launcher
