#include "saves/savefolders_p.h"

#include "saves/saverestore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Launcher {

namespace {

bool isHidden(const QString &path, const QString &name)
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

QList<Folder> subfolders(const QString &path, bool sortByName, Links links)
{
    const std::filesystem::path folderPath = toNativePath(path);
    std::vector<Platform::FolderEntry> entries;
    Platform::readFolder(folderPath, &entries); // a folder that cannot be read holds nothing
    QList<Folder> folders;
    for (const Platform::FolderEntry &entry : entries) {
        const bool linkedFolder = links == Links::Followed && entry.kind == Platform::EntryKind::Link &&
                                  Platform::isFolder(folderPath / entry.name);
        if (entry.kind != Platform::EntryKind::Folder && !linkedFolder)
            continue;
        const QString name = fromNativePath(entry.name);
        const QString folder = QDir(path).absoluteFilePath(name);
        if (!isHidden(folder, name))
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

QString titleFolder(const Folder &user, const QString &titleId, Links links)
{
    const QString savedata = user.path + QStringLiteral("/savedata");
    const QString titleDir = savedata + QLatin1Char('/') + titleId;
    if (links == Links::Followed)
        return titleDir;
    return isReparsePoint(savedata) || isReparsePoint(titleDir) ? QString() : titleDir;
}

bool isFolderAt(const QString &path)
{
    return !path.isEmpty() && Platform::isFolder(toNativePath(path));
}

bool removeOwnFolder(const QString &root, const QString &path, QString *error)
{
    QString why;
    if (removeInside(root, path, &why) && !isFolderAt(path) && !isReparsePoint(path))
        return true;
    if (error)
        *error = QStringLiteral("cannot remove %1%2")
                     .arg(pathForMessage(path), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    return false;
}

void removeQuietly(const QString &root, const QString &path, const CancelFlag *cancel)
{
    removeInside(root, path, nullptr, cancel);
}

bool discardOwnFolder(const QString &userDataDir, const QString &path, QString *error)
{
    if (removeOwnFolder(savesFolder(userDataDir), path, error))
        return true;
    const QString hidden = uniquePath(backupsFolder(userDataDir) + QLatin1Char('/') +
                                      QLatin1String(backupStagingPrefix) + QFileInfo(path).fileName());
    return bool(moveFolderThrough(path, hidden));
}

QString systemCode(const Platform::Status &status)
{
#ifdef Q_OS_WIN
    return QStringLiteral("Win32 %1").arg(status.errorCode);
#else
    return QStringLiteral("errno %1").arg(status.errorCode);
#endif
}

} // namespace Launcher
