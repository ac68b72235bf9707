#include "saves/saverestore.h"

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/paths.h"
#include "saves/backupwriter.h"
#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <filesystem>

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
QString linkTarget(const QString &link)
{
    const QFileInfo info(link);
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = info.symLinkTarget();
    if (target.isEmpty())
        target = info.junctionTarget();
    return target;
}

SavesFailure linkFailure(SavesFailure::Kind kind, const QString &link, const QString &inBackup)
{
    SavesFailure failure = SavesFailure::of(kind, link);
    failure.target = linkTarget(link);
    failure.source = inBackup;
    return failure;
}

// A restore puts a copy in place of the live Title ID folder and deletes the folder it moved
// aside: on a link (a synced folder) that would cut the link and leave or delete the player's
// folders outside the saves. The reason when a user, savedata or Title ID folder on an item's
// way, or a slot in it, is one, else none.
SavesFailure linkedLiveFolder(const QString &home, const QString &backupPath, const QList<RestoreItem> &items)
{
    for (const RestoreItem &item : items) {
        const QString user = item.user;
        for (const QString &relative :
             {user, user + QStringLiteral("/savedata"), user + QStringLiteral("/savedata/") + item.titleId}) {
            const QString live = home + QLatin1Char('/') + relative;
            if (isReparsePoint(live))
                return linkFailure(SavesFailure::Kind::LinkWouldBeReplaced, live,
                                   backupPath + QLatin1Char('/') + relative);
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
                return linkFailure(SavesFailure::Kind::LinkWouldBeReplaced, slot.path, inBackup);
            return linkFailure(SavesFailure::Kind::SlotLinkWouldGo, slot.path,
                               backupPath + QLatin1Char('/') + titleRelative);
        }
    }
    return {};
}

// On Linux a folder moves to another parent only when it can itself be written (its ".." entry
// changes): a read-only Title ID folder would be set aside, then never leave the saves, and every
// restore would stop half-way. Told before anything moves. Windows moves it all the same.
SavesFailure readOnlyLiveFolder(const QString &home, const QList<RestoreItem> &items)
{
#ifdef Q_OS_WIN
    Q_UNUSED(home);
    Q_UNUSED(items);
#else
    for (const RestoreItem &item : items) {
        const QFileInfo live(item.live(home));
        if (live.isDir() && !live.isSymLink() && !live.isWritable())
            return SavesFailure::of(SavesFailure::Kind::ReadOnly, live.filePath());
    }
#endif
    return {};
}

// Whether the system refused a write for want of permission (a folder or a disk made read-only),
// which the player mends by making the folder writable.
bool isWriteRefusal(const Platform::Status &status)
{
#ifdef Q_OS_WIN
    constexpr int accessDenied = 5;  // ERROR_ACCESS_DENIED
    constexpr int writeProtect = 19; // ERROR_WRITE_PROTECT
    return status.errorCode == accessDenied || status.errorCode == writeProtect;
#else
    return status.errorCode == EACCES || status.errorCode == EPERM || status.errorCode == EROFS;
#endif
}

// The refusal for a folder a restore cannot write in, with the fix the player can make.
SavesFailure unwritableFailure(const QString &folder, const Platform::Status &status)
{
    if (isWriteRefusal(status))
        return SavesFailure::of(SavesFailure::Kind::ReadOnlyTarget, folder);
    return SavesFailure::of(SavesFailure::Kind::NotWritable, folder, SystemCode::of(status));
}

