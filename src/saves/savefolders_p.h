#pragma once

// Folder helpers shared by the listing, the backups, the restore and its repair. Internal to
// src/saves.

#include "game/fileutils.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// The folders directly in path, hidden ones left out, and links and junctions too unless links
// says to take those leading to a folder. Listed through the platform layer, so that a name that
// is no valid text is listed and found again as it is.
QList<Folder> subfolders(const QString &path, bool sortByName, Links links = Links::LeftOut);

qsizetype countSubfolders(const QString &path);

// user/savedata/<Title ID>; empty when links are left out and one of those two folders is a link.
QString titleFolder(const Folder &user, const QString &titleId, Links links = Links::LeftOut);

// Calls visit(titleDir) for each folder <user>/savedata/<Title ID> of titleIds in a backup.
template <typename Visit>
void forEachBackupTitle(const QString &backup, const QStringList &titleIds, Visit visit)
{
    for (const Folder &user : subfolders(backup, false)) {
        for (const QString &titleId : titleIds) {
            const QString titleDir = titleFolder(user, titleId);
            if (!titleDir.isEmpty() && Platform::isFolder(toNativePath(titleDir)))
                visit(titleDir);
        }
    }
}

bool isFolderAt(const QString &path);

// Removes a folder of the launcher's own making; true only once it is really gone (the check
// asks the system by the name it holds, which a name that is no valid text needs).
bool removeOwnFolder(const QString &root, const QString &path, QString *error = nullptr);

// Stops at the next file once cancel is set: what is left is removed at a later start.
void removeQuietly(const QString &root, const QString &path, const CancelFlag *cancel = nullptr);

// Removes a folder of the launcher's own beside the saves, whose whole content a backup holds.
// What cannot be removed (a read-only file inside, a name only the system's own calls reach) is
// moved among the backups as a copy cut short, never listed and removed again at a later start,
// so that no start finds it beside the saves again; false only when it stays there.
bool discardOwnFolder(const QString &userDataDir, const QString &path, QString *error = nullptr);

// The error number of the system the launcher runs on, labelled as that system names it.
QString systemCode(const Platform::Status &status);

} // namespace Launcher
