#include "saves/savestore.h"

#include "game/fileutils.h"
#include "game/paramsfo.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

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

// The stamp that ends the name of a restore's staged copy or set-aside folder, and of a backup
// made from a leftover: "yyyyMMdd_HHmmss", made unique with "_2", "_3" and so on.
const QString stampPattern = QStringLiteral("(\\d{8}_\\d{6}(?:_\\d+)?)");

// Whether name is "<titleId>.<kind>-<stamp>", kind "restore" or "replaced": the only folders
// beside a live Title ID folder that a restore makes, and so the only ones its repair touches.
bool isLeftoverName(const QString &name, const QString &titleId, QLatin1String kind, QString *stamp = nullptr)
{
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(titleId) +
                                     QLatin1Char('.') + kind + QLatin1Char('-') + stampPattern +
                                     QLatin1Char('$'));
    const QRegularExpressionMatch match = pattern.match(name);
    if (match.hasMatch() && stamp)
        *stamp = match.captured(1);
    return match.hasMatch();
}

const QLatin1String stagedKind("restore");
const QLatin1String asideKind("replaced");

// One name of a folder directly inside another: nothing that leads up, across or back to it.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar());
}

// One Title ID folder of one user that a restore replaces, and how far that went. The staged
// copy and the set-aside live folder are its two siblings while the swap runs, known by their
// names alone: a path would lead elsewhere once the game's folder has moved.
struct RestoreItem
{
    // Pending: not copied yet, or its copy given up (what is staged then is never moved in).
    // Copied: the staged copy is whole and on the disk. Done: the copy is in place.
    enum class Step { Pending, Copied, Done };

    QString user;
    QString titleId;
    Step step = Step::Pending;
    QString staged; // folder names beside the live folder; empty until chosen
    QString aside;

