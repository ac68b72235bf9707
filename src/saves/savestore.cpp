#include "saves/savestore.h"

#include "game/fileutils.h"
#include "game/paramsfo.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

namespace {

// The folders directly in path, links and junctions left out: a user, title or slot that is a
// link leads out of the saves, and a backup never copies one.
QFileInfoList subfolders(const QString &path, QDir::SortFlags sort)
{
    QFileInfoList folders = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, sort);
    folders.removeIf([](const QFileInfo &folder) { return isReparsePoint(folder.absoluteFilePath()); });
    return folders;
}

qsizetype countSubfolders(const QString &path)
{
    return subfolders(path, QDir::Unsorted).size();
}

// user/savedata/<Title ID>, or empty when one of those two folders is a link.
QString titleFolder(const QFileInfo &user, const QString &titleId)
{
    const QString savedata = user.absoluteFilePath() + QStringLiteral("/savedata");
    const QString titleDir = savedata + QLatin1Char('/') + titleId;
    return isReparsePoint(savedata) || isReparsePoint(titleDir) ? QString() : titleDir;
}

SaveEntry readSlot(const QFileInfo &user, const QFileInfo &slot, const CancelFlag *cancel)
{
    SaveEntry entry;
    entry.user = user.fileName();
    entry.dir = slot.fileName();
    entry.path = slot.absoluteFilePath();
    const ParamSfo sfo = readParamSfo(entry.path + QStringLiteral("/sce_sys/param.sfo"));
    if (sfo.ok) {
        entry.title = sfo.value(QStringLiteral("MAINTITLE"));
        entry.subtitle = sfo.value(QStringLiteral("SUBTITLE"));
        entry.detail = sfo.value(QStringLiteral("DETAIL"));
    }
    const QString icon = entry.path + QStringLiteral("/sce_sys/icon0.png");
    if (QFileInfo(icon).isFile())
        entry.icon = icon;
    const FolderStats stats = folderStats(entry.path, cancel);
    entry.size = stats.bytes;
    entry.modified = stats.newestModifiedMs;
    return entry;
}

BackupEntry measureBackup(const QFileInfo &folder, const QStringList &titleIds, const CancelFlag *cancel)
{
    BackupEntry entry;
    entry.name = folder.fileName();
    entry.path = folder.absoluteFilePath();
    entry.created = backupTimeFromName(
        entry.name, folder.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
    for (const QFileInfo &user : subfolders(entry.path, QDir::Unsorted)) {
        for (const QString &titleId : titleIds) {
            const QString titleDir = titleFolder(user, titleId);
            if (titleDir.isEmpty() || !QFileInfo(titleDir).isDir())
                continue;
            const qsizetype slots = countSubfolders(titleDir);
            entry.saves += int(slots);
            entry.hasTitle = entry.hasTitle || slots > 0;
            entry.size += folderStats(titleDir, cancel).bytes;
        }
    }
    return entry;
}

struct RestoreItem
{
    QString user;
    QString titleId;
    QString source;

    QString name() const { return QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId); }
};

QList<RestoreItem> collectRestoreItems(const QString &backupPath, const QStringList &titleIds)
{
    QList<RestoreItem> items;
    for (const QFileInfo &user : subfolders(backupPath, QDir::Unsorted)) {
        for (const QString &titleId : titleIds) {
            const QString source = titleFolder(user, titleId);
            if (!source.isEmpty() && QFileInfo(source).isDir() && countSubfolders(source) > 0)
                items.append({user.fileName(), titleId, source});
        }
    }
    return items;
}

bool isBackupOf(const QString &userDataDir, const QString &backupPath)
{
    const QString root = QDir::cleanPath(QFileInfo(backupsFolder(userDataDir)).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(backupPath).absoluteFilePath());
    return isInsideFolder(root, path) && path.compare(root, pathCase) != 0 && isCompleteBackup(path);
}

void removeQuietly(const QString &root, const QString &path)
{
    removeInside(root, path, nullptr);
}

// Replaces one live Title ID folder by a staged copy of the backup's: copy beside it, move the
// live folder aside, move the copy in, then drop the set-aside folder. Until the last move the
// live saves stay whole in one of the two places.
bool restoreItem(const QString &home, const RestoreItem &item, const QString &stamp,
                 const QString &safetyCopy, const FolderMove &move, const CancelFlag *cancel, QString *error)
{
    const QString live = home + QLatin1Char('/') + item.user + QStringLiteral("/savedata/") + item.titleId;
    const QString staged = uniquePath(live + QStringLiteral(".restore-") + stamp);
    const QString aside = uniquePath(live + QStringLiteral(".replaced-") + stamp);

    if (!copyFolder(item.source, staged, error, nullptr, cancel)) {
        removeQuietly(home, staged);
        return false;
    }
    const bool hadLive = QFileInfo(live).isDir();
    if (hadLive) {
        const Platform::Status setAside = move(live, aside);
        if (!setAside) {
            // One arg() call: a chained one would also fill a "%2" that the path itself holds.
            *error = QStringLiteral("cannot move %1 aside (Win32 %2): is the game running?")
                         .arg(QDir::toNativeSeparators(live), QString::number(setAside.errorCode));
            removeQuietly(home, staged);
            return false;
        }
    }
    const Platform::Status placed = move(staged, live);
    if (!placed) {
        *error = QStringLiteral("cannot put the restored folder in place (Win32 %1)").arg(placed.errorCode);
        // When the old folder cannot go back either, the saves sit under a name nobody looks
        // for: say where they are.
        if (hadLive && !move(aside, live)) {
            *error +=
                QStringLiteral("; the previous saves are now in %1").arg(QDir::toNativeSeparators(aside));
            if (!safetyCopy.isEmpty())
                *error += QStringLiteral(" and in %1").arg(QDir::toNativeSeparators(safetyCopy));
        }
        return false;
    }
    if (hadLive)
        removeQuietly(home, aside);
    return true;
}

} // namespace

QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds, const CancelFlag *cancel)
{
    QList<SaveEntry> entries;
    for (const QFileInfo &user : subfolders(savesFolder(userDataDir), QDir::Name)) {
        if (user.fileName() == QLatin1String("trophies"))
            continue;
        for (const QString &titleId : titleIds) {
            const QString titleDir = titleFolder(user, titleId);
            if (titleDir.isEmpty())
                continue;
            for (const QFileInfo &slot : subfolders(titleDir, QDir::Name)) {
                if (cancel && *cancel)
                    return {};
                entries.append(readSlot(user, slot, cancel));
            }
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const SaveEntry &a, const SaveEntry &b) { return a.modified > b.modified; });
    return entries;
}

QList<BackupEntry> listBackups(const QString &userDataDir, const QStringList &titleIds,
                               BackupMeasurements *measured, const CancelFlag *cancel)
{
    BackupMeasurements current;
    QList<BackupEntry> entries;
    for (const QFileInfo &folder : subfolders(backupsFolder(userDataDir), QDir::Unsorted)) {
        if (cancel && *cancel)
            return {};
        const QString path = folder.absoluteFilePath();
        if (!isCompleteBackup(path))
            continue;
        const qint64 folderModifiedMs =
            folder.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
        const auto known = measured ? measured->constFind(path) : BackupMeasurements::const_iterator();
        const bool unchanged =
            measured && known != measured->cend() && known->folderModifiedMs == folderModifiedMs;
        const BackupEntry entry = unchanged ? known->entry : measureBackup(folder, titleIds, cancel);
        current.insert(path, {folderModifiedMs, entry});
        entries.append(entry);
    }
    if (measured)
        *measured = std::move(current);
    std::sort(entries.begin(), entries.end(),
              [](const BackupEntry &a, const BackupEntry &b) { return a.created > b.created; });
    return entries;
}

qint64 backupTimeFromName(const QString &name, qint64 fallbackMs)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})_(\\d{6})"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})_(\\d{2}-\\d{2}-\\d{2})"));

    QDateTime time;
    if (const QRegularExpressionMatch m = compact.match(name); m.hasMatch()) {
        time = QDateTime::fromString(m.captured(1) + m.captured(2), QStringLiteral("yyyyMMddHHmmss"));
    } else if (const QRegularExpressionMatch m = dashed.match(name); m.hasMatch()) {
        time = QDateTime::fromString(m.captured(1) + QLatin1Char('_') + m.captured(2),
                                     QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    }
    return time.isValid() ? time.toMSecsSinceEpoch() : fallbackMs;
}

Platform::Status moveFolderThrough(const QString &from, const QString &to)
{
    return Platform::moveFolder(toNativePath(from), toNativePath(to));
}

bool restoreBackup(const QString &userDataDir, const QStringList &titleIds, const QString &backupPath,
                   RestoreReport *report, const QDateTime &now, const FolderMove &move,
                   const CancelFlag *cancel)
{
    RestoreReport local;
    RestoreReport &out = report ? *report : local;
    out = RestoreReport{};

    if (!isBackupOf(userDataDir, backupPath)) {
        out.error = QStringLiteral("not a backup of this game's folder: %1")
                        .arg(QDir::toNativeSeparators(backupPath));
        return false;
    }
    const QList<RestoreItem> items = collectRestoreItems(backupPath, titleIds);
    if (items.isEmpty()) {
        out.error = QStringLiteral("the backup has no saves of %1").arg(titleIds.join(QLatin1Char('/')));
        return false;
    }

    const QString home = savesFolder(userDataDir);
    if (QFileInfo(home).isDir() && !createBackup(userDataDir, QStringLiteral("_before_restore"),
                                                 &out.safetyCopy, &out.error, now, cancel))
        return false;

    const QString stamp = backupStamp(now);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!restoreItem(home, items[i], stamp, out.safetyCopy, move, cancel, &out.error)) {
            for (qsizetype j = i; j < items.size(); ++j)
                out.notRestored.append(items[j].name());
            return false;
        }
        out.restored.append(items[i].name());
    }
    return true;
}

} // namespace Launcher
