#include "saves/saverepair.h"

#include "game/atomicwrite.h"
#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/paths.h"
#include "saves/repairrecord_p.h"
#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

namespace {

void tell(const KeptAside &kept, SavesRepairReport *report)
{
    report->keptAsBackups += kept.backups;
    report->asideLeft.add(kept.left);
}

// keepAsBackup, told in the repair's report; the backup that holds the saves now, empty when
// they stay where they are.
QString keepAside(const QString &userDataDir, const RestoreItem &item, const QString &aside,
                  const FolderMove &move, const CancelFlag *cancel, const KeptBackupNote &note,
                  SavesRepairReport *report)
{
    KeptAside kept;
    const bool ok = keepAsBackup(userDataDir, item, aside, move, &kept, cancel, note);
    tell(kept, report);
    return ok ? kept.backups.constLast() : QString();
}

// Backups cut short: a staged copy is removed; a whole copy already under its own name whose
// mark was not yet taken off is finished, and one that holds nothing yet (a backup made for a
// kept set-aside folder, before that folder was moved in) is removed.
void settleBackups(const QString &backupsRoot, const CancelFlag *cancel, const TreeRemoval &removal)
{
    std::vector<Platform::FolderEntry> entries;
    readEntries(backupsRoot, &entries);
    for (const Platform::FolderEntry &entry : entries) {
        const QString folder = backupsRoot + QLatin1Char('/') + fromNativePath(entry.name);
        const BackupState state = backupState(fromNativePath(entry.name), entry.kind, folder);
        // Only the launcher names anything so, and removing a link never touches what it leads
        // to: one there (left by whatever) goes with the folders.
        if (state == BackupState::Partial) {
            removeTree(removal, backupsRoot, folder, nullptr, cancel);
            continue;
        }
        if (state != BackupState::Incomplete)
            continue;
        // The backup gets its name only once its copy is whole: the mark is all that is left.
        const std::filesystem::path marker = toNativePath(folder) / incompleteBackupMarker;
        if (folderStats(folder).files <= 1) // the mark alone
            removeInside(backupsRoot, folder);
        else
            Platform::deleteFile(marker);
    }
}

// The partial folders directly in folder, of the launcher's own making when accepted by ours.
template <typename Ours> QStringList partialFolders(const QString &folder, Ours ours)
{
    std::vector<Platform::FolderEntry> entries;
    readEntries(folder, &entries);
    QStringList found;
    const QString prefix = QLatin1String(partialPrefix);
    for (const Platform::FolderEntry &entry : entries) {
        const QString name = fromNativePath(entry.name);
        // A link of such a name goes too: its removal never touches what it leads to.
        const bool removable =
            entry.kind == Platform::EntryKind::Folder || entry.kind == Platform::EntryKind::Link;
        if (removable && name.startsWith(prefix) && ours(name.mid(prefix.size())))
            found.append(folder + QLatin1Char('/') + name);
    }
    return found;
}

// A restore's folder that discardOwnFolder could not move among the backups (they lie on
// another volume) and hid beside the live saves to remove it there.
QStringList hiddenLeftovers(const QString &savedata, const QString &titleId)
{
    return partialFolders(savedata, [&titleId](const QString &name) {
        return isLeftoverName(name, titleId, stagedKind) || isLeftoverName(name, titleId, asideKind);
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
            items.append({user.name, titleId, RestoreItem::Step::Pending, {}, {}, {}});
    }
    return items;
}

// The time and the number that make a leftover's stamp unique ("_2", "_3" ...; none is the
// first): by text "_10" would come before "_9".
std::pair<QString, int> stampOrder(const QString &name)
{
    const QString stamp = name.mid(name.lastIndexOf(QLatin1Char('-')) + 1);
    return {stamp.left(15), stamp.size() > 16 ? stamp.mid(16).toInt() : 1};
}

// The leftover of a kind with the latest stamp.
QString newest(const QStringList &names)
{
    const auto latest =
        std::max_element(names.cbegin(), names.cend(),
                         [](const QString &a, const QString &b) { return stampOrder(a) < stampOrder(b); });
    return latest == names.cend() ? QString() : *latest;
}

// Whether the live folder holds the restore's copy: every file of the backup's folder, of the
// same size and time (the game may have added its own since). With the backup gone there is
// nothing to tell by, and the journal's word stands.
bool holdsTheCopy(const RestoreRun &run, const RestoreItem &item)
{
    const QString source = item.source(run.backupPath());
    return !isFolderAt(source) || holdsEveryFile(item.live(run.home), source);
}

// A restore moves folders by their names below the user's folder: through a link (a synced
// folder) the repair would move what lies elsewhere. The reason when one of those is a link.
SavesFailure linkOnTheWay(const QString &home, const RestoreItem &item)
{
    for (const QString &folder : {home + QLatin1Char('/') + item.user, item.folder(home)}) {
        if (isReparsePoint(folder))
            return SavesFailure::of(SavesFailure::Kind::LinkOnTheWay, folder);
    }
    return {};
}

// The listed backup that a restore or repair made of item's set-aside folder and ended before
// it could tell: "<stamp>_replaced" (made unique) of that folder's stamp, holding the item's
// folder. Empty when there is none.
QString keptBackupOf(const RestoreRun &run, const RestoreItem &item)
{
    if (!item.kept.isEmpty()) {
        const QString backup = backupsFolder(run.userDataDir) + QLatin1Char('/') + item.kept;
        return isCompleteBackup(backup) && isFolderAt(item.source(backup)) ? backup : QString();
    }
    // A journal of an earlier version names no kept backup: known by its name then.
    QString stamp;
    if (!isLeftoverName(item.aside, item.titleId, asideKind, &stamp))
        return {};
    const QRegularExpression kept(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stamp.left(15)) + QStringLiteral("_replaced(?:_\\d+)?")));
    for (const Folder &backup : subfolders(backupsFolder(run.userDataDir), true)) {
        if (kept.match(backup.name).hasMatch() && isCompleteBackup(backup.path) &&
            isFolderAt(item.source(backup.path)))
            return backup.path;
    }
    return {};
}

