#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/paths.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <atomic>

#include <algorithm>
#include <cerrno>

namespace Launcher {

namespace {

std::atomic_int namesRead{0};
std::atomic<qint64> statusesRead{0};

bool isHiddenBySystem(const QString &path, const QString &name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return QFileInfo(path).isHidden();
#else
    Q_UNUSED(path);
    return name.startsWith(QLatin1Char('.'));
#endif
}

} // namespace

bool isHiddenFolder(const QString &name, bool hiddenBySystem)
{
    return hiddenBySystem || isPartialName(name);
}

QList<Folder> subfolders(const QString &path, bool sortByName, Links links, bool *partialSeen)
{
    const std::filesystem::path folderPath = toNativePath(path);
    std::vector<Platform::FolderEntry> entries;
    readEntries(path, &entries); // a folder that cannot be read holds nothing
    QList<Folder> folders;
    for (const Platform::FolderEntry &entry : entries) {
        const QString name = fromNativePath(entry.name);
        // A link of such a name is removed with the folders: nothing else would ever remove it.
        if (partialSeen && isPartialName(name) && backupState(name, entry.kind, {}) == BackupState::Partial)
            *partialSeen = true;
        const bool linkedFolder = links == Links::Followed && entry.kind == Platform::EntryKind::Link &&
                                  Platform::isFolder(folderPath / entry.name);
        if (entry.kind != Platform::EntryKind::Folder && !linkedFolder)
            continue;
        const QString folder = QDir(path).absoluteFilePath(name);
        if (!isHiddenFolder(name, isHiddenBySystem(folder, name)))
            folders.append({name, folder, qint64(entry.modifiedMs)});
    }
    if (sortByName)
        std::sort(folders.begin(), folders.end(),
                  [](const Folder &a, const Folder &b) { return a.name < b.name; });
    return folders;
}

qsizetype countSubfolders(const QString &path)
{
    return subfolders(path, false).size();
}

bool readEntries(const QString &folder, std::vector<Platform::FolderEntry> *entries)
{
    const bool read = bool(Platform::readFolder(toNativePath(folder), entries));
    statusesRead += qint64(entries->size());
    return read;
}

QList<ListedName> listNames(const QString &folder)
{
    ++namesRead;
    QList<ListedName> names;
    // Qt takes each entry's kind from the listing where the system gives it, and asks for nothing
    // else with these filters: a link is told as a link, never followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const Platform::EntryKind kind = info.isSymLink() ? Platform::EntryKind::Link
                                         : info.isDir()   ? Platform::EntryKind::Folder
                                         : info.isFile()  ? Platform::EntryKind::File
                                                          : Platform::EntryKind::Other;
        names.append({it.fileName(), kind});
    }
    return names;
}

void forEachBackupTitle(const QString &backup, const QStringList &titleIds,
                        const std::function<bool(const QString &titleDir, qsizetype slots)> &visit)
{
    Platform::HeldFolder held;
    std::vector<Platform::FolderEntry> users;
    if (!held.open(toNativePath(backup)) || !held.readNames({}, &users))
        return;
    const QString root = QDir(backup).absolutePath();
    std::vector<Platform::FolderEntry> slots;
    for (const Platform::FolderEntry &user : users) {
        const QString userName = fromNativePath(user.name);
        const QString userPath = root + QLatin1Char('/') + userName;
        if (user.kind != Platform::EntryKind::Folder ||
            isHiddenFolder(userName, isHiddenBySystem(userPath, userName)))
            continue;
        for (const QString &titleId : titleIds) {
            const std::filesystem::path relative = user.name / "savedata" / toNativePath(titleId);
            if (!held.readNames(relative, &slots))
                continue;
            const QString titleDir = userPath + QStringLiteral("/savedata/") + titleId;
            const qsizetype found =
                std::count_if(slots.cbegin(), slots.cend(), [&](const Platform::FolderEntry &slot) {
                    const QString name = fromNativePath(slot.name);
                    return slot.kind == Platform::EntryKind::Folder &&
                           !isHiddenFolder(name, isHiddenBySystem(titleDir + QLatin1Char('/') + name, name));
                });
            if (!visit(titleDir, found))
                return;
        }
    }
}

bool holdsSavesOf(const QString &backup, const QStringList &titleIds)
{
    bool holds = false;
    forEachBackupTitle(backup, titleIds, [&holds](const QString &, qsizetype slots) {
        holds = slots > 0;
        return !holds;
    });
    return holds;
}

FolderReads folderReads()
{
    return {namesRead.load(), statusesRead.load()};
}

