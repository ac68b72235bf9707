#include "saves/saverestore.h"

#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Launcher {

namespace {

QList<RestoreItem> collectRestoreItems(const QString &backupPath, const QStringList &titleIds)
{
    QList<RestoreItem> items;
    for (const Folder &user : subfolders(backupPath, false)) {
        for (const QString &titleId : titleIds) {
            const QString source = titleFolder(user, titleId);
            if (!source.isEmpty() && countSubfolders(source) > 0)
                items.append({user.name, titleId, RestoreItem::Step::Pending, {}, {}, {}});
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

// One arg() call: a chained one would also fill a "%2" that a path itself holds.
QString linkReplacedText(const QString &link, const QString &inBackup)
{
    return QStringLiteral("%1 is a link to %2, which a restore would replace: copy the saves from %3 "
                          "into %2 yourself, or remove the link")
        .arg(pathForMessage(link), linkTargetText(link), pathForMessage(inBackup));
}

// A restore puts a copy in place of the live Title ID folder and deletes the folder it moved
// aside: on a link (a synced folder) that would cut the link and leave or delete the player's
// folders outside the saves. The reason when a user, savedata or Title ID folder on an item's
// way, or a slot in it, is one, else empty.
QString linkedLiveFolder(const QString &home, const QString &backupPath, const QList<RestoreItem> &items)
{
    for (const RestoreItem &item : items) {
        const QString user = item.user;
        for (const QString &relative :
             {user, user + QStringLiteral("/savedata"), user + QStringLiteral("/savedata/") + item.titleId}) {
            const QString live = home + QLatin1Char('/') + relative;
            if (isReparsePoint(live))
                return linkReplacedText(live, backupPath + QLatin1Char('/') + relative);
        }
        // A slot kept elsewhere (a synced slot) would lose its link with the Title ID folder.
        const QString titleRelative = user + QStringLiteral("/savedata/") + item.titleId;
        for (const Folder &slot :
             subfolders(home + QLatin1Char('/') + titleRelative, true, Links::Followed)) {
            if (!isReparsePoint(slot.path))
                continue;
            const QString inBackup =
                backupPath + QLatin1Char('/') + titleRelative + QLatin1Char('/') + slot.name;
            if (isFolderAt(inBackup))
                return linkReplacedText(slot.path, inBackup);
            return QStringLiteral(
                       "%1 is a link to %2, which a restore would remove: remove the link first, or "
                       "copy the saves from %3 yourself")
                .arg(pathForMessage(slot.path), linkTargetText(slot.path),
                     pathForMessage(backupPath + QLatin1Char('/') + titleRelative));
        }
    }
    return QString();
}

// On Linux a folder moves to another parent only when it can itself be written (its ".." entry
// changes): a read-only Title ID folder would be set aside, then never leave the saves, and every
// restore would stop half-way. Told before anything moves. Windows moves it all the same.
QString readOnlyLiveFolder(const QString &home, const QList<RestoreItem> &items)
{
#ifdef Q_OS_WIN
    Q_UNUSED(home);
    Q_UNUSED(items);
#else
    for (const RestoreItem &item : items) {
        const QFileInfo live(item.live(home));
        if (live.isDir() && !live.isSymLink() && !live.isWritable())
            return QStringLiteral("%1 is read-only, so a restore cannot move it out of the saves: make it "
                                  "writable, then restore again")
                .arg(pathForMessage(live.filePath()));
    }
#endif
    return QString();
}

bool isBackupOf(const QString &userDataDir, const QString &backupPath)
{
    const QString root = QDir::cleanPath(QFileInfo(backupsFolder(userDataDir)).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(backupPath).absoluteFilePath());
    return isInsideFolder(root, path) && path.compare(root, pathCase) != 0 && isCompleteBackup(path);
}

// Brings one item from Pending to Done: copy the backup's folder beside the live one and make it
// durable, move the live folder aside, move the copy in, drop the set-aside folder. An item
// that stops is undone at once: its staged copy goes, its live saves stay (or are moved back).
// True once the restored copy is in place, whatever comes after.
bool runItem(RestoreRun &run, RestoreItem &item, const QString &stamp, RestoreReport *report)
{
    QString *error = &report->error;
    const QString live = item.live(run.home);
    item.staged = QFileInfo(uniquePath(live + QStringLiteral(".restore-") + stamp)).fileName();
    item.aside = QFileInfo(uniquePath(live + QStringLiteral(".replaced-") + stamp)).fileName();
    if (!run.writeJournal(error)) {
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
        discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel);
        return false;
    }
    item.step = RestoreItem::Step::Copied;
    if (!run.writeJournal(error)) {
        item.step = RestoreItem::Step::Pending; // the journal on the disk still says so
        discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel);
        return false;
    }

    const bool hadLive = isFolderAt(live);
    // On Linux a folder that the game holds open moves as any other: ask the system whether the
    // game runs now, not when the restore was asked for.
    if (hadLive && run.gameRunning && run.gameRunning()) {
        *error = QStringLiteral("the game is running");
        report->gameRunning = true;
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
    if (!hadLive)
        return true;
    // In place all the same when the set-aside saves can go nowhere now: they wait beside the
    // live folder (or in their backup, still incomplete) for the next start, which the journal tells
    // what they are.
    if (!run.writeJournal(&report->setAsideError)) {
        report->setAsideLeft.append({item.name(), aside});
        return true;
    }
    KeptAside dropped;
    dropSetAside(run, item, &dropped);
    report->keptAsBackups += dropped.backups;
    report->setAsideLeft += dropped.left;
    if (!dropped.left.isEmpty())
        report->setAsideError = dropped.error;
    return true;
}

// Runs the items in order; the report lists each item once, as restored or not.
bool runItems(RestoreRun &run, const QString &stamp, RestoreReport *report)
{
    for (qsizetype i = 0; i < run.journal.items.size(); ++i) {
        if (!runItem(run, run.journal.items[i], stamp, report)) {
            for (qsizetype j = i; j < run.journal.items.size(); ++j)
                report->notRestored.append(run.journal.items[j].name());
            return false;
        }
        report->restored.append(run.journal.items[i].name());
    }
    return true;
}

} // namespace

void giveUpStaged(RestoreRun &run, RestoreItem &item)
{
    const QString staged = item.stagedPath(run.home);
    if (staged.isEmpty())
        return;
    if (item.step == RestoreItem::Step::Copied) {
        item.step = RestoreItem::Step::Pending;
        if (!run.writeJournal() && !RestoreJournal::remove(run.userDataDir))
            return;
    }
    discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel);
}

bool keepAsBackup(const QString &userDataDir, const RestoreItem &item, const QString &aside,
                  const FolderMove &move, KeptAside *report, const CancelFlag *cancel,
                  const KeptBackupNote &note)
{
    QString stamp;
    isLeftoverName(QFileInfo(aside).fileName(), item.titleId, asideKind, &stamp);
    const QString name = (stamp.isEmpty() ? QString() : stamp.left(15)) + QStringLiteral("_replaced");
    const QString backupsRoot = backupsFolder(userDataDir);
    bool acrossVolumes = false;
    QString movedInto; // the backup that holds the saves once they moved, whatever comes after
    const BackupContent moveIn = [&](const QString &folder, QString *error) {
        if (note && !note(QFileInfo(folder).fileName(), error))
            return false;
        const QString into = item.source(folder);
        std::error_code failed;
        std::filesystem::create_directories(toNativePath(into).parent_path(), failed);
        if (failed) {
            *error = QStringLiteral("cannot create %1 (%2)")
                         .arg(pathForMessage(into), QString::fromLocal8Bit(failed.message()));
            return false;
        }
        const Platform::Status moved = move(aside, into);
        acrossVolumes = isCrossVolume(moved);
        if (!moved)
            *error = systemCode(moved);
        else
            movedInto = folder;
        return bool(moved);
    };
    QString backup;
    QString error;
    bool kept = writeBackupFolder(backupsRoot, name, BackupFill::OnlyCopy, moveIn, &backup, &error);
    if (!kept && acrossVolumes) {
        // The set-aside folder lies on another volume than the backups (a saves folder that is a link to
        // another drive), where no rename reaches: copied whole and made durable before the copy
        // takes its name, and removed from the saves only then.
        const BackupContent copyIn = [&](const QString &folder, QString *copyError) {
            return copyFolder(aside, item.source(folder), copyError, nullptr, cancel) &&
                   flushWrittenData(folder, copyError);
        };
        kept = writeBackupFolder(backupsRoot, name, BackupFill::Copy, copyIn, &backup, &error);
        if (kept && !discardOwnFolder(userDataDir, aside, move, &error)) {
            removeInside(backupsRoot, backup); // the set-aside folder stays whole where it was
            kept = false;
        }
    }
    if (!kept) {
        // Moved in, yet the backup's mark stays: the saves are in that backup, not listed until
        // the next start takes the mark off.
        report->left.append({item.name(), isFolderAt(aside) || movedInto.isEmpty() ? aside : movedInto});
        report->error = QStringLiteral("cannot keep %1 as a backup (%2)").arg(pathForMessage(aside), error);
        return false;
    }
    report->backups.append(backup);
    return true;
}

void dropSetAside(RestoreRun &run, RestoreItem &item, KeptAside *report)
{
    const QString aside = item.asidePath(run.home);
    if (!isFolderAt(aside))
        return;
    // A save the game wrote between the safety copy and the swap is in the set-aside folder alone.
    const QString safety = run.safetyPath();
    const bool copied = run.journal.isOwnSafetyCopy(item) && isFolderAt(safety) && isCompleteBackup(safety) &&
                        holdsEveryFile(item.source(safety), aside);
    if (!copied) {
        keepAsBackup(run.userDataDir, item, aside, run.move, report, run.cancel,
                     [&run, &item](const QString &backupName, QString *error) {
                         item.kept = backupName;
                         return run.writeJournal(error);
                     });
        return;
    }
    QString error;
    // A set-aside folder may hold many thousands of files: a closing window stops its removal
    // at the next file, and the next start removes the rest.
    if (!discardOwnFolder(run.userDataDir, aside, run.move, &error, run.cancel)) {
        report->left.append({item.name(), aside});
        report->error = error;
    }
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
    if (const QString linked = linkedLiveFolder(savesFolder(userDataDir), backupPath, items);
        !linked.isEmpty()) {
        out.error = linked;
        return false;
    }
    if (const QString readOnly = readOnlyLiveFolder(savesFolder(userDataDir), items); !readOnly.isEmpty()) {
        out.error = readOnly;
        return false;
    }
    if (gameRunning && gameRunning()) {
        out.error = QStringLiteral("the game is running");
        out.gameRunning = true;
        return false;
    }
    SavesLock lock(userDataDir);
    if (!lock.lockToRestore(&out.error))
        return false;
    // Its journal would be written over: the repair comes first.
    if (QFileInfo::exists(RestoreJournal::path(userDataDir))) {
        out.error = QStringLiteral("a restore of these saves that was cut short is not settled yet");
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
    if (!run.writeJournal(&out.error)) {
        RestoreJournal::remove(userDataDir);
        for (const RestoreItem &item : items)
            out.notRestored.append(item.name());
        return false;
    }
    const bool ok = runItems(run, backupStamp(now), &out);
    // Whatever stopped it, each item is whole in place, as it was or as restored: the journal has
    // nothing left to finish but the set-aside saves that could go nowhere.
    if (out.setAsideLeft.isEmpty()) {
        RestoreJournal::remove(userDataDir);
        return ok;
    }
    run.journal.items.removeIf([&](const RestoreItem &item) {
        return std::none_of(out.setAsideLeft.cbegin(), out.setAsideLeft.cend(),
                            [&item](const SavesPlace &left) { return left.item == item.name(); });
    });
    run.writeJournal(); // else the journal as it was written last tells the next start as much
    return false;
}

} // namespace Launcher
