#include "saves/saverepair.h"

#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"

#include <QFileInfo>

#include <algorithm>

namespace Launcher {

namespace {

// Backups cut short: a staged copy is removed; a whole copy already under its own name whose
// mark was not yet taken off is finished, and one that holds nothing yet (a backup made for a
// kept leftover, before the leftover was moved in) is removed.
void settleBackups(const QString &backupsRoot, const CancelFlag *cancel)
{
    std::vector<Platform::FolderEntry> entries;
    Platform::readFolder(toNativePath(backupsRoot), &entries);
    for (const Platform::FolderEntry &entry : entries) {
        if (entry.kind != Platform::EntryKind::Folder)
            continue;
        const QString folder = backupsRoot + QLatin1Char('/') + fromNativePath(entry.name);
        if (fromNativePath(entry.name).startsWith(QLatin1String(backupStagingPrefix))) {
            removeQuietly(backupsRoot, folder, cancel);
            continue;
        }
        // The backup gets its name only once its copy is whole: the mark is all that is left.
        const std::filesystem::path marker = toNativePath(folder) / incompleteBackupMarker;
        if (isCompleteBackup(folder))
            continue;
        if (folderStats(folder).files <= 1) // the mark alone
            removeQuietly(backupsRoot, folder);
        else
            Platform::deleteFile(marker);
    }
}

bool hasUnsettledBackups(const QString &backupsRoot)
{
    const QList<Folder> folders = subfolders(backupsRoot, false);
    return std::any_of(folders.cbegin(), folders.cend(),
                       [](const Folder &folder) { return !isCompleteBackup(folder.path); });
}

// The hidden folders whose name starts with the cut-short prefix directly in folder, of the
// launcher's own making when accepted by ours.
template <typename Ours> QStringList cutShortFolders(const QString &folder, Ours ours)
{
    std::vector<Platform::FolderEntry> entries;
    Platform::readFolder(toNativePath(folder), &entries);
    QStringList found;
    const QString prefix = cutShortName(QString());
    for (const Platform::FolderEntry &entry : entries) {
        const QString name = fromNativePath(entry.name);
        if (entry.kind == Platform::EntryKind::Folder && name.startsWith(prefix) &&
            ours(name.mid(prefix.size())))
            found.append(folder + QLatin1Char('/') + name);
    }
    return found;
}

// A restore's folder that discardOwnFolder could not move among the backups (they lie on
// another volume) and hid beside the live saves to remove it there.
QStringList hiddenLeftovers(const QString &savedata, const QString &titleId)
{
    return cutShortFolders(savedata, [&titleId](const QString &name) {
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
            items.append({user.name, titleId, RestoreItem::Step::Pending, {}, {}});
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
QString linkOnTheWay(const QString &home, const RestoreItem &item)
{
    for (const QString &folder : {home + QLatin1Char('/') + item.user, item.folder(home)}) {
        if (isReparsePoint(folder))
            return QStringLiteral("%1 is a link, through which the repair moves nothing")
                .arg(pathForMessage(folder));
    }
    return QString();
}

// Settles one item of a usable journal from what is on the disk: finished only when cut between
// its two moves (the live folder aside, the whole copy beside it), else left with its live saves.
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
            report->error = QStringLiteral("cannot move %1 back in place (%2)")
                                .arg(pathForMessage(aside), systemCode(moved));
            return;
        }
        report->undone.append(name);
    };

    if (item.step == RestoreItem::Step::Pending) {
        // Its copy was cut short or given up: never moved in.
        if (hasStaged)
            discardOwnFolder(run.userDataDir, staged, run.move);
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
            if (hasAside && keepAsBackup(run.userDataDir, item, aside, run.move, report))
                report->gameWroteAnew.append(name);
            else if (!hasAside)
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
        run.writeJournal();
    }
    // Said to be copied, with no copy left beside: moved in only when the live folder holds it;
    // else the copy vanished before its move and the live folder is as it was, or as the game
    // made it anew after the first move.
    if (item.step == RestoreItem::Step::Copied && isFolderAt(live) && !holdsTheCopy(run, item)) {
        if (!hasAside)
            report->undone.append(name);
        else if (keepAsBackup(run.userDataDir, item, aside, run.move, report))
            report->gameWroteAnew.append(name);
        return;
    }
    // Both moves were made (or there was nothing to set aside): the restored copy is in place.
    if (isFolderAt(live)) {
        if (hasAside)
            dropSetAside(run, item, report);
        report->completed.append(name);
    } else if (hasAside) {
        putBack();
    } else {
        report->missing.append(name);
    }
}

// Leftovers beside one live Title ID folder with no journal to prove what they are. Nothing the
// player wrote is deleted: a set-aside folder goes back in place when the live one is missing,
// every other one is kept as a listed backup. Staged copies are copies of a backup that nothing
// proves whole: never moved in, they go.
void settleLeftovers(const QString &userDataDir, const RestoreItem &item, const FolderMove &move,
                     SavesRepairReport *report)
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
            report->error = QStringLiteral("cannot move %1 back in place (%2)")
                                .arg(pathForMessage(savedata + QLatin1Char('/') + back), systemCode(moved));
            return;
        }
        undone = true;
    }
    for (const QString &name : std::as_const(found.staged)) {
        QString error;
        if (!discardOwnFolder(userDataDir, savedata + QLatin1Char('/') + name, move, &error)) {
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
    if (wroteAnew)
        report->gameWroteAnew.append(item.name());
}

} // namespace