// The backup that the journal names as holding item's set-aside saves when it is still
// incomplete (its mark could not be deleted): the saves are there, unlisted. Empty otherwise.
QString incompleteKeptBackup(const RestoreRun &run, const RestoreItem &item)
{
    if (item.kept.isEmpty())
        return {};
    const QString backup = backupsFolder(run.userDataDir) + QLatin1Char('/') + item.kept;
    return isFolderAt(item.source(backup)) && !isCompleteBackup(backup) ? backup : QString();
}

// Settles one item of a usable journal from what is on the disk: finished only when cut between
// its two moves (the live folder aside, the whole copy beside it), else left with its live saves.
// Told as what the disk holds, also when a repair before this one ended part-way through it.
void repairItem(RestoreRun &run, RestoreItem &item, SavesRepairReport *report)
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
            report->error =
                SavesFailure::of(SavesFailure::Kind::NotBackInPlace, aside, SystemCode::of(moved));
            return;
        }
        report->undone.append(name);
    };
    // The live folder is as it was, unless the game made it anew after the restore had set the
    // saves from before aside: those are kept as a listed backup (maybe already, by a repair
    // that ended before it could tell), and the notice says where.
    const auto keepWhatWasAside = [&] {
        const QString kept = hasAside ? keepAside(run.userDataDir, item, aside, run.move, run.cancel,
                                                  journalNote(run, item), report)
                                      : keptBackupOf(run, item);
        if (kept.isEmpty()) {
            if (!hasAside)
                report->undone.append(name);
            return;
        }
        if (!hasAside)
            report->keptAsBackups.append(kept);
        report->gameWroteAnew.append(name);
        report->earlierSaves.append({name, kept});
    };
    // The restored copy is in place; the saves it replaced go only when the safety copy holds
    // them, else they are a listed backup (maybe already). A folder that the safety copy holds
    // and that cannot be removed stays, untold: the notice names the safety copy.
    const auto completed = [&] {
        if (hasAside) {
            KeptAside kept;
            dropSetAside(run, item, &kept);
            tell(kept, report);
        } else if (const QString kept = keptBackupOf(run, item); !kept.isEmpty()) {
            report->keptAsBackups.append(kept);
        } else if (const QString incomplete = incompleteKeptBackup(run, item); !incomplete.isEmpty()) {
            report->asideLeft.add(
                {{{name, incomplete}}, SavesFailure::of(SavesFailure::Kind::StillIncomplete, incomplete)});
        }
        report->completed.append(name);
    };

    if (item.step == RestoreItem::Step::Pending) {
        // Its copy was cut short or given up: never moved in.
        if (hasStaged)
            discardOwnFolder(run.userDataDir, staged, run.move, nullptr, run.cancel, run.removal);
        if (!hasLive && hasAside)
            putBack();
        else if (hasLive)
            keepWhatWasAside();
        else
            report->undone.append(name);
        return;
    }
    if (item.step == RestoreItem::Step::Copied && hasStaged) {
        if (hasLive) {
            // Not reached, or the game made new saves after the live folder was set aside: the
            // live saves stay, the copy goes, and the set-aside saves are kept.
            giveUpStaged(run, item);
            keepWhatWasAside();
            return;
        }
        if (const Platform::Status placed = run.move(staged, live); !placed) {
            report->failed.append(name);
            report->error =
                SavesFailure::of(SavesFailure::Kind::StagedNotInPlace, staged, SystemCode::of(placed));
            return;
        }
        item.step = RestoreItem::Step::Done;
        run.writeJournal();
        completed();
        return;
    }
    // Said to be copied, with no copy left beside: moved in only when the live folder holds it;
    // else the copy vanished before its move and the live folder is as it was, or as the game
    // made it anew after the first move.
    if (item.step == RestoreItem::Step::Copied && hasLive && !holdsTheCopy(run, item)) {
        keepWhatWasAside();
        return;
    }
    // Both moves were made (or there was nothing to set aside): the restored copy is in place.
    if (hasLive) {
        completed();
    } else if (hasAside) {
        putBack();
    } else {
        report->missing.append(name);
        if (const QString kept = keptBackupOf(run, item); !kept.isEmpty())
            report->keptAsBackups.append(kept);
    }
}

