#include "saves/savestore.h"

#include "game/fileutils.h"
#include "game/paramsfo.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

namespace {

// A folder found by listing, under the name the system holds (see toNativePath).
struct Folder
{
    QString name;
    QString path;
    qint64 modifiedMs = 0;
};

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

// How a listing takes links and junctions among the folders it lists.
enum class Links {
    LeftOut,  // a backup never holds one, and one put there leads out of it
    Followed, // a user or title folder of the live saves kept elsewhere (a synced folder)
};

// The folders directly in path, hidden ones left out, and links and junctions too unless links
// says to take those leading to a folder. Listed through the platform layer, so that a name that
// is no valid text is listed and found again as it is.
QList<Folder> subfolders(const QString &path, bool sortByName, Links links = Links::LeftOut)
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

// user/savedata/<Title ID>; empty when links are left out and one of those two folders is a link.
QString titleFolder(const Folder &user, const QString &titleId, Links links = Links::LeftOut)
{
    const QString savedata = user.path + QStringLiteral("/savedata");
    const QString titleDir = savedata + QLatin1Char('/') + titleId;
    if (links == Links::Followed)
        return titleDir;
    return isReparsePoint(savedata) || isReparsePoint(titleDir) ? QString() : titleDir;
}

// Calls visit(titleDir) for each folder <user>/savedata/<Title ID> of titleIds in a backup.
template<typename Visit>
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

// One Title ID folder of one user that a restore replaces, and how far that went. The staged
// copy and the set-aside live folder are its two siblings while the swap runs.
struct RestoreItem
{
    enum class Step { Pending, Copied, Done };

    QString user;
    QString titleId;
    Step step = Step::Pending;
    QString staged;
    QString aside;

    QString name() const { return QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId); }
    QString live(const QString &home) const
    {
        return home + QLatin1Char('/') + user + QStringLiteral("/savedata/") + titleId;
    }
    QString source(const QString &backupPath) const
    {
        return backupPath + QLatin1Char('/') + user + QStringLiteral("/savedata/") + titleId;
    }
};

QList<RestoreItem> collectRestoreItems(const QString &backupPath, const QStringList &titleIds)
{
    QList<RestoreItem> items;
    for (const Folder &user : subfolders(backupPath, false)) {
        for (const QString &titleId : titleIds) {
            const QString source = titleFolder(user, titleId);
            if (!source.isEmpty() && countSubfolders(source) > 0)
                items.append({user.name, titleId, RestoreItem::Step::Pending, {}, {}});
        }
    }
    return items;
}

// Where a message says a link leads: the folder it resolves to, else what the link says.
QString linkTargetText(const QString &link)
{
    const QFileInfo info(link);
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = info.symLinkTarget();
    if (target.isEmpty())
        target = info.junctionTarget();
    return pathForMessage(target);
}

// A restore puts a copy in place of the live Title ID folder and deletes the folder it moved
// aside: on a link (a synced folder) that would cut the link and leave or delete the player's
// folders outside the saves. The reason when a user, savedata or Title ID folder on an item's
// way is one, else empty.
QString linkedLiveFolder(const QString &home, const QString &backupPath, const QList<RestoreItem> &items)
{
    for (const RestoreItem &item : items) {
        const QString user = item.user;
        for (const QString &relative : {user, user + QStringLiteral("/savedata"),
                                        user + QStringLiteral("/savedata/") + item.titleId}) {
            const QString live = home + QLatin1Char('/') + relative;
            if (!isReparsePoint(live))
                continue;
            // One arg() call: a chained one would also fill a "%2" that a path itself holds.
            return QStringLiteral("%1 is a link to %2, which a restore would replace: copy the saves from %3 "
                                  "into %2 yourself, or remove the link")
                .arg(pathForMessage(live), linkTargetText(live),
                     pathForMessage(backupPath + QLatin1Char('/') + relative));
        }
    }
    return QString();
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

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || isReparsePoint(path);
}

