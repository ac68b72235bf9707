#pragma once

// Why file work failed. The file helpers (an atomic write, an edit lock, the work on folder
// trees, the saves' backup writer) return their result and fill a FileFailure only on failure and
// only when the pointer is given; nothing there throws or shows anything. The record is worded
// only where it is shown (text), in the language shown there, with native paths.

#include "game/lockfile.h"
#include "game/systemcode.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace Launcher::Platform {
struct Status;
}

namespace Launcher {

// Why one of these helpers failed: its kind, the paths, the step and the system's code, so that
// each message words it in its own language (text).
struct FileFailure
{
    Q_GADGET
public:
    // The step of these helpers that a failure names.
    enum class Step {
        None,
        CopyingAFile,
        ReadingAFolder,
        CreatingAFolder,
        MovingAFolder,
        OpeningAFolder,
        DeletingAFile,
        RemovingAFolder,
        RemovingALink,
        CreatingTheTemporaryFile,
        WritingTheTemporaryFile,
        ReplacingTheFile,
        FlushingTheCopiedFiles,
        SettingPermissions,
        MarkingTheCopyIncomplete,
    };
    Q_ENUM(Step)

    enum class Kind {
        None,
        Cancelled,        // its CancelFlag stopped it
        Step,             // step failed at path, with code
        NotAFolder,       // path, a copy's source, is no folder
        NoSaves,          // path, the saves folder, is not there
        NoSavesOf,        // the copy of path holds no saves of names
        Refused,          // path does not lie inside other: nothing is removed
        LinkLeadsNowhere, // path is a link to other, which does not exist: nothing was written
        LinkUnresolved,   // path is a link whose folder cannot be resolved: nothing is copied
        LinkHoldsTheCopy, // path is a link to other, which holds the copy being made
        HeldForEditing,   // another launcher writes path; lock says who, or why no lock was had
    };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    Step step = Step::None;
    QString path;
    QString other;
    QStringList names;
    SystemCode code;
    LockFailure lock;
    // What a backup writer left behind: the saves' only copy in savesIn, or an incomplete copy it
    // could not remove in leftCopy (removal says why).
    QString savesIn;
    QString leftCopy;
    std::shared_ptr<const FileFailure> removal;

    bool failed() const { return kind != Kind::None; }
    // The whole failure as one phrase in the language asked for; paths and names as they are.
    QString text(bool russian) const;

    static FileFailure at(Step step, const QString &path, const SystemCode &code)
    {
        FileFailure failure;
        failure.kind = Kind::Step;
        failure.step = step;
        failure.path = path;
        failure.code = code;
        return failure;
    }
    static FileFailure of(Kind kind, const QString &path = {}, const QString &other = {})
    {
        FileFailure failure;
        failure.kind = kind;
        failure.path = path;
        failure.other = other;
        return failure;
    }
};
using FileStep = FileFailure::Step;

// Fills failure with found when the caller asked for it.
inline void setFailure(FileFailure *failure, FileFailure found)
{
    if (failure)
        *failure = std::move(found);
}

// The step that failed at path into failure; false, for the caller to return.
bool failedAt(FileFailure *failure, FileStep step, const Platform::Status &status, const QString &path);

} // namespace Launcher