// Leftovers beside one live Title ID folder with no journal to prove what they are. Nothing the
// player wrote is deleted: a set-aside folder goes back in place when the live one is missing,
// every other one is kept as a listed backup. Staged copies are copies of a backup that nothing
// proves whole: never moved in, they go.
void settleLeftovers(const QString &userDataDir, const RestoreItem &item, const FolderMove &move,
                     const CancelFlag *cancel, const TreeRemoval &removal, SavesRepairReport *report)
{
    const QString home = savesFolder(userDataDir);
    const QString savedata = item.folder(home);
    Leftovers found = findLeftovers(savedata, item.titleId);
    if (found.isEmpty())
        return;
    const QString live = item.live(home);
    // The restore set the live folder aside and never moved its copy in: a live folder there now
    // is one the game made anew.
    const bool wroteAnew = isFolderAt(live) && !found.staged.isEmpty() && !found.aside.isEmpty();
    bool undone = !found.staged.isEmpty() && !wroteAnew;
    if (!isFolderAt(live) && !found.aside.isEmpty()) {
        const QString back = newest(found.aside);
        found.aside.removeOne(back);
        if (const Platform::Status moved = move(savedata + QLatin1Char('/') + back, live); !moved) {
            report->failed.append(item.name());
            report->error = SavesFailure::of(SavesFailure::Kind::NotBackInPlace,
                                             savedata + QLatin1Char('/') + back, SystemCode::of(moved));
            return;
        }
        undone = true;
    }
    for (const QString &name : std::as_const(found.staged)) {
        SavesFailure error;
        if (!discardOwnFolder(userDataDir, savedata + QLatin1Char('/') + name, move, &error, nullptr,
                              removal)) {
            report->failed.append(item.name());
            report->error = error;
            return;
        }
    }
    QString newestKept;
    const QString newestAside = newest(found.aside);
    for (const QString &name : std::as_const(found.aside)) {
        const QString aside = savedata + QLatin1Char('/') + name;
        // Left by a restore that ended well but could not remove it (it was told then): its
        // safety copy holds it whole, so it is removed, or stays for a later start, untold.
        if (!wroteAnew && safetyCopyHolds(userDataDir, item, aside)) {
            discardOwnFolder(userDataDir, aside, move, nullptr, cancel, removal);
            continue;
        }
        const QString kept = keepAside(userDataDir, item, aside, move, cancel, {}, report);
        if (kept.isEmpty())
            return;
        if (name == newestAside)
            newestKept = kept;
    }
    if (undone)
        report->undone.append(item.name());
    if (wroteAnew) {
        report->gameWroteAnew.append(item.name());
        report->earlierSaves.append({item.name(), newestKept});
    }
}