// The error number of the system the launcher runs on, labelled as that system names it.
QString systemCode(const Platform::Status &status)
{
#ifdef Q_OS_WIN
    return QStringLiteral("Win32 %1").arg(status.errorCode);
#else
    return QStringLiteral("errno %1").arg(status.errorCode);
#endif
}

// What a restore has done so far, on disk beside the backups, so that a restore cut short (the
// launcher killed, the machine off) is finished at the next start instead of leaving saves
// under names nobody looks for. Rewritten whole at every step; gone once the restore has ended.
struct RestoreJournal
{
    QString backupPath;
    QString safetyCopy;
    QList<RestoreItem> items;

    static QString path(const QString &userDataDir)
    {
        return backupsFolder(userDataDir) + QStringLiteral("/.launcher-restore");
    }

    // Held while a restore runs, so that another launcher started meanwhile does not take it
    // for one cut short; one left by a process that has ended is taken over.
    static QString lockPath(const QString &userDataDir)
    {
        return path(userDataDir) + QStringLiteral(".lock");
    }

    // Names may hold any bytes the system allows, a tab or a line end included.
    static QByteArray field(const QString &text)
    {
        const std::u8string bytes = toNativePath(text).u8string();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))
            .toPercentEncoding();
    }
    static QString text(const QByteArray &field)
    {
        const QByteArray bytes = QByteArray::fromPercentEncoding(field);
        return fromNativePath(std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t *>(bytes.constData()), std::size_t(bytes.size()))));
    }

    bool write(const QString &userDataDir, QString *error) const
    {
        QByteArray bytes = "backup\t" + field(backupPath) + "\nsafety\t" + field(safetyCopy) + '\n';
        for (const RestoreItem &item : items)
            bytes += "item\t" + QByteArray::number(int(item.step)) + '\t' + field(item.user) + '\t' +
                     field(item.titleId) + '\t' + field(item.staged) + '\t' + field(item.aside) + '\n';
        // Written only under lockPath's lock: the temporaries beside it are no live writer's.
        removeWriteLeftovers(path(userDataDir));
        return writeFileAtomically(path(userDataDir), bytes, error);
    }

    bool read(const QString &userDataDir)
    {
        QFile file(path(userDataDir));
        if (!openRegularFile(file))
            return false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 2 && fields[0] == "backup") {
                backupPath = text(fields[1]);
            } else if (fields.size() == 2 && fields[0] == "safety") {
                safetyCopy = text(fields[1]);
            } else if (fields.size() == 6 && fields[0] == "item") {
                const int step = qBound(0, fields[1].toInt(), int(RestoreItem::Step::Done));
                items.append({text(fields[2]), text(fields[3]), RestoreItem::Step(step), text(fields[4]),
                              text(fields[5])});
            }
        }
        return !backupPath.isEmpty();
    }

    static void remove(const QString &userDataDir)
    {
        for (const QString &suffix : {QString(), QStringLiteral(".bak")})
            Platform::deleteFile(toNativePath(path(userDataDir) + suffix));
    }
};

// Everything a restore works with besides its items.
struct RestoreRun
{
    QString userDataDir;
    QString home;
    RestoreJournal journal;
    const FolderMove &move;
    const GameRunningCheck &gameRunning;
    const CancelFlag *cancel;
};