// A restore makes its copy beside each live Title ID folder and moves folders in and out there,
// making the user's and savedata folders that are missing: a folder that refuses it would stop
// the restore after earlier items were replaced. Each is tried before anything moves, by making
// what is missing and a folder of the staging kind, and removing them again. The probe has the
// name of a restore's folder hidden for removal, so what a process ended meanwhile leaves is
// removed unseen at a later start. The refusal with its fix, else none.
SavesFailure unwritableFolderOf(const QString &home, const RestoreItem &item, const QString &stamp)
{
    const QString savedata = item.folder(home);
    QStringList made;
    const auto removeMade = qScopeGuard([&made] {
        for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
            Platform::removeEmptyFolder(toNativePath(*folder));
    });
    const QString probe =
        uniquePath(savedata + QLatin1Char('/') +
                   partialName(item.titleId + QLatin1Char('.') + stagedKind + QLatin1Char('-') + stamp));
    for (const QString &folder : {home, home + QLatin1Char('/') + item.user, savedata, probe}) {
        const std::filesystem::path path = toNativePath(folder);
        if (folder != probe && Platform::isFolder(path))
            continue;
        if (Platform::existsAsIs(path))
            return SavesFailure::of(SavesFailure::Kind::NotAFolderForSaves, folder);
        if (const Platform::Status created = Platform::createFolder(path); !created)
            return unwritableFailure(QFileInfo(folder).path(), created);
        made.append(folder);
    }
    return {};
}

