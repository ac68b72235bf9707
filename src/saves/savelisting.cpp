#include "saves/savelisting.h"

#include "game/paramsfo.h"
#include "saves/savefolders_p.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

namespace {

// Whether a file (or a link to one) is at path, for any name the system allows.
bool isFileAt(const QString &path)
{
    const std::filesystem::path native = toNativePath(path);
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::readFolder(native.parent_path(), &entries))
        return false;
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(),
                     [&](const Platform::FolderEntry &entry) { return entry.name == native.filename(); });
    if (found == entries.cend())
        return false;
    return found->kind == Platform::EntryKind::File ||
           (found->kind == Platform::EntryKind::Link && QFileInfo(path).isFile());
}

SaveEntry readSlot(const Folder &user, const Folder &slot, const CancelFlag *cancel)
{
    SaveEntry entry;
    entry.user = user.name;
    entry.dir = slot.name;
    entry.path = slot.path;
    const ParamSfo sfo = readParamSfo(entry.path + QStringLiteral("/sce_sys/param.sfo"));
    if (sfo.ok) {
        entry.title = sfo.value(QStringLiteral("MAINTITLE"));
        entry.subtitle = sfo.value(QStringLiteral("SUBTITLE"));
        entry.detail = sfo.value(QStringLiteral("DETAIL"));
    }
    const QString icon = entry.path + QStringLiteral("/sce_sys/icon0.png");
    if (isFileAt(icon))
        entry.icon = icon;
    const FolderStats stats = folderStats(entry.path, cancel);
    entry.size = stats.bytes;
    entry.modified = stats.newestModifiedMs;
    return entry;
}

BackupEntry measureBackup(const Folder &folder, const QStringList &titleIds, const CancelFlag *cancel)
{
    BackupEntry entry;
    entry.name = folder.name;
    entry.path = folder.path;
    entry.created = backupTimeFromName(entry.name, folder.modifiedMs);
    forEachBackupTitle(entry.path, titleIds, [&](const QString &titleDir) {
        const qsizetype slots = countSubfolders(titleDir);
        entry.saves += int(slots);
        entry.hasTitle = entry.hasTitle || slots > 0;
        entry.size += folderStats(titleDir, cancel).bytes;
    });
    return entry;
}

} // namespace

QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds, const CancelFlag *cancel)
{
    QList<SaveEntry> entries;
    // A user, title or slot folder kept elsewhere behind a link (a synced folder) holds saves like
    // any other, as a backup copies it.
    for (const Folder &user : subfolders(savesFolder(userDataDir), true, Links::Followed)) {
        if (user.name == QLatin1String("trophies"))
            continue;
        for (const QString &titleId : titleIds) {
            for (const Folder &slot :
                 subfolders(titleFolder(user, titleId, Links::Followed), true, Links::Followed)) {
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
                               BackupMeasurements *measured, const CancelFlag *cancel,
                               IncompleteBackups *incomplete)
{
    BackupMeasurements current;
    QList<BackupEntry> entries;
    IncompleteBackups met;
    for (const Folder &folder :
         subfolders(backupsFolder(userDataDir), false, Links::LeftOut, &met.underPartialName)) {
        if (cancel && *cancel)
            return {};
        const QString &path = folder.path;
        if (backupState(folder.name, Platform::EntryKind::Folder, path) == BackupState::Incomplete) {
            met.underOwnName = true;
            continue;
        }
        const qint64 folderModifiedMs = folder.modifiedMs;
        const auto known = measured ? measured->constFind(path) : BackupMeasurements::const_iterator();
        const bool unchanged =
            measured && known != measured->cend() && known->folderModifiedMs == folderModifiedMs;
        const BackupEntry entry = unchanged ? known->entry : measureBackup(folder, titleIds, cancel);
        current.insert(path, {folderModifiedMs, entry});
        entries.append(entry);
    }
    if (measured)
        *measured = std::move(current);
    if (incomplete)
        *incomplete = met;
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

} // namespace Launcher