// Brings one item to its end from whatever step it reached: copy the backup's folder beside the
// live one and make it durable, move the live folder aside, move the copy in, drop the set-aside
// folder. Until the last move the live saves stay whole in one of the two places, and the
// journal says which. runningRefused is set when the game was found running at the swap.
bool runItem(RestoreRun &run, qsizetype index, const QString &stamp, QString *error, bool *runningRefused)
{
    RestoreItem &item = run.journal.items[index];
    const QString live = item.live(run.home);
    const auto record = [&](RestoreItem::Step step) {
        item.step = step;
        return run.journal.write(run.userDataDir, error);
    };

    if (item.step == RestoreItem::Step::Pending) {
        if (!item.staged.isEmpty())
            removeQuietly(run.home, item.staged); // a copy cut short
        item.staged = uniquePath(live + QStringLiteral(".restore-") + stamp);
        item.aside = uniquePath(live + QStringLiteral(".replaced-") + stamp);
        if (!run.journal.write(run.userDataDir, error))
            return false;
        if (!copyFolder(item.source(run.journal.backupPath), item.staged, error, nullptr, run.cancel)) {
            removeQuietly(run.home, item.staged);
            return false;
        }
        // The live folder is given up below: what replaces it must be on the disk first, or a
        // power cut could leave empty files where the saves were.
        if (!flushWrittenData(item.staged, error) || !record(RestoreItem::Step::Copied)) {
            removeQuietly(run.home, item.staged);
            return false;
        }
    }

    if (item.step == RestoreItem::Step::Copied) {
        const bool staged = Platform::isFolder(toNativePath(item.staged));
        const bool hadLive = Platform::isFolder(toNativePath(live));
        if (!staged && !hadLive) {
            // Cut short in a way the steps cannot leave; put back what is there rather than guess.
            if (exists(item.aside) && !run.move(item.aside, live))
                *error = QStringLiteral("the previous saves are in %1").arg(pathForMessage(item.aside));
            else
                *error = QStringLiteral("the restored copy of %1 is missing").arg(pathForMessage(live));
            return false;
        }
        if (staged) {
            // On Linux a folder that the game holds open moves as any other: ask the system
            // whether the game runs now, not when the restore was asked for.
            if (hadLive && run.gameRunning && run.gameRunning()) {
                *error = QStringLiteral("the game is running");
                *runningRefused = true;
                removeQuietly(run.home, item.staged);
                return false;
            }
            if (hadLive) {
                const Platform::Status setAside = run.move(live, item.aside);
                if (!setAside) {
                    // One arg() call: a chained one would also fill a "%2" that the path itself holds.
                    *error = QStringLiteral("cannot move %1 aside (%2): is the game running?")
                                 .arg(pathForMessage(live), systemCode(setAside));
                    removeQuietly(run.home, item.staged);
                    return false;
                }
            }
            const Platform::Status placed = run.move(item.staged, live);
            if (!placed) {
                *error =
                    QStringLiteral("cannot put the restored folder in place (%1)").arg(systemCode(placed));
                // When the old folder cannot go back either, the saves sit under a name nobody
                // looks for: say where they are.
                if (hadLive && !run.move(item.aside, live)) {
                    *error +=
                        QStringLiteral("; the previous saves are now in %1").arg(pathForMessage(item.aside));
                    if (!run.journal.safetyCopy.isEmpty())
                        *error += QStringLiteral(" and in %1").arg(pathForMessage(run.journal.safetyCopy));
                }
                return false;
            }
        }
        if (!record(RestoreItem::Step::Done))
            return false;
    }

    // The set-aside folder goes only with the restored one in place.
    if (Platform::isFolder(toNativePath(live)))
        removeQuietly(run.home, item.aside);
    return true;
}

// Runs the journal's items in order from where each stands; the report lists each item once.
bool runItems(RestoreRun &run, const QString &stamp, RestoreReport *report)
{
    for (qsizetype i = 0; i < run.journal.items.size(); ++i) {
        if (!runItem(run, i, stamp, &report->error, &report->gameRunning)) {
            for (qsizetype j = i; j < run.journal.items.size(); ++j)
                report->notRestored.append(run.journal.items[j].name());
            return false;
        }
        report->restored.append(run.journal.items[i].name());
    }
    return true;
}

} // namespace

QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds, const CancelFlag *cancel)
{
    QList<SaveEntry> entries;
    // A user or title folder kept elsewhere behind a link holds saves like any other; a slot
    // behind a link stays out, as a backup leaves it out.
    for (const Folder &user : subfolders(savesFolder(userDataDir), true, Links::Followed)) {
        if (user.name == QLatin1String("trophies"))
            continue;
        for (const QString &titleId : titleIds) {
            for (const Folder &slot : subfolders(titleFolder(user, titleId, Links::Followed), true)) {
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
    for (const Folder &folder : subfolders(backupsFolder(userDataDir), false)) {
        if (cancel && *cancel)
            return {};
        const QString &path = folder.path;
        if (!isCompleteBackup(path))
            continue;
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

bool createSavesBackup(const QString &userDataDir, const QStringList &titleIds, const QString &suffix,
                       QString *backupPath, QString *error, const QDateTime &now, const CancelFlag *cancel)
{
    const BackupCheck holdsSaves = [&](const QString &copy, QString *reason) {
        bool any = false;
        forEachBackupTitle(copy, titleIds, [&any](const QString &titleDir) { any = any || countSubfolders(titleDir) > 0; });
        if (!any)
            *reason = QStringLiteral("there are no saves of %1 in %2")
                          .arg(titleIds.join(QLatin1Char('/')), pathForMessage(savesFolder(userDataDir)));
        return any;
    };
    return createBackup(userDataDir, suffix, backupPath, error, now, cancel, holdsSaves);
}

Platform::Status moveFolderThrough(const QString &from, const QString &to)
{
    return Platform::moveFolder(toNativePath(from), toNativePath(to));
}

bool restoreBackup(const QString &userDataDir, const QStringList &titleIds, const QString &backupPath,
                   RestoreReport *report, const QDateTime &now, const FolderMove &move,
                   const CancelFlag *cancel, const GameRunningCheck &gameRunning)
{
    RestoreReport local;
    RestoreReport &out = report ? *report : local;
    out = RestoreReport{};

    if (!isBackupOf(userDataDir, backupPath)) {
        out.error = QStringLiteral("not a backup of this game's folder: %1").arg(pathForMessage(backupPath));
        return false;
    }
    const QList<RestoreItem> items = collectRestoreItems(backupPath, titleIds);
    if (items.isEmpty()) {
        out.error = QStringLiteral("the backup has no saves of %1").arg(titleIds.join(QLatin1Char('/')));
        return false;
    }
    if (const QString linked = linkedLiveFolder(savesFolder(userDataDir), backupPath, items); !linked.isEmpty()) {
        out.error = linked;
        return false;
    }
    if (gameRunning && gameRunning()) {
        out.error = QStringLiteral("the game is running");
        out.gameRunning = true;
        return false;
    }
    QLockFile lock(RestoreJournal::lockPath(userDataDir));
    if (!lock.tryLock(0)) {
        out.error = QStringLiteral("another launcher is restoring these saves");
        return false;
    }

    const QString home = savesFolder(userDataDir);
    if (QFileInfo(home).isDir() && !createBackup(userDataDir, QStringLiteral("_before_restore"),
                                                 &out.safetyCopy, &out.error, now, cancel))
        return false;
    // The set-aside saves are deleted as each item ends, leaving the safety copy their only copy.
    if (!out.safetyCopy.isEmpty() && !flushWrittenData(out.safetyCopy, &out.error))
        return false;

    RestoreRun run{userDataDir, home,        {QDir::cleanPath(backupPath), out.safetyCopy, items},
                   move,        gameRunning, cancel};
    if (!run.journal.write(userDataDir, &out.error)) {
        RestoreJournal::remove(userDataDir);
        for (const RestoreItem &item : items)
            out.notRestored.append(item.name());
        return false;
    }
    const bool ok = runItems(run, backupStamp(now), &out);
    // A restore stopped because the program ends is finished at its next start; one that failed
    // has put each folder back whole and said so.
    if (ok || !isCancelled(cancel))
        RestoreJournal::remove(userDataDir);
    return ok;
}

namespace {

// Backups cut short: a staged copy is removed; a whole copy already under its own name whose
// mark was not yet taken off is finished.
void settleBackups(const QString &backupsRoot)
{
    std::vector<Platform::FolderEntry> entries;
    Platform::readFolder(toNativePath(backupsRoot), &entries);
    for (const Platform::FolderEntry &entry : entries) {
        if (entry.kind != Platform::EntryKind::Folder)
            continue;
        const QString folder = backupsRoot + QLatin1Char('/') + fromNativePath(entry.name);
        if (fromNativePath(entry.name).startsWith(QLatin1String(backupStagingPrefix))) {
            removeQuietly(backupsRoot, folder);
            continue;
        }
        // The backup gets its name only once its copy is whole: the mark is all that is left.
        const std::filesystem::path marker = toNativePath(folder) / incompleteBackupMarker;
        if (!isCompleteBackup(folder))
            Platform::deleteFile(marker);
    }
}

// Leftovers beside one live Title ID folder with no journal to tell how far their restore got
// (the restore cut short by a version that kept none): a swap cut between its two moves is
// finished, as the copy was whole before the first; else the live saves stay as they are.
void settleLeftovers(const QString &home, const QString &live, const QString &name, const FolderMove &move,
                     RecoveryReport *report)
{
    const QFileInfo liveInfo(live);
    const QString prefix = liveInfo.fileName();
    QStringList staged;
    QStringList aside;
    for (const Folder &folder : subfolders(liveInfo.path(), true)) {
        if (folder.name.startsWith(prefix + QStringLiteral(".restore-")))
            staged.prepend(folder.path); // newest first
        else if (folder.name.startsWith(prefix + QStringLiteral(".replaced-")))
            aside.prepend(folder.path);
    }
    if (staged.isEmpty() && aside.isEmpty())
        return;

    bool completed = !aside.isEmpty() && Platform::isFolder(toNativePath(live));
    if (!Platform::isFolder(toNativePath(live))) {
        const bool finish = !staged.isEmpty() && !aside.isEmpty();
        const QString back = finish ? staged.takeFirst() : aside.isEmpty() ? QString() : aside.takeFirst();
        if (!back.isEmpty()) {
            if (const Platform::Status moved = move(back, live); !moved) {
                report->failed.append(name);
                report->error = QStringLiteral("cannot move %1 back in place (%2)")
                                    .arg(pathForMessage(back), systemCode(moved));
                return;
            }
        }
        completed = finish;
    }
    if (!Platform::isFolder(toNativePath(live))) {
        // Only a staged copy of unknown completeness: the backup still holds it whole.
        for (const QString &path : std::as_const(staged))
            removeQuietly(home, path);
        report->undone.append(name);
        return;
    }
    for (const QString &path : staged + aside)
        removeQuietly(home, path);
    (completed ? report->completed : report->undone).append(name);
}

} // namespace

RecoveryReport recoverInterruptedWork(const QString &userDataDir, const QStringList &titleIds,
                                      const QDateTime &now, const FolderMove &move)
{
    RecoveryReport report;
    QLockFile lock(RestoreJournal::lockPath(userDataDir));
    if (QFileInfo(backupsFolder(userDataDir)).isDir() && !lock.tryLock(0))
        return report; // that launcher's restore is running, not cut short
    settleBackups(backupsFolder(userDataDir));

    const QString home = savesFolder(userDataDir);
    RestoreJournal journal;
    if (journal.read(userDataDir)) {
        const GameRunningCheck noCheck;
        RestoreRun run{userDataDir, home, journal, move, noCheck, nullptr};
        RestoreReport resumed;
        runItems(run, backupStamp(now), &resumed);
        report.completed = resumed.restored;
        report.failed = resumed.notRestored;
        report.error = resumed.error;
        report.safetyCopy = journal.safetyCopy;
    }
    RestoreJournal::remove(userDataDir);

    for (const Folder &user : subfolders(home, true)) {
        for (const QString &titleId : titleIds) {
            const QString live = user.path + QStringLiteral("/savedata/") + titleId;
            const QString name = QDir::toNativeSeparators(user.name + QStringLiteral("/savedata/") + titleId);
            if (!report.failed.contains(name))
                settleLeftovers(home, live, name, move, &report);
        }
    }
    return report;
}

} // namespace Launcher
