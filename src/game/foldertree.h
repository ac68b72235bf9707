#pragma once

// Work on whole folder trees: copying, removing and counting them. Links and junctions are never
// walked through unless a copy is told to; each walk stops at its next file once cancelled.
// Stateless, safe on any thread.

#include "game/cancelflag.h"
#include "game/filefailure.h"

#include <QString>

#include <functional>

namespace Launcher {

// For a test that acts in the middle of a walk (a close that comes while a copy or a measurement
// goes on): called on the walking thread after each entry a walk has visited, with how many it
// has visited so far. Unset in the program.
using WalkStepHook = std::function<void(qint64 visited)>;
void setWalkStepHook(WalkStepHook hook);

// Totals of a folder tree; links and junctions are not counted.
struct FolderStats
{
    qint64 bytes = 0;
    qint64 files = 0;
    qint64 newestModifiedMs = 0; // latest modification, ms since the epoch; 0 when no file
};

// Which links a copy takes for the folder they lead to, by their path below the copy's source
// ("/" separators).
using FollowedLinks = std::function<bool(const QString &relative)>;

// Copies the tree below from into to (created as needed), overwriting files of the same name.
// Links and junctions are left out and never entered, so nothing from outside the tree comes
// along; only a link that followed names and that leads to a folder is copied as that folder
// (as real folders), and the copy fails instead when that folder holds to or lies inside it.
// Folders below from keep their permissions, as files do. Stops at the first failure, a folder
// that cannot be read included, and when cancel is set (Cancelled). copiedBytes is added to,
// never reset.
bool copyFolder(const QString &from, const QString &to, FileFailure *failure = nullptr,
                qint64 *copiedBytes = nullptr, const CancelFlag *cancel = nullptr,
                const FollowedLinks &followed = {});

// Makes the files copied below folder durable before the only other copy of them is given up.
bool flushWrittenData(const QString &folder, FileFailure *failure = nullptr);

// Deletes path (a folder tree or a link) only when it lies strictly inside root and no link
// stands on the way from root to it (root itself may be reached through links); links met
// inside are removed, never followed, and each folder it removes is made writable first (a
// read-only one that a backup kept read-only). True when the path is gone or was never there;
// false with Cancelled when cancel was set before its end.
bool removeInside(const QString &root, const QString &path, FileFailure *failure = nullptr,
                  const CancelFlag *cancel = nullptr);

// How a folder is removed from inside root: removeInside, but for tests.
using TreeRemoval = std::function<bool(const QString &root, const QString &path, FileFailure *failure)>;

// What the walk had counted when cancel was set, for a caller that drops it anyway.
FolderStats folderStats(const QString &path, const CancelFlag *cancel = nullptr);

} // namespace Launcher