// The items whose live folder is missing while a restore's set-aside folder beside it holds
// their saves: the one that a repair without a journal puts back.
QList<SavesPlace> savesWaitingAside(const QString &home, const QStringList &titleIds)
{
    QList<SavesPlace> waiting;
    for (const RestoreItem &item : liveItems(home, titleIds)) {
        const Leftovers found = findLeftovers(item.folder(home), item.titleId);
        if (!found.aside.isEmpty() && !isFolderAt(item.live(home)))
            waiting.append({item.name(), item.folder(home) + QLatin1Char('/') + newest(found.aside)});
    }
    return waiting;
}

} // namespace

SavesLook lookAtTheSaves(const QString &userDataDir, const QStringList &titleIds)
{
    SavesLook look;
    const auto nameOf = [](const QString &path) { return QFileInfo(path).fileName(); };
    const QString journal = nameOf(RestoreJournal::path(userDataDir));
    const QString mark = nameOf(SavesLock::restoringMarkPath(userDataDir));
    const QString record = nameOf(repairRecordPath(userDataDir));
    bool markSeen = false;
    for (const ListedName &entry : listNames(backupsFolder(userDataDir))) {
        const QString &name = entry.name;
        if (name.compare(journal, pathCase) == 0) {
            look.due = true; // whatever stands there: one that is no file is told as unusable
        } else if (name.compare(mark, pathCase) == 0) {
            markSeen = true;
        } else if (name.compare(record, pathCase) == 0) {
            look.toTell = true;
        } else if (entry.kind == Platform::EntryKind::File) {
            look.toRemove = look.toRemove || isWriteLeftoverName(journal, name) ||
                            isWriteLeftoverName(mark, name) || isWriteLeftoverName(record, name);
        }
    }
    look.toRemove = look.toRemove || (markSeen && SavesLock::isMarkLeftOver(userDataDir));
    const QString home = savesFolder(userDataDir);
    for (const RestoreItem &item : liveItems(home, titleIds)) {
        look.due = look.due || !findLeftovers(item.folder(home), item.titleId).isEmpty();
        look.toRemove = look.toRemove || !hiddenLeftovers(item.folder(home), item.titleId).isEmpty();
    }
    return look;
}

bool needsRepair(const QString &userDataDir, const QStringList &titleIds)
{
    return lookAtTheSaves(userDataDir, titleIds).due;
}