    QString name() const { return QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId); }
    QString folder(const QString &home) const
    {
        return home + QLatin1Char('/') + user + QStringLiteral("/savedata");
    }
    QString live(const QString &home) const { return folder(home) + QLatin1Char('/') + titleId; }
    QString stagedPath(const QString &home) const
    {
        return staged.isEmpty() ? QString() : folder(home) + QLatin1Char('/') + staged;
    }
    QString asidePath(const QString &home) const
    {
        return aside.isEmpty() ? QString() : folder(home) + QLatin1Char('/') + aside;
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

bool isFolderAt(const QString &path)
{
    return !path.isEmpty() && Platform::isFolder(toNativePath(path));
}

// Removes a folder of the launcher's own making; true only once it is really gone (the check
// asks the system by the name it holds, which a name that is no valid text needs).
bool removeOwnFolder(const QString &root, const QString &path, QString *error = nullptr)
{
    QString why;
    if (removeInside(root, path, &why) && !isFolderAt(path) && !isReparsePoint(path))
        return true;
    if (error)
        *error = QStringLiteral("cannot remove %1%2")
                     .arg(pathForMessage(path), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    return false;
}

void removeQuietly(const QString &root, const QString &path)
{
    removeInside(root, path, nullptr);
}

// Removes a folder of the launcher's own beside the saves, whose whole content a backup holds.
// What cannot be removed (a read-only file inside, a name only the system's own calls reach) is
// moved among the backups as a copy cut short, never listed and removed again at a later start,
// so that no start finds it beside the saves again; false only when it stays there.
bool discardOwnFolder(const QString &userDataDir, const QString &path, QString *error = nullptr)
{
    if (removeOwnFolder(savesFolder(userDataDir), path, error))
        return true;
    const QString hidden = uniquePath(backupsFolder(userDataDir) + QLatin1Char('/') +
                                      QLatin1String(backupStagingPrefix) + QFileInfo(path).fileName());
    return bool(moveFolderThrough(path, hidden));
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
// launcher killed, the machine off) is settled at the next start instead of leaving saves under
// names nobody looks for. Every folder in it is named relative to the user data folder, so a
// game folder that was moved keeps a valid record. Rewritten whole at every step; gone once the
// restore has ended.
struct RestoreJournal
{
    static constexpr int version = 2;

    QString backup;     // folder names inside savedata_backups
    QString safetyCopy; // empty when there were no saves to copy
    QList<RestoreItem> items;

    enum class State { Absent, Usable, Unusable };

    static QString path(const QString &userDataDir)
    {
        return backupsFolder(userDataDir) + QStringLiteral("/.launcher-restore");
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
        QByteArray bytes = "launcher-restore\t" + QByteArray::number(version) + "\nbackup\t" + field(backup) +
                           "\nsafety\t" + field(safetyCopy) + '\n';
        for (const RestoreItem &item : items)
            bytes += "item\t" + QByteArray::number(int(item.step)) + '\t' + field(item.user) + '\t' +
                     field(item.titleId) + '\t' + field(item.staged) + '\t' + field(item.aside) + '\n';
        // Written only under lockPath's lock: the temporaries beside it are no live writer's.
        removeWriteLeftovers(path(userDataDir));
        return writeFileAtomically(path(userDataDir), bytes, error);
    }

    // Reads the record and proves that it names only this restore's own folders; problem says
    // what it names otherwise. A record of the first version, with whole paths, is read when each
    // path lies where the folder it names belongs.
    State read(const QString &userDataDir, const QStringList &titleIds, QString *problem)
    {
        const QString file = path(userDataDir);
        if (!QFileInfo::exists(file) && !isReparsePoint(file))
            return State::Absent;
        QFile in(file);
        QString error;
        if (!openRegularFile(in, &error)) {
            *problem =
                QStringLiteral("it cannot be read (%1)").arg(error.isEmpty() ? in.errorString() : error);
            return State::Unusable;
        }
        const QList<QByteArray> lines = in.readAll().split('\n');
        int readVersion = 1;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            bool ok = true;
            if (line.isEmpty()) {
                continue;
            } else if (fields.size() == 2 && fields[0] == "launcher-restore") {
                readVersion = fields[1].toInt(&ok);
            } else if (fields.size() == 2 && fields[0] == "backup") {
                backup = text(fields[1]);
            } else if (fields.size() == 2 && fields[0] == "safety") {
                safetyCopy = text(fields[1]);
            } else if (fields.size() == 6 && fields[0] == "item") {
                const int step = fields[1].toInt(&ok);
                ok = ok && step >= int(RestoreItem::Step::Pending) && step <= int(RestoreItem::Step::Done);
                items.append({text(fields[2]), text(fields[3]), RestoreItem::Step(step), text(fields[4]),
                              text(fields[5])});
            } else {
                ok = false;
            }
            if (!ok || readVersion < 1 || readVersion > version) {
                *problem = QStringLiteral("it is not a restore's record this launcher knows");
                return State::Unusable;
            }
        }
        if (readVersion == 1 && !fromWholePaths(userDataDir, problem))
            return State::Unusable;
        return check(titleIds, problem) ? State::Usable : State::Unusable;
    }

    bool fromWholePaths(const QString &userDataDir, QString *problem)
    {
        const QString backupsRoot = backupsFolder(userDataDir);
        const QString home = savesFolder(userDataDir);
        bool ok = nameIn(backupsRoot, &backup) && (safetyCopy.isEmpty() || nameIn(backupsRoot, &safetyCopy));
        for (RestoreItem &item : items) {
            const QString beside = item.folder(home);
            ok = ok && (item.staged.isEmpty() || nameIn(beside, &item.staged)) &&
                 (item.aside.isEmpty() || nameIn(beside, &item.aside));
        }
        if (!ok)
            *problem = QStringLiteral("it names folders that are not where this restore made them");
        return ok;
    }

    // Turns a whole path into the name of a folder directly inside parent; false when it is elsewhere.
    static bool nameIn(const QString &parent, QString *path)
    {
        const QString clean = QDir::cleanPath(*path);
        const QFileInfo info(clean);
        if (QDir::cleanPath(info.path()).compare(QDir::cleanPath(parent), pathCase) != 0)
            return false;
        *path = info.fileName();
        return true;
    }

    bool check(const QStringList &titleIds, QString *problem) const
    {
        const auto refuse = [problem](const QString &what) {
            *problem = QStringLiteral("it names %1").arg(what);
            return false;
        };
        const auto isBackupName = [](const QString &name) {
            return isPlainName(name) && !name.startsWith(QLatin1Char('.'));
        };
        if (!isBackupName(backup))
            return refuse(QStringLiteral("no backup of these saves"));
        if (!safetyCopy.isEmpty() && !isBackupName(safetyCopy))
            return refuse(QStringLiteral("a safety copy outside the backups"));
        if (items.isEmpty())
            return refuse(QStringLiteral("no saves"));
        QSet<QString> seen;
        for (const RestoreItem &item : items) {
            const QString key = item.user + QLatin1Char('/') + item.titleId;
            if (!isPlainName(item.user) || !titleIds.contains(item.titleId) || seen.contains(key))
                return refuse(
                    QStringLiteral("saves other than this game's: %1").arg(pathForMessage(item.name())));
            seen.insert(key);
            const bool named = !item.staged.isEmpty() && !item.aside.isEmpty();
            if ((named || item.step != RestoreItem::Step::Pending) &&
                !(isLeftoverName(item.staged, item.titleId, stagedKind) &&
                  isLeftoverName(item.aside, item.titleId, asideKind)))
                return refuse(QStringLiteral("folders beside %1 that are not a restore's own")
                                  .arg(pathForMessage(item.name())));
            if (!named && (!item.staged.isEmpty() || !item.aside.isEmpty()))
                return refuse(
                    QStringLiteral("half of a restore's folders beside %1").arg(pathForMessage(item.name())));
        }
        return true;
    }

    // True once neither the record nor its previous version is there.
    static bool remove(const QString &userDataDir)
    {
        bool gone = true;
        for (const QString &suffix : {QString(), QStringLiteral(".bak")}) {
            const QString file = path(userDataDir) + suffix;
            Platform::deleteFile(toNativePath(file));
            gone = gone && !QFileInfo::exists(file) && !isReparsePoint(file);
        }
        return gone;
    }

    // Puts a record that cannot be used out of the way, kept for whoever wants to read it, so
    // that it is told once; returns where it went, empty when it stays.
    static QString setAside(const QString &userDataDir, const QDateTime &now)
    {
        const QString target = uniquePath(path(userDataDir) + QStringLiteral(".unused-") + backupStamp(now));
        if (!moveFolderThrough(path(userDataDir), target))
            return {};
        Platform::deleteFile(toNativePath(path(userDataDir) + QStringLiteral(".bak")));
        return target;
    }
};

// Everything a restore or its repair works with besides its items.
struct RestoreRun
{
    QString userDataDir;
    QString home;
    RestoreJournal journal;
    const FolderMove &move;
    const GameRunningCheck &gameRunning;
    const CancelFlag *cancel;

    QString backupPath() const { return backupsFolder(userDataDir) + QLatin1Char('/') + journal.backup; }
    QString safetyPath() const
    {
        return journal.safetyCopy.isEmpty()
                   ? QString()
                   : backupsFolder(userDataDir) + QLatin1Char('/') + journal.safetyCopy;
    }
    bool record(QString *error = nullptr) const { return journal.write(userDataDir, error); }
};

// The staged copy is recorded as given up before any of it goes: a process ended during its
// removal must never have a half-removed copy moved in at the next start. Without that record
// the copy stays, unless the record can go altogether.
void giveUpStaged(RestoreRun &run, RestoreItem &item)
{
    const QString staged = item.stagedPath(run.home);
    if (staged.isEmpty())
        return;
    if (item.step == RestoreItem::Step::Copied) {
        item.step = RestoreItem::Step::Pending;
        if (!run.record() && !RestoreJournal::remove(run.userDataDir))
            return;
    }
    discardOwnFolder(run.userDataDir, staged);
}

// The player's saves from before a restore, set aside: they go only when the restore's safety
// copy holds them whole, else they stay as a listed backup of their own.
bool keepAsBackup(const QString &userDataDir, const RestoreItem &item, const QString &leftover,
                  const FolderMove &move, RecoveryReport *report)
{
    QString stamp;
    isLeftoverName(QFileInfo(leftover).fileName(), item.titleId, asideKind, &stamp);
    const QString backupsRoot = backupsFolder(userDataDir);
    const QString backup =
        uniquePath(backupsRoot + QLatin1Char('/') + (stamp.isEmpty() ? QString() : stamp.left(15)) +
                   QStringLiteral("_replaced"));
    const QString target = item.source(backup);
    std::error_code ignored;
    std::filesystem::create_directories(toNativePath(target).parent_path(), ignored);
    if (const Platform::Status moved = move(leftover, target); !moved) {
        removeQuietly(backupsRoot, backup);
        report->failed.append(item.name());
        report->error = QStringLiteral("cannot keep %1 as a backup (%2)")
                            .arg(pathForMessage(leftover), systemCode(moved));
        return false;
    }
    report->keptAsBackups.append(backup);
    return true;
}

void dropSetAside(const RestoreRun &run, const RestoreItem &item, RecoveryReport *report)
{
    const QString aside = item.asidePath(run.home);
    if (!isFolderAt(aside))
        return;
    const QString safety = run.safetyPath();
    const bool copied = !safety.isEmpty() && isFolderAt(safety) && isCompleteBackup(safety) &&
                        isFolderAt(item.source(safety));
    if (!copied) {
        keepAsBackup(run.userDataDir, item, aside, run.move, report);
        return;
    }
    discardOwnFolder(run.userDataDir, aside);
}

// Brings one item from Pending to Done: copy the backup's folder beside the live one and make it
// durable, move the live folder aside, move the copy in, drop the set-aside folder. An item
// that stops is undone at once: its staged copy goes, its live saves stay (or are moved back).
// True once the restored copy is in place, whatever comes after.
bool runItem(RestoreRun &run, RestoreItem &item, const QString &stamp, QString *error, bool *runningRefused)
{
    const QString live = item.live(run.home);
    item.staged = QFileInfo(uniquePath(live + QStringLiteral(".restore-") + stamp)).fileName();
    item.aside = QFileInfo(uniquePath(live + QStringLiteral(".replaced-") + stamp)).fileName();
    if (!run.record(error)) {
        item.staged.clear();
        item.aside.clear();
        return false;
    }
    const QString staged = item.stagedPath(run.home);
    const QString aside = item.asidePath(run.home);
    // The live folder is given up below: what replaces it must be on the disk first, or a
    // power cut could leave empty files where the saves were.
    if (!copyFolder(item.source(run.backupPath()), staged, error, nullptr, run.cancel) ||
        !flushWrittenData(staged, error)) {
        discardOwnFolder(run.userDataDir, staged);
        return false;
    }
    item.step = RestoreItem::Step::Copied;
    if (!run.record(error)) {
        item.step = RestoreItem::Step::Pending; // the record on the disk still says so
        discardOwnFolder(run.userDataDir, staged);
        return false;
    }

    const bool hadLive = isFolderAt(live);
    // On Linux a folder that the game holds open moves as any other: ask the system whether the
    // game runs now, not when the restore was asked for.
    if (hadLive && run.gameRunning && run.gameRunning()) {
        *error = QStringLiteral("the game is running");
        *runningRefused = true;
        giveUpStaged(run, item);
        return false;
    }
    if (isCancelled(run.cancel)) {
        *error = cancelledText();
        giveUpStaged(run, item);
        return false;
    }
    if (hadLive) {
        if (const Platform::Status setAside = run.move(live, aside); !setAside) {
            // One arg() call: a chained one would also fill a "%2" that the path itself holds.
            *error = QStringLiteral("cannot move %1 aside (%2): is the game running?")
                         .arg(pathForMessage(live), systemCode(setAside));
            giveUpStaged(run, item);
            return false;
        }
    }
    if (const Platform::Status placed = run.move(staged, live); !placed) {
        *error = QStringLiteral("cannot put the restored folder in place (%1)").arg(systemCode(placed));
        // When the old folder cannot go back either, the saves sit under a name nobody looks
        // for: say where they are (the next start puts them back).
        if (hadLive && !run.move(aside, live)) {
            *error += QStringLiteral("; the previous saves are now in %1").arg(pathForMessage(aside));
            if (!run.journal.safetyCopy.isEmpty())
                *error += QStringLiteral(" and in %1").arg(pathForMessage(run.safetyPath()));
        }
        giveUpStaged(run, item);
        return false;
    }
    item.step = RestoreItem::Step::Done;
    // In place all the same when this fails: the set-aside folder is then found at the next
    // start without a record, and kept as a backup.
    if (run.record() && hadLive) {
        RecoveryReport ignored;
        dropSetAside(run, item, &ignored);
    }
    return true;
}

// Runs the items in order; the report lists each item once, as restored or not.
bool runItems(RestoreRun &run, const QString &stamp, RestoreReport *report)
{
    for (qsizetype i = 0; i < run.journal.items.size(); ++i) {
        if (!runItem(run, run.journal.items[i], stamp, &report->error, &report->gameRunning)) {
            for (qsizetype j = i; j < run.journal.items.size(); ++j)
                report->notRestored.append(run.journal.items[j].name());
            return false;
        }
        report->restored.append(run.journal.items[i].name());
    }
    return true;
}

// The text that says another launcher works on these saves, by what it left beside the backups.
QString otherLauncherText(const QString &userDataDir)
{
    return QFileInfo::exists(RestoreJournal::path(userDataDir))
               ? QStringLiteral("another launcher is restoring these saves")
               : QStringLiteral("another launcher is backing up these saves");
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
    return backUpSaves(userDataDir, suffix, backupPath, error, now, cancel, holdsSaves);
}

Platform::Status moveFolderThrough(const QString &from, const QString &to)
{
    return Platform::moveFolder(toNativePath(from), toNativePath(to));
}

SavesLock::SavesLock(const QString &userDataDir)
    : m_userDataDir(userDataDir)
    , m_lock(std::make_unique<LockFile>(RestoreJournal::path(userDataDir) + QStringLiteral(".lock")))
{
}

SavesLock::~SavesLock() = default;

bool SavesLock::lock(QString *error)
{
    std::error_code ignored; // a folder that cannot be made shows as the lock's failure
    std::filesystem::create_directories(toNativePath(backupsFolder(m_userDataDir)), ignored);
    // Never waited for: a backup or restore may hold it for minutes.
    const bool taken = m_lock->tryLock(0) == LockFile::Outcome::Taken;
    m_heldElsewhere = m_lock->heldByAnother();
    if (!taken && error)
        *error = m_lock->failureText(otherLauncherText(m_userDataDir));
    return taken;
}

bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath, QString *error,
                 const QDateTime &now, const CancelFlag *cancel, const BackupCheck &check)
{
    if (!QFileInfo(savesFolder(userDataDir)).isDir())
        return createBackup(userDataDir, suffix, backupPath, error, now, cancel); // says there are none
    SavesLock lock(userDataDir);
    return lock.lock(error) && createBackup(userDataDir, suffix, backupPath, error, now, cancel, check);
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
    SavesLock lock(userDataDir);
    if (!lock.lock(&out.error))
        return false;
    // Its record would be written over: the interrupted restore is settled first.
    if (QFileInfo::exists(RestoreJournal::path(userDataDir))) {
        out.error = QStringLiteral("an interrupted restore of these saves is not settled yet");
        return false;
    }

    const QString home = savesFolder(userDataDir);
    if (QFileInfo(home).isDir() && !createBackup(userDataDir, QStringLiteral("_before_restore"),
                                                 &out.safetyCopy, &out.error, now, cancel))
        return false;
    // The set-aside saves are deleted as each item ends, leaving the safety copy their only copy.
    if (!out.safetyCopy.isEmpty() && !flushWrittenData(out.safetyCopy, &out.error))
        return false;

    RestoreRun run{
        userDataDir,
        home,
        {QFileInfo(QDir::cleanPath(backupPath)).fileName(), QFileInfo(out.safetyCopy).fileName(), items},
        move,
        gameRunning,
        cancel};
    if (!run.record(&out.error)) {
        RestoreJournal::remove(userDataDir);
        for (const RestoreItem &item : items)
            out.notRestored.append(item.name());
        return false;
    }
    const bool ok = runItems(run, backupStamp(now), &out);
    // Whatever stopped it, each item is whole in place, as it was or as restored: the record has
    // nothing left to finish.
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

bool hasUnsettledBackups(const QString &backupsRoot)
{
    for (const Folder &folder : subfolders(backupsRoot, false)) {
        if (!isCompleteBackup(folder.path))
            return true;
    }
    std::vector<Platform::FolderEntry> entries;
    Platform::readFolder(toNativePath(backupsRoot), &entries);
    return std::any_of(entries.cbegin(), entries.cend(), [](const Platform::FolderEntry &entry) {
        return entry.kind == Platform::EntryKind::Folder &&
               fromNativePath(entry.name).startsWith(QLatin1String(backupStagingPrefix));
    });
}

// A restore's folders found beside one live Title ID folder, by name, oldest first.
struct Leftovers
{
    QStringList staged;
    QStringList aside;
    bool isEmpty() const { return staged.isEmpty() && aside.isEmpty(); }
};

Leftovers findLeftovers(const QString &savedata, const QString &titleId)
{
    Leftovers found;
    for (const Folder &folder : subfolders(savedata, true)) {
        if (isLeftoverName(folder.name, titleId, stagedKind))
            found.staged.append(folder.name);
        else if (isLeftoverName(folder.name, titleId, asideKind))
            found.aside.append(folder.name);
    }
    return found;
}

// Every user's Title ID folders of the game, as restore items.
QList<RestoreItem> liveItems(const QString &home, const QStringList &titleIds)
{
    QList<RestoreItem> items;
    for (const Folder &user : subfolders(home, true)) {
        if (isReparsePoint(user.path + QStringLiteral("/savedata")))
            continue; // a link leads out of the saves
        for (const QString &titleId : titleIds)
            items.append({user.name, titleId, RestoreItem::Step::Pending, {}, {}});
    }
    return items;
}

// Sorted by name, the last leftover of a kind is the newest: its stamp is the latest.
QString newest(const QStringList &names)
{
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const qsizetype at = a.lastIndexOf(QLatin1Char('-'));
        const qsizetype bt = b.lastIndexOf(QLatin1Char('-'));
        return a.mid(at) < b.mid(bt);
    });
    return sorted.isEmpty() ? QString() : sorted.last();
}

} // namespace