bool hasLeftoversToRemove(const QString &userDataDir, const QStringList &titleIds)
{
    const auto any = [](const QString &) { return true; };
    if (!cutShortFolders(backupsFolder(userDataDir), any).isEmpty())
        return true;
    const QString home = savesFolder(userDataDir);
    const QList<RestoreItem> items = liveItems(home, titleIds);
    return std::any_of(items.cbegin(), items.cend(), [&home](const RestoreItem &item) {
        return !hiddenLeftovers(item.folder(home), item.titleId).isEmpty();
    });
}

bool needsRepair(const QString &userDataDir, const QStringList &titleIds)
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

SavesRepairReport repairSaves(const QString &userDataDir, const QStringList &titleIds, const QDateTime &now,
                              const FolderMove &move, const CancelFlag *cancel,
                              const GameRunningCheck &gameRunning)
{
    SavesRepairReport report;
    if (!needsRepair(userDataDir, titleIds) && !hasLeftoversToRemove(userDataDir, titleIds))
        return report;
    SavesLock lock(userDataDir);
    if (!lock.lock(nullptr)) {
        // Another launcher's backup or restore runs (it is not cut short), or no lock can be had
        // now: nothing is looked at.
        report.lockFailure = lock.failure();
        return report;
    }
    // A game started meanwhile may be writing the saves that the next item moves.
    const auto mustStop = [&] {
        report.gameRunning = report.gameRunning || (gameRunning && gameRunning());
        return report.gameRunning || isCancelled(cancel);
    };
    settleBackups(backupsFolder(userDataDir), cancel);
    if (isCancelled(cancel))
        return report;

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
        RestoreRun run{userDataDir, home, journal, move, gameRunning, cancel};
        report.safetyCopy = run.safetyPath();
        for (RestoreItem &item : run.journal.items) {
            if (mustStop())
                return report; // the journal stays for the items left
            if (const QString link = linkOnTheWay(home, item); !link.isEmpty()) {
                report.failed.append(item.name());
                report.error = link;
                continue;
            }
            repairItem(run, item, &report);
        }
        // Kept while an item could not be settled, so that the next start tries again.
        if (report.failed.isEmpty())
            RestoreJournal::remove(userDataDir);
        break;
    }
    case RestoreJournal::State::Absent:
        break;
    }

    for (const RestoreItem &item : liveItems(home, titleIds)) {
        if (mustStop())
            break;
        for (const QString &hidden : hiddenLeftovers(item.folder(home), item.titleId))
            removeQuietly(home, hidden, cancel); // what stays is tried again at a later start
        if (!report.failed.contains(item.name()))
            settleLeftovers(userDataDir, item, move, &report);
    }
    for (QStringList *list :
         {&report.completed, &report.undone, &report.failed, &report.missing, &report.gameWroteAnew})
        list->removeDuplicates();
    for (const QString &name : std::as_const(report.failed))
        report.undone.removeAll(name);
    return report;
}

} // namespace Launcher
