#pragma once

// Folder helpers shared by the listing, the backups, the restore and its repair. Internal to
// src/saves.

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"
#include "saves/savefolders.h"
#include "saves/savesfailure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Launcher {

// A folder found by listing, under the name the system holds (see toNativePath).
struct Folder
{
    QString name;
    QString path;
    qint64 modifiedMs = 0;
};

// How a listing takes links and junctions among the folders it lists.
enum class Links {
    LeftOut,  // a backup never holds one, and one put there leads out of it
    Followed, // a user or title folder of the live saves kept elsewhere (a synced folder)
};

// Whether a listing leaves a folder out: a partial one by its name on every system, any other
// as the system hides it (hiddenBySystem: Windows' attribute, a leading dot elsewhere).
bool isHiddenFolder(const QString &name, bool hiddenBySystem);

// The folders directly in path, hidden ones left out, and links and junctions too unless links
// says to take those leading to a folder. Listed through the platform layer, so that a name that
// is no valid text is listed and found again as it is. partialSeen, when given, is set when a
// partial folder was among them.
QList<Folder> subfolders(const QString &path, bool sortByName, Links links = Links::LeftOut,
                         bool *partialSeen = nullptr);

qsizetype countSubfolders(const QString &path);

// The entries of folder with their kinds, sizes and times: a status read for each.
bool readEntries(const QString &folder, std::vector<Platform::FolderEntry> *entries);

// One entry of a folder by its name and the kind its listing records, with no status read of
// the entry (on Linux the type the folder itself holds for it): for a folder of thousands of
// backups, where what a write or a copy left is told by its name.
struct ListedName
{
    QString name;
    Platform::EntryKind kind = Platform::EntryKind::Other;
};
QList<ListedName> listNames(const QString &folder);

// What the saves' code has read of folders in this process, for tests that count what a look
// costs: listings by name, and statuses of entries.
struct FolderReads
{
    int byName = 0;
    qint64 statuses = 0;
};
FolderReads folderReads();

// user/savedata/<Title ID>; empty when links are left out and one of those two folders is a link.
QString titleFolder(const Folder &user, const QString &titleId, Links links = Links::LeftOut);

// Calls visit(titleDir, slots) for each folder <user>/savedata/<Title ID> of titleIds in a
// backup, with the number of slot folders directly in it, until visit returns false. Users and
// slots are the folders subfolders lists; a link anywhere on the way leaves its folders out. The
// backup's path is resolved once, however many users and titles are looked at: a listing looks
// into thousands of backups.
void forEachBackupTitle(const QString &backup, const QStringList &titleIds,
                        const std::function<bool(const QString &titleDir, qsizetype slots)> &visit);

// Whether a backup holds a slot folder of titleIds, as a restore of it would find one.
bool holdsSavesOf(const QString &backup, const QStringList &titleIds);

bool isFolderAt(const QString &path);

// How whole an entry of the backups folder is, by its name and the kind its listing gave, then
// by the mark in a folder of its own name. Partial: a copy or a removal cut short (or a link put
// at such a name), which only waits to go; Incomplete: named, its mark of an incomplete copy
// still in it; Whole: a backup; Other: no folder of the launcher's.
enum class BackupState { Whole, Incomplete, Partial, Other };
BackupState backupState(const QString &name, Platform::EntryKind kind, const QString &path);

// Whether a move failed only because its two ends lie on different volumes (a saves folder
// that is a link to another drive), where a rename cannot reach.
bool isCrossVolume(const Platform::Status &status);

// Removes a folder of the launcher's own beside the saves, whose whole content a backup holds.
// It is first moved out of the saves under a partial name among the backups (beside where it
// was when the backups lie on another volume), so that a removal stopped part-way (a file held
// open by another program, the process ended) never leaves a half-deleted folder where a listing
// or a repair would take it for saves: what stays there is removed at a later start. Neither a
// link nor a folder that leads out of the saves is touched. Once cancel is set the removal
// stops at its next file: the folder is out of the saves by then. False, with the reason, only
// when the folder stays where it was, whole. When something inside could not be deleted (a file
// held or made undeletable), leftAt says where the rest stays, under its partial name, with the
// reason in failure. removal: how the folder is removed once out; removeInside by default.
bool discardOwnFolder(const QString &userDataDir, const QString &path, const FolderMove &move,
                      SavesFailure *failure = nullptr, const CancelFlag *cancel = nullptr,
                      const TreeRemoval &removal = {}, QString *leftAt = nullptr);

// removal of the folder at path below root, removeInside when none is given; stops at the next
// file once cancel is set.
bool removeTree(const TreeRemoval &removal, const QString &root, const QString &path,
                FileFailure *failure = nullptr, const CancelFlag *cancel = nullptr);

// Whether copy holds every file and folder below folder, at the same relative path, each file
// with the same size and modification time: only then may folder go with copy as its only copy.
// Links below folder are not asked for: removing folder removes the links alone.
bool holdsEveryFile(const QString &copy, const QString &folder);

} // namespace Launcher