bool hasLeftoversToRemove(const QString &userDataDir, const QStringList &titleIds)
{
    return lookAtTheSaves(userDataDir, titleIds).toRemove;
}

SavesRepairReport repairSaves(const QString &userDataDir, const QStringList &titleIds, const QDateTime &now,
                              const FolderMove &move, const CancelFlag *cancel,
                              const GameRunningCheck &gameRunning, const TreeRemoval &removal,
                              QList<SavesRepairReport> *notices)
{
    SavesRepairReport report;
    SavesLock lock(userDataDir);
    if (SavesFailure held; !lock.lock(&held)) {
        // Another launcher's backup or restore runs (it is not cut short), or no lock can be had
        // now: nothing is looked at.
        report.lockFailure = lock.failure();
        report.heldByThisLauncher = lock.heldByThisLauncher();
        report.anotherLauncherRestores = lock.heldElsewhere() && held.restoring;
        return report;
    }
    // What earlier repairs did and no window has told yet is told before this one's, each notice
    // on its own: merged into this one, an earlier one's safety copy or verdict would be lost.
    QList<SavesRepairReport> told = untoldRepairs(userDataDir, now, true);
    const qsizetype earlierNotices = told.size();
    const SavesRepairReport earlierSaid = mergedReports(told);
    // Kept on the disk before anything that it tells can no longer be read there (the journal
    // goes, or the process ends with the work half-way): a window that shows it removes it. A
    // record that cannot be written is told now, and the journal stays for the next start.
    bool recorded = true;
    const auto tellWithThisOne = [&] {
        told.resize(earlierNotices);
        if (const SavesRepairReport fresh = newsOf(report, told); fresh.anything())
            told.append(fresh);
    };
    const auto keep = [&] {
        tellWithThisOne();
        FileFailure failure;
        if (!told.isEmpty() && !writeRepairRecord(userDataDir, told, &failure)) {
            recorded = false;
            report.recordProblem = {RepairRecordProblem::Kind::NotWritten, {}, {}, {}, {}, failure};
            tellWithThisOne();
        }
        if (notices)
            *notices = told;
        SavesRepairReport all = earlierSaid;
        mergeRepairReports(&all, report);
        return all;
    };
    // A game started meanwhile may be writing the saves that the next item moves.
    const auto mustStop = [&] {
        report.gameRunning = report.gameRunning || (gameRunning && gameRunning());
        return report.gameRunning || isCancelled(cancel);
    };
    RestoreJournal::removeWriteLeftovers(userDataDir); // the lock's taking removed its own
    removeWriteLeftovers(repairRecordPath(userDataDir));
    settleBackups(backupsFolder(userDataDir), cancel, removal);
    if (isCancelled(cancel))
        return keep();

    const QString home = savesFolder(userDataDir);
    RestoreJournal journal;
    // The journal goes last: a repair ended before that is told again by the next one.
    bool journalSettled = false;
    JournalProblem problem;
    switch (journal.read(userDataDir, titleIds, &problem)) {
    case RestoreJournal::State::Unusable: {
        // Proves nothing: nothing is moved or deleted on its word, nor beside it this time.
        report.journalProblem = problem;
        report.waitingAside = savesWaitingAside(home, titleIds);
        report.putAwayJournal = RestoreJournal::putAwayPath(userDataDir, now);
        const SavesRepairReport all = keep();
        if (recorded && RestoreJournal::putAway(userDataDir, report.putAwayJournal))
            return all;
        report.putAwayJournal.clear();
        return keep();
    }
    case RestoreJournal::State::Usable: {
        RestoreRun run{userDataDir, home, journal, move, gameRunning, cancel, removal};
        report.safetyCopy = run.safetyPath();
        for (RestoreItem &item : run.journal.items) {
            if (mustStop())
                return keep(); // the journal stays for the items left
            if (SavesFailure link = linkOnTheWay(home, item); link.failed()) {
                report.failed.append(item.name());
                report.error = std::move(link);
                continue;
            }
            repairItem(run, item, &report);
        }
        // Kept while an item could not be settled, so that the next start tries again.
        journalSettled = report.settledEverything();
        break;
    }
    case RestoreJournal::State::Absent:
        break;
    }

    for (const RestoreItem &item : liveItems(home, titleIds)) {
        if (mustStop())
            break;
        for (const QString &hidden : hiddenLeftovers(item.folder(home), item.titleId))
            removeTree(removal, home, hidden, nullptr, cancel); // what stays is tried again at a later start
        const bool journalLeftIt = report.failed.contains(item.name()) || report.asideLeft.holds(item.name());
        if (!journalLeftIt)
            settleLeftovers(userDataDir, item, move, cancel, removal, &report);
    }
    for (QStringList *list : {&report.completed, &report.undone, &report.failed, &report.missing,
                              &report.gameWroteAnew, &report.keptAsBackups})
        list->removeDuplicates();
    for (const QString &name : std::as_const(report.failed))
        report.undone.removeAll(name);
    const SavesRepairReport all = keep();
    if (journalSettled && recorded)
        RestoreJournal::remove(userDataDir);
    return all;
}

