#pragma once

// File work shared by the managers. Stateless, safe on any thread. Failures come back as the
// result plus a FileFailure record (written only on failure, only when the pointer is given),
// worded only where it is shown; nothing here throws or shows anything. Paths may use "/" or
// "\"; messages show native ones.

#include "game/lockfile.h"
#include "game/openfile.h"
#include "game/systemcode.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace Launcher {

// How this system compares paths: Windows ignores letter case, Linux does not ("Home" and
// "home" are two folders there, and a guard that folded case would reach the wrong one).
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

// The folder of the user's local application data, where the launcher and each game keep
// theirs: LOCALAPPDATA with "/" separators, or the home folder + "/AppData/Local" when it is not
// set.
QString userSettingsRoot();

// Set from another thread to stop a long copy or walk at its next file: the window closes, or a
// newer listing makes this one useless.
using CancelFlag = std::atomic_bool;

inline bool isCancelled(const CancelFlag *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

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

// Removes what writeFileAtomically leaves beside path when its process dies mid-write: files
// named path + ".tmp." or path + ".bak." followed by a unique part, nothing else. Only for the
// holder of the lock that every writer of path takes before it makes one (FileEditLock for the
// settings and state files, on the real path): none of them can be in use then. Nothing is
// removed when path is a link: the lock that guards the file's temporaries is the real path's.
void removeWriteLeftovers(const QString &path);

// Whether name, of a file beside fileName, is one that writeFileAtomically leaves when its process
// dies mid-write: told by the name alone, for a look that reads no status of each entry.
bool isWriteLeftoverName(const QString &fileName, const QString &name);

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

// path itself when nothing is there, else the earliest free of path_2, path_3, ...
QString uniquePath(const QString &path);

// The file inside a backup folder that says its copy has not completed.
inline constexpr char incompleteBackupMarker[] = ".launcher-backup-incomplete";
// The start of the name of a folder that is not whole: a backup while it is written, a folder of
// the launcher's own while it is removed. Such a folder is never a backup, never listed and never
// taken for saves, and what a process ended part-way leaves under it is removed at a later start.
inline constexpr char partialPrefix[] = ".partial-";
QString partialName(const QString &name);
// Known by the name alone, on every system: nothing sets Windows' hidden attribute on it.
bool isPartialName(const QString &name);

// How a copy cut short is removed again; removeInside, but for tests.
using TreeRemoval = std::function<bool(const QString &root, const QString &path, FileFailure *failure)>;

// Says of a whole copy, before it takes its name, whether it is a backup at all; false with the
// reason when not.
using BackupCheck = std::function<bool(const QString &copy, FileFailure *failure)>;

// How a new backup gets its content, and when. A copy goes in while the folder still has its
// partial name, so that nothing lists half a copy and a later start removes what a kill left.
// The only copy of some saves (a folder moved in) goes in once the folder has its own name: a
// partial folder is removed unseen, while a repair keeps a marked one that holds anything.
enum class BackupFill { Copy, OnlyCopy };
// Puts the content into the new backup's folder; false with the reason when it is not all there.
using BackupContent = std::function<bool(const QString &folder, FileFailure *failure)>;

// The one backup writer: a new folder of backupsRoot named name (name_2, name_3, ... when taken,
// also by another writer meanwhile), marked incomplete on the disk from its creation until its
// content is in. A folder whose content failed is removed, unless it holds an only copy; when
// the removal fails too, the error says where it stays.
bool writeBackupFolder(const QString &backupsRoot, const QString &name, BackupFill fill,
                       const BackupContent &content, QString *backupPath, FileFailure *failure,
                       const TreeRemoval &removal = {});

// Copies the tree below from into a new backup (writeBackupFolder), links as copyFolder; check
// says of the whole copy whether it is a backup at all. Stops when cancel is set.
bool writeBackup(const QString &from, const QString &backupsRoot, const QString &name, QString *backupPath,
                 FileFailure *failure, const TreeRemoval &removal = {}, const CancelFlag *cancel = nullptr,
                 const FollowedLinks &followed = {}, const BackupCheck &check = {});

// The saves of a game's user data folder, and the folder of their backups beside them.
QString savesFolder(const QString &userDataDir);
QString backupsFolder(const QString &userDataDir);

// "yyyyMMdd_HHmmss" of a local time: how backups and restore steps are named.
QString backupStamp(const QDateTime &time);

// Whether a link at relative (below the saves folder, "/" separators) is one of the folders a
// player may keep elsewhere, a synced folder say: a user, its savedata folder, a title's folder
// or a save slot. Those are the folders they lead to; any other link is no part of the saves.
bool isSavesFolderLink(const QString &relative);

// Copies the saves (userDataDir/home) into a new backup named by now and suffix (the one backup
// writer: on request, before a restore and before each launch), the linked folders that
// isSavesFolderLink names copied as the folders they lead to. False with NoSaves when there is
// no saves folder, else as writeBackup.
bool createBackup(const QString &userDataDir, const QString &suffix, QString *backupPath,
                  FileFailure *failure, const QDateTime &now = QDateTime::currentDateTime(),
                  const CancelFlag *cancel = nullptr, const BackupCheck &check = {});

// A backup folder that holds a whole copy (folders from before the marker existed count as whole);
// one still being written under its staging name is not.
bool isCompleteBackup(const QString &folder);

// Deletes path (a folder tree or a link) only when it lies strictly inside root and no link
// stands on the way from root to it (root itself may be reached through links); links met
// inside are removed, never followed, and each folder it removes is made writable first (a
// read-only one that a backup kept read-only). True when the path is gone or was never there;
// false with Cancelled when cancel was set before its end.
bool removeInside(const QString &root, const QString &path, FileFailure *failure = nullptr,
                  const CancelFlag *cancel = nullptr);

// Whether path is root or lies below it, by their absolute, cleaned text.
bool isInsideFolder(const QString &root, const QString &path);

// A symbolic link or junction; false for a missing path.
bool isReparsePoint(const QString &path);

// What the walk had counted when cancel was set, for a caller that drops it anyway.
FolderStats folderStats(const QString &path, const CancelFlag *cancel = nullptr);

// "1023 B", "1 KB", "1.0 MB", "1.00 GB"; Russian units and a decimal comma when russian.
QString formatSize(qint64 bytes, bool russian);

// The last whole lines (at most maxLines, within the last maxBytes) of a text file, LF-joined;
// "" when it cannot be read.
QString readFileTail(const QString &path, qint64 maxBytes, int maxLines);

} // namespace Launcher