bool hasInterruptedWork(const QString &userDataDir, const QStringList &titleIds)
{
    const QString backupsRoot = backupsFolder(userDataDir);
    if (QFileInfo::exists(RestoreJournal::path(userDataDir)) ||
        isReparsePoint(RestoreJournal::path(userDataDir)) || hasUnsettledBackups(backupsRoot))
        return true;
    const QString home = savesFolder(userDataDir);
    const QList<RestoreItem> items = liveItems(home, titleIds);
    return std::any_of(items.cbegin(), items.cend(), [&home](const RestoreItem &item) {
        return !findLeftovers(item.folder(home), item.titleId).isEmpty();
    });
}

namespace {

// Settles one item of a usable record from what is on the disk: finished only when cut between
// its two moves (the live folder aside, the whole copy beside it), else left with its live saves.
void repairItem(RestoreRun &run, RestoreItem &item, RecoveryReport *report)
{
    const QString live = item.live(run.home);
    const QString staged = item.stagedPath(run.home);
    const QString aside = item.asidePath(run.home);
    const bool hasLive = isFolderAt(live);
    const bool hasStaged = isFolderAt(staged);
    const bool hasAside = isFolderAt(aside);
    const QString name = item.name();

    const auto putBack = [&] {
        if (const Platform::Status moved = run.move(aside, live); !moved) {
            report->failed.append(name);
            report->error = QStringLiteral("cannot move %1 back in place (%2)")
                                .arg(pathForMessage(aside), systemCode(moved));
            return;
        }
        report->undone.append(name);
    };

    if (item.step == RestoreItem::Step::Pending) {
        // Its copy was cut short or given up: never moved in.
        if (hasStaged)
            discardOwnFolder(run.userDataDir, staged);
        if (!hasLive && hasAside)
            putBack();
        else
            report->undone.append(name);
        return;
    }
    if (item.step == RestoreItem::Step::Copied && hasStaged) {
        if (hasLive) {
            // Not reached, or the game made new saves after the live folder was set aside: the
            // live saves stay, the copy goes, and the set-aside saves are kept.
            giveUpStaged(run, item);
            if (hasAside)
                keepAsBackup(run.userDataDir, item, aside, run.move, report);
            report->undone.append(name);
            return;
        }
        if (const Platform::Status placed = run.move(staged, live); !placed) {
            report->failed.append(name);
            report->error = QStringLiteral("cannot put the restored folder %1 in place (%2)")
                                .arg(pathForMessage(staged), systemCode(placed));
            return;
        }
        item.step = RestoreItem::Step::Done;
        run.record();
    }
    // Both moves were made (or there was nothing to set aside): the restored copy is in place.
    if (isFolderAt(live)) {
        if (hasAside)
            dropSetAside(run, item, report);
        report->completed.append(name);
    } else if (hasAside) {
        putBack();
    } else {
        report->undone.append(name);
    }
}

// Leftovers beside one live Title ID folder with no record to prove what they are. Nothing the
// player wrote is deleted: a set-aside folder goes back in place when the live one is missing,
// every other one is kept as a listed backup. Staged copies are copies of a backup that nothing
// proves whole: never moved in, they go.
void settleLeftovers(const QString &userDataDir, const RestoreItem &item, const FolderMove &move,
                     RecoveryReport *report)
{
    const QString home = savesFolder(userDataDir);
    const QString savedata = item.folder(home);
    Leftovers found = findLeftovers(savedata, item.titleId);
    if (found.isEmpty())
        return;
    const QString live = item.live(home);
    bool undone = !found.staged.isEmpty();
    if (!isFolderAt(live) && !found.aside.isEmpty()) {
        const QString back = newest(found.aside);
        found.aside.removeOne(back);
        if (const Platform::Status moved = move(savedata + QLatin1Char('/') + back, live); !moved) {
            report->failed.append(item.name());
            report->error = QStringLiteral("cannot move %1 back in place (%2)")
                                .arg(pathForMessage(savedata + QLatin1Char('/') + back), systemCode(moved));
            return;
        }
        undone = true;
    }
    for (const QString &name : std::as_const(found.staged)) {
        QString error;
        if (!discardOwnFolder(userDataDir, savedata + QLatin1Char('/') + name, &error)) {
            report->failed.append(item.name());
            report->error = error;
            return;
        }
    }
    for (const QString &name : std::as_const(found.aside)) {
        if (!keepAsBackup(userDataDir, item, savedata + QLatin1Char('/') + name, move, report))
            return;
    }
    if (undone)
        report->undone.append(item.name());
}

} // namespace