RepairOutcome lookAndRepair(const QString &userDataDir, const QStringList &titleIds,
                            const IncompleteBackups &incomplete, const QDateTime &now, const FolderMove &move,
                            const CancelFlag *cancel, const GameRunningCheck &gameRunning,
                            const std::function<void()> &found, const TreeRemoval &removal)
{
    using Kind = RepairOutcome::Kind;
    // This launcher's own copy or clean-up holds the saves: what the listing met among the
    // backups may be that copy, half-written. Nothing is due on its word.
    if (SavesLock::isHeldByThisLauncher(userDataDir))
        return {Kind::WaitForThisLauncher, {}, {}};
    // A backup still incomplete under its own name may hold saves set aside (its writer ended
    // between moving them in and taking the mark off): settled as any work cut short.
    const SavesLook look = lookAtTheSaves(userDataDir, titleIds);
    if (!incomplete.underOwnName && !look.due) {
        // Folders that an earlier removal or backup left part-way only wait to be removed: tried
        // again within the look, with no strip, notice or wait, and whatever stays is left for a
        // later start. Anything that became due meanwhile is told as a repair.
        RepairOutcome swept;
        if (incomplete.underPartialName || look.toRemove) {
            swept.report =
                repairSaves(userDataDir, titleIds, now, move, cancel, gameRunning, removal, &swept.notices);
        } else if (look.toTell) {
            // What no window has shown yet; a damaged record is set aside only under the lock,
            // and what is told of it is kept until shown like any repair's.
            SavesLock lock(userDataDir);
            const bool held = lock.lock(nullptr);
            swept.notices = untoldRepairs(userDataDir, now, held);
            swept.report = mergedReports(swept.notices);
            if (held && !swept.report.recordProblem.isEmpty())
                writeRepairRecord(userDataDir, swept.notices);
        }
        if (!swept.report.anything())
            return {};
        swept.kind = Kind::Settled;
        return swept;
    }
    if (found)
        found();
    // A game that runs may write its saves while they are moved: the repair waits for its end.
    if (gameRunning && gameRunning())
        return {Kind::WaitForGame, {}, {}};
    QList<SavesRepairReport> notices;
    SavesRepairReport report =
        repairSaves(userDataDir, titleIds, now, move, cancel, gameRunning, removal, &notices);
    const Kind kind = report.heldByThisLauncher                                   ? Kind::WaitForThisLauncher
                      : report.lockFailure.outcome != LockFile::Outcome::Taken ? Kind::WaitForLock
                      : report.gameRunning                                     ? Kind::WaitForGame
                                                                               : Kind::Settled;
    return {kind, std::move(report), std::move(notices)};
}

} // namespace Launcher