SavesFailure unwritableFolder(const QString &home, const QList<RestoreItem> &items, const QString &stamp)
{
    for (const RestoreItem &item : items) {
        if (SavesFailure refusal = unwritableFolderOf(home, item, stamp); refusal.failed())
            return refusal;
    }
    return {};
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
    SavesFailure *error = &report->error;
    FileFailure fileFailure;
    const auto fileFailed = [&] {
        *error = SavesFailure::of(fileFailure);
        return false;
    };
    const QString live = item.live(run.home);
    item.staged = QFileInfo(uniquePath(live + QStringLiteral(".restore-") + stamp)).fileName();
    item.aside = QFileInfo(uniquePath(live + QStringLiteral(".replaced-") + stamp)).fileName();
    if (!run.writeJournal(&fileFailure)) {
        item.staged.clear();
        item.aside.clear();
        return fileFailed();
    }
    const QString staged = item.stagedPath(run.home);
    const QString aside = item.asidePath(run.home);
    // The live folder is given up below: what replaces it must be on the disk first, or a
    // power cut could leave empty files where the saves were.
    if (!copyFolder(item.source(run.backupPath()), staged, &fileFailure, nullptr, run.cancel) ||
        !flushWrittenData(staged, &fileFailure)) {
        discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel);
        return fileFailed();
    }
    item.step = RestoreItem::Step::Copied;
    if (!run.writeJournal(&fileFailure)) {
        item.step = RestoreItem::Step::Pending; // the journal on the disk still says so
        discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel);
        return fileFailed();
    }

    const bool hadLive = isFolderAt(live);
    // On Linux a folder that the game holds open moves as any other: ask the system whether the
    // game runs now, not when the restore was asked for.
    if (hadLive && run.gameRunning && run.gameRunning()) {
        *error = SavesFailure::of(SavesFailure::Kind::GameRunning);
        report->gameRunning = true;
        giveUpStaged(run, item);
        return false;
    }
    if (isCancelled(run.cancel)) {
        *error = SavesFailure::of(SavesFailure::Kind::Cancelled);
        giveUpStaged(run, item);
        return false;
    }
    if (hadLive) {
        if (const Platform::Status setAside = run.move(live, aside); !setAside) {
            *error = SavesFailure::of(SavesFailure::Kind::NotMovedAside, live, SystemCode::of(setAside));
            giveUpStaged(run, item);
            return false;
        }
    }
    if (const Platform::Status placed = run.move(staged, live); !placed) {
        *error = SavesFailure::of(SavesFailure::Kind::NotInPlace, {}, SystemCode::of(placed));
        // When the old folder cannot go back either, the saves sit under a name nobody looks
        // for: say where they are (the next start puts them back).
        if (hadLive && !run.move(aside, live)) {
            error->path = aside;
            error->target = run.safetyPath();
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
    if (FileFailure unwritten; !run.writeJournal(&unwritten)) {
        report->asideLeft.add({{{item.name(), aside}}, SavesFailure::of(unwritten)});
        return true;
    }
    KeptAside dropped;
    dropSetAside(run, item, &dropped);
    report->keptAsBackups += dropped.backups;
    report->asideLeft.add(dropped.left);
    report->asideStays.add(dropped.stays);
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
    const BackupContent moveIn = [&](const QString &folder, FileFailure *failure) {
        if (note && !note(QFileInfo(folder).fileName(), failure))
            return false;
        const QString into = item.source(folder);
        std::error_code failed;
        std::filesystem::create_directories(toNativePath(into).parent_path(), failed);
        if (failed) {
            *failure =
                FileFailure::at(FileStep::CreatingAFolder, fromNativePath(toNativePath(into).parent_path()),
                                SystemCode::of(failed));
            return false;
        }
        const Platform::Status moved = move(aside, into);
        acrossVolumes = isCrossVolume(moved);
        if (!moved)
            *failure = FileFailure::at(FileStep::MovingAFolder, aside, SystemCode::of(moved));
        else
            movedInto = folder;
        return bool(moved);
    };
    QString backup;
    FileFailure fileFailure;
    SavesFailure error;
    bool kept = writeBackupFolder(backupsRoot, name, BackupFill::OnlyCopy, moveIn, &backup, &fileFailure);
    if (!kept && acrossVolumes) {
        // The set-aside folder lies on another volume than the backups (a saves folder that is a link to
        // another drive), where no rename reaches: copied whole and made durable before the copy
        // takes its name, and removed from the saves only then.
        const BackupContent copyIn = [&](const QString &folder, FileFailure *copyError) {
            return copyFolder(aside, item.source(folder), copyError, nullptr, cancel) &&
                   flushWrittenData(folder, copyError);
        };
        kept = writeBackupFolder(backupsRoot, name, BackupFill::Copy, copyIn, &backup, &fileFailure);
        if (kept && !discardOwnFolder(userDataDir, aside, move, &error)) {
            removeInside(backupsRoot, backup); // the set-aside folder stays whole where it was
            kept = false;
        }
    }
    if (!kept) {
        // Moved in, yet the backup's mark stays: the saves are in that backup, not listed until
        // the next start takes the mark off.
        SavesFailure notKept = SavesFailure::of(SavesFailure::Kind::NotKept, aside);
        notKept.cause =
            std::make_shared<const SavesFailure>(error.failed() ? error : SavesFailure::of(fileFailure));
        report->left.add({{{item.name(), isFolderAt(aside) || movedInto.isEmpty() ? aside : movedInto}},
                          std::move(notKept)});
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
        keepAsBackup(run.userDataDir, item, aside, run.move, report, run.cancel, journalNote(run, item));
        return;
    }
    SavesFailure error;
    // A set-aside folder may hold many thousands of files: a closing window stops its removal
    // at the next file, and the next start removes the rest. One that cannot even be moved out
    // (made immutable) holds nothing the safety copy lacks: the journal need not keep it, or
    // every start would tell it again as saves that could go nowhere. Neither does one moved out
    // whose removal left something inside (a file that cannot be deleted): it stays among the
    // backups under its partial name, and later starts try again.
    QString leftAt;
    if (!discardOwnFolder(run.userDataDir, aside, run.move, &error, run.cancel, run.removal, &leftAt))
        report->stays.add({{{item.name(), aside}}, error});
    else if (!leftAt.isEmpty())
        report->stays.add({{{item.name(), leftAt}}, error});
}

bool safetyCopyHolds(const QString &userDataDir, const RestoreItem &item, const QString &aside)
{
    QString stamp;
    if (!isLeftoverName(QFileInfo(aside).fileName(), item.titleId, asideKind, &stamp))
        return false;
    for (const Folder &backup : subfolders(backupsFolder(userDataDir), true)) {
        if (isSafetyCopyName(backup.name, stamp) && isCompleteBackup(backup.path) &&
            isFolderAt(item.source(backup.path)) && holdsEveryFile(item.source(backup.path), aside))
            return true;
    }
    return false;
}

KeptBackupNote journalNote(RestoreRun &run, RestoreItem &item)
{
    return [&run, &item](const QString &backupName, FileFailure *failure) {
        item.kept = backupName;
        return run.writeJournal(failure);
    };
}

bool restoreBackup(const QString &userDataDir, const QStringList &titleIds, const QString &backupPath,
                   RestoreReport *report, const QDateTime &now, const FolderMove &move,
                   const CancelFlag *cancel, const GameRunningCheck &gameRunning, const TreeRemoval &removal)
{
    RestoreReport local;
    RestoreReport &out = report ? *report : local;
    out = RestoreReport{};

    if (!isBackupOf(userDataDir, backupPath)) {
        out.error = SavesFailure::of(SavesFailure::Kind::NotABackup, backupPath);
        return false;
    }
    // Removed while the user was asked about it: said as such, not as a backup without saves.
    if (!QFileInfo::exists(backupPath)) {
        out.error = SavesFailure::of(SavesFailure::Kind::BackupGone, backupPath);
        return false;
    }
    const QList<RestoreItem> items = collectRestoreItems(backupPath, titleIds);
    if (items.isEmpty()) {
        out.error = SavesFailure::of(SavesFailure::Kind::BackupHasNoSaves);
        out.error.titles = titleIds;
        return false;
    }
    if (SavesFailure linked = linkedLiveFolder(savesFolder(userDataDir), backupPath, items);
        linked.failed()) {
        out.error = std::move(linked);
        return false;
    }
    if (SavesFailure readOnly = readOnlyLiveFolder(savesFolder(userDataDir), items); readOnly.failed()) {
        out.error = std::move(readOnly);
        return false;
    }
    if (gameRunning && gameRunning()) {
        out.error = SavesFailure::of(SavesFailure::Kind::GameRunning);
        out.gameRunning = true;
        return false;
    }
    SavesLock lock(userDataDir);
    if (!lock.lockToRestore(&out.error))
        return false;
    // Its journal would be written over: the repair comes first.
    if (QFileInfo::exists(RestoreJournal::path(userDataDir))) {
        out.error = SavesFailure::of(SavesFailure::Kind::RestoreUnsettled);
        return false;
    }

    const QString home = savesFolder(userDataDir);
    if (SavesFailure unwritable = unwritableFolder(home, items, backupStamp(now)); unwritable.failed()) {
        out.error = unwritable;
        return false;
    }
    FileFailure fileFailure;
    // The set-aside saves are deleted as each item ends, leaving the safety copy their only copy.
    if ((QFileInfo(home).isDir() && !createBackup(userDataDir, QStringLiteral("_before_restore"),
                                                  &out.safetyCopy, &fileFailure, now, cancel)) ||
        (!out.safetyCopy.isEmpty() && !flushWrittenData(out.safetyCopy, &fileFailure))) {
        out.error = SavesFailure::of(fileFailure);
        return false;
    }

    RestoreRun run{
        userDataDir,
        home,
        {QFileInfo(QDir::cleanPath(backupPath)).fileName(), QFileInfo(out.safetyCopy).fileName(), items},
        move,
        gameRunning,
        cancel,
        removal};
    if (!run.writeJournal(&fileFailure)) {
        out.error = SavesFailure::of(fileFailure);
        RestoreJournal::remove(userDataDir);
        for (const RestoreItem &item : items)
            out.notRestored.append(item.name());
        return false;
    }
    const bool ok = runItems(run, backupStamp(now), &out);
    // Whatever stopped it, each item is whole in place, as it was or as restored: the journal has
    // nothing left to finish but the set-aside saves that could go nowhere.
    if (out.asideLeft.isEmpty()) {
        RestoreJournal::remove(userDataDir);
        return ok;
    }
    run.journal.items.removeIf([&](const RestoreItem &item) { return !out.asideLeft.holds(item.name()); });
    run.writeJournal(); // else the journal as it was written last tells the next start as much
    return false;
}

} // namespace Launcher
