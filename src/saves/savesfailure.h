#pragma once

// Why a backup, restore or repair of the saves failed, as a record: its kind, the paths, the
// system's code and the file helper's or the lock's own record, so that each notice words it in
// the language it is shown in (text), and a notice told at a later start reads it back whole
// (recordfields_p.h).

#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/systemcode.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Launcher {

struct SavesFailure
{
    Q_GADGET
public:
    enum class Kind {
        None,
        File,           // file: a file helper failed
        Lock,           // lock: the saves' lock is another launcher's, or cannot be had;
                        // restoring: that launcher restores them (else it backs them up)
        OwnWorkRunning, // this launcher's own backup, restore or copy holds the saves
        LaunchCopying,  // the launch copies the saves before the game starts
        GameRunning,
        Cancelled,
        NotABackup,          // path is no backup of this game's folder
        BackupHasNoSaves,    // of titles
        LinkWouldBeReplaced, // path is a link to target; source: those saves in the backup
        SlotLinkWouldGo,     // path, a slot, is a link to target; source: the backup's Title ID folder
        ReadOnly,            // path cannot be moved out of the saves
        RestoreUnsettled,    // a restore cut short waits for its repair
        NotMovedAside,       // path, with code
        NotInPlace,          // the restored folder, with code; path: where the previous saves
                             // are when they could not go back either, target: the safety copy
        NotBackInPlace,      // path, set aside, with code
        StagedNotInPlace,    // path, the restored copy, with code
        LinkOnTheWay,        // path is a link the repair moves nothing through
        LeadsOut,            // path leads out of the saves: not removed
        NotMovedOut,         // path, with code: not moved out of the saves to be removed
        NotKept,             // path could not be kept as a backup; cause says why
        StillIncomplete,     // path, the backup holding set-aside saves, is still marked incomplete
        Earlier,             // earlierText: a reason an earlier version wrote down, as written
        ReadOnlyTarget,      // path, read-only, is where a restore puts the saves
        NotWritable,         // path, with code, cannot be written where a restore puts the saves
        NotAFolderForSaves,  // path is no folder, where a restore puts the saves
        BackupGone,          // path, the backup asked for, is no longer on the disk
    };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    QString path;
    QString target;
    QString source;
    QStringList titles;
    SystemCode code;
    FileFailure file;
    LockFailure lock;
    bool restoring = false;
    std::shared_ptr<const SavesFailure> cause;
    QString earlierText;

    bool failed() const { return kind != Kind::None; }
    // The reason as one phrase in the language asked for; paths, names and Title IDs as they are.
    QString text(bool russian) const;

    static SavesFailure of(Kind kind, const QString &path = {}, const SystemCode &code = {})
    {
        SavesFailure failure;
        failure.kind = kind;
        failure.path = path;
        failure.code = code;
        return failure;
    }
    // A file helper's failure; its cancellation is the saves' own.
    static SavesFailure of(const FileFailure &file)
    {
        SavesFailure failure;
        failure.kind = file.kind == FileFailure::Kind::Cancelled ? Kind::Cancelled : Kind::File;
        failure.file = file;
        return failure;
    }
};

} // namespace Launcher