RecoveryReport recoverInterruptedWork(const QString &userDataDir, const QStringList &titleIds,
                                      const QDateTime &now, const FolderMove &move)
{
    RecoveryReport report;
    if (!hasInterruptedWork(userDataDir, titleIds))
        return report;
    SavesLock lock(userDataDir);
    if (!lock.lock(&report.lockError)) {
        // That launcher's backup or restore runs; it is not cut short.
        report.otherLauncher = lock.heldElsewhere();
        if (report.otherLauncher)
            report.lockError.clear();
        return report;
    }
    settleBackups(backupsFolder(userDataDir));

    const QString home = savesFolder(userDataDir);
    RestoreJournal journal;
    QString problem;
    switch (journal.read(userDataDir, titleIds, &problem)) {
    case RestoreJournal::State::Unusable:
        // Proves nothing: nothing is moved or deleted on its word, nor beside it this time.
        report.journalProblem = problem;
        report.setAsideJournal = RestoreJournal::setAside(userDataDir, now);
        return report;
    case RestoreJournal::State::Usable: {
        const GameRunningCheck noCheck;
        RestoreRun run{userDataDir, home, journal, move, noCheck, nullptr};
        report.safetyCopy = run.safetyPath();
        for (RestoreItem &item : run.journal.items)
            repairItem(run, item, &report);
        // Kept while an item could not be settled, so that the next start tries again.
        if (report.failed.isEmpty())
            RestoreJournal::remove(userDataDir);
        break;
    }
    case RestoreJournal::State::Absent:
        break;
    }

    for (const RestoreItem &item : liveItems(home, titleIds)) {
        if (!report.failed.contains(item.name()))
            settleLeftovers(userDataDir, item, move, &report);
    }
    for (QStringList *list : {&report.completed, &report.undone, &report.failed})
        list->removeDuplicates();
    for (const QString &name : std::as_const(report.failed))
        report.undone.removeAll(name);
    return report;
}

} // namespace Launcher