QString titleFolder(const Folder &user, const QString &titleId, Links links)
{
    const QString savedata = user.path + QStringLiteral("/savedata");
    const QString titleDir = savedata + QLatin1Char('/') + titleId;
    if (links == Links::Followed)
        return titleDir;
    return isReparsePoint(savedata) || isReparsePoint(titleDir) ? QString() : titleDir;
}

Platform::Status moveFolderThrough(const QString &from, const QString &to)
{
    return Platform::moveFolder(toNativePath(from), toNativePath(to));
}

bool isFolderAt(const QString &path)
{
    return !path.isEmpty() && Platform::isFolder(toNativePath(path));
}

BackupState backupState(const QString &name, Platform::EntryKind kind, const QString &path)
{
    const bool folder = kind == Platform::EntryKind::Folder;
    if (isPartialName(name))
        return folder || kind == Platform::EntryKind::Link ? BackupState::Partial : BackupState::Other;
    if (!folder)
        return BackupState::Other;
    return isCompleteBackup(path) ? BackupState::Whole : BackupState::Incomplete;
}

bool isCrossVolume(const Platform::Status &status)
{
#ifdef Q_OS_WIN
    constexpr int notSameDevice = 17; // ERROR_NOT_SAME_DEVICE
    return !status && status.errorCode == notSameDevice;
#else
    return !status && status.errorCode == EXDEV;
#endif
}

bool removeTree(const TreeRemoval &removal, const QString &root, const QString &path, FileFailure *failure,
                const CancelFlag *cancel)
{
    return removal ? removal(root, path, failure) : removeInside(root, path, failure, cancel);
}

bool discardOwnFolder(const QString &userDataDir, const QString &path, const FolderMove &move,
                      SavesFailure *failure, const CancelFlag *cancel, const TreeRemoval &removal,
                      QString *leftAt)
{
    const QString home = savesFolder(userDataDir);
    if (!isFolderAt(path) && !isReparsePoint(path))
        return true;
    // removeInside would refuse it: the folder is none of the launcher's own making. Resolved by
    // the names the system holds, which a name that is no valid text needs.
    std::error_code unresolved;
    const std::filesystem::path realHome = std::filesystem::canonical(toNativePath(home), unresolved);
    const std::filesystem::path realParent =
        unresolved ? std::filesystem::path()
                   : std::filesystem::canonical(toNativePath(path).parent_path(), unresolved);
    if (isReparsePoint(path) || unresolved ||
        !isInsideFolder(fromNativePath(realHome), fromNativePath(realParent))) {
        if (failure)
            *failure = SavesFailure::of(SavesFailure::Kind::LeadsOut, path);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QString backupsRoot = backupsFolder(userDataDir);
    QString root = backupsRoot;
    QString hidden = uniquePath(backupsRoot + QLatin1Char('/') + partialName(name));
    Platform::Status moved = move(path, hidden);
    if (isCrossVolume(moved)) {
        root = home;
        hidden = uniquePath(QFileInfo(path).absolutePath() + QLatin1Char('/') + partialName(name));
        moved = move(path, hidden);
    }
    if (!moved) {
        if (failure)
            *failure = SavesFailure::of(SavesFailure::Kind::NotMovedOut, path, SystemCode::of(moved));
        return false;
    }
    // What stays is hidden, and removed at a later start.
    FileFailure removalFailure;
    if (!removeTree(removal, root, hidden, &removalFailure, cancel) &&
        removalFailure.kind != FileFailure::Kind::Cancelled && leftAt) {
        *leftAt = hidden;
        if (failure)
            *failure = SavesFailure::of(removalFailure);
    }
    return true;
}

namespace {

bool holdsEveryEntry(const std::filesystem::path &copy, const std::filesystem::path &folder)
{
    std::vector<Platform::FolderEntry> entries;
    std::vector<Platform::FolderEntry> copied;
    if (!Platform::readFolder(folder, &entries) || !Platform::readFolder(copy, &copied))
        return false;
    return std::all_of(entries.cbegin(), entries.cend(), [&](const Platform::FolderEntry &entry) {
        if (entry.kind != Platform::EntryKind::File && entry.kind != Platform::EntryKind::Folder)
            return true;
        const auto twin =
            std::find_if(copied.cbegin(), copied.cend(), [&entry](const Platform::FolderEntry &c) {
                return c.name == entry.name && c.kind == entry.kind;
            });
        if (twin == copied.cend())
            return false;
        if (entry.kind == Platform::EntryKind::Folder)
            return holdsEveryEntry(copy / entry.name, folder / entry.name);
        return twin->size == entry.size && twin->modifiedMs == entry.modifiedMs;
    });
}

} // namespace

bool holdsEveryFile(const QString &copy, const QString &folder)
{
    return isFolderAt(copy) && isFolderAt(folder) &&
           holdsEveryEntry(toNativePath(copy), toNativePath(folder));
}

} // namespace Launcher
