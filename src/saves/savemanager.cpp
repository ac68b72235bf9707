#include "saves/savemanager.h"
#include "saves/savemessages_p.h"
#include "saves/savesbackup.h"

#include "game/cancelflag.h"
#include "game/foldertree.h"
#include "game/formatsize.h"
#include "game/gameprofile.h"
#include "game/language.h"
#include "game/pathrevealer.h"
#include "game/workertask.h"
#include "saves/savelayout.h"

#include <QDir>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace Launcher {

Q_LOGGING_CATEGORY(listingLog, "launcher.lists", QtWarningMsg)

namespace {

QVariantMap saveEntryMap(const SaveEntry &entry, bool russian)
{
    return {
        {QStringLiteral("user"), entry.user},
        {QStringLiteral("dir"), entry.dir},
        {QStringLiteral("path"), QDir::toNativeSeparators(entry.path)},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("subtitle"), entry.subtitle},
        {QStringLiteral("detail"), entry.detail},
        {QStringLiteral("icon"),
         entry.icon.isEmpty() ? QString() : QUrl::fromLocalFile(entry.icon).toString()},
        {QStringLiteral("size"), formatSize(entry.size, russian)},
        {QStringLiteral("modified"),
         entry.modified >= 1 ? QDateTime::fromMSecsSinceEpoch(entry.modified) : QDateTime()},
    };
}

QVariantMap backupEntryMap(const BackupEntry &entry, bool russian)
{
    return {
        {QStringLiteral("name"), entry.name},
        {QStringLiteral("path"), QDir::toNativeSeparators(entry.path)},
        {QStringLiteral("size"), formatSize(entry.size, russian)},
        {QStringLiteral("saves"), entry.saves},
        {QStringLiteral("hasTitle"), entry.hasTitle},
        // In UTC: the same moment, which the interface shows in local time, without the C
        // library's look at the system's zone file that a local time costs each of thousands of rows.
        {QStringLiteral("created"), QDateTime::fromMSecsSinceEpoch(entry.created, Qt::UTC)},
        {QStringLiteral("measured"), entry.measured},
        {QStringLiteral("titleKnown"), entry.titleKnown},
        // Its Restore can act at all: the game's saves were found in it. What holds every restore
        // at once is restoreAction, so that it changes no row.
        {QStringLiteral("restorable"), entry.titleKnown && entry.hasTitle},
    };
}

QVariantList backupRows(const QList<BackupEntry> &entries, bool russian)
{
    QVariantList rows;
    rows.reserve(entries.size());
    for (const BackupEntry &entry : entries)
        rows.append(backupEntryMap(entry, russian));
    return rows;
}

} // namespace

SaveManager::SaveManager(QObject *parent)
    : QObject(parent)
{
    // Another launcher's backup or restore ends within seconds to minutes; one look a second
    // costs a lock attempt.
    m_lockRetry.setInterval(1000);
    m_lockRetry.setSingleShot(true);
    connect(&m_lockRetry, &QTimer::timeout, this, &SaveManager::startRepair);
    // The walk's counts and figures are read at this pace, not sent per backup: the window's
    // thread takes them a few times a second, however many backups are measured meanwhile. A
    // walk that ends sooner hands its rows over only once, when it ends.
    m_measuringTick.setInterval(100);
    m_backupsModel->setKeyRole(QStringLiteral("path"));
    connect(&m_measuringTick, &QTimer::timeout, this, &SaveManager::showMeasuring);
    connect(m_lockWatch, &SavesLockWatch::holderChanged, this, &SaveManager::onHolderChanged);
    connect(m_lockWatch, &SavesLockWatch::foldersSeen, this, &SaveManager::followFolders);
}

SaveManager::~SaveManager() = default;

void SaveManager::refresh()
{
    list(Measure::KeptFigures);
}

void SaveManager::onHolderChanged()
{
    Q_EMIT heldElsewhereChanged();
    updateActions();
}

void SaveManager::followFolders(qint64 look, const QByteArray &stamp)
{
    // Another launcher has made a backup, or restored and left a safety copy, or the game has put
    // a title's saves in: the lists follow without a Refresh, however short the hold that made
    // the change (a look may never have caught it). Only that change is new, so the backups
    // measured before keep their figures. Nothing is listed before the page first asked, and a
    // repair that holds the lists lists after it.
    if (look <= m_looksBeforeListing || m_work.operationRunning())
        return;
    if (m_listingState.underWay()) {
        m_stampSeenWhileListing = stamp;
        return;
    }
    if (m_listedStamp && stamp != *m_listedStamp)
        list(Measure::FiguresInMemory);
}

void SaveManager::refreshIfIdle()
{
    // The start's listing (or any other that no page has taken yet, under way or done), one under
    // way, or one that follows the look for a repair or the backup or restore running now, lists
    // the disk as it is now: a second one would only walk it all again.
    if (std::exchange(m_listingUnclaimed, false) || m_listingState.underWay() || m_work.operationRunning() ||
        (holdsTheLists() && m_listAfterRepair))
        return;
    refresh();
}

void SaveManager::refreshFromDisk()
{
    if (!m_profile || m_userDataDir.isEmpty())
        return;
    list(Measure::EveryBackup);
}

void SaveManager::showMeasuring()
{
    if (!m_measuring)
        return;
    // The counts first: the rows' count then reads how far the walk has got, never a total.
    setMeasuring(m_measuring->done, m_measuring->total);
    if (std::optional<QList<BackupEntry>> rows = m_measuring->takeRows())
        showBackupRows(std::move(*rows));
    const QList<BackupEntry> measured = m_measuring->takeMeasured();
    if (!measured.isEmpty())
        fillInFigures(measured);
}

void SaveManager::showBackupRows(QList<BackupEntry> rows)
{
    // A row to be measured again keeps the figures it shows until its new ones come.
    QHash<QString, qsizetype> shown;
    shown.reserve(m_backupEntries.size());
    for (qsizetype i = 0; i < m_backupEntries.size(); ++i)
        shown.insert(m_backupEntries.at(i).path, i);
    m_backupRowOf.clear();
    m_backupRowOf.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        BackupEntry &row = rows[i];
        m_backupRowOf.insert(row.path, i);
        const qsizetype before = shown.value(row.path, -1);
        if (!row.measured && before >= 0 && m_backupEntries.at(before).measured) {
            row = m_backupEntries.at(before);
        } else if (!row.titleKnown && before >= 0 && m_backupEntries.at(before).titleKnown) {
            // Nor does a row the look has told go back to waiting for it (and its Restore with it).
            row.hasTitle = m_backupEntries.at(before).hasTitle;
            row.titleKnown = true;
        }
    }
    m_backupEntries = std::move(rows);
    Q_EMIT backupsChanged();
    applyBackupRows();
}

// Only the rows measured change, each alone: what the window's thread does for the figures
// follows how many were measured since the last tick, however many rows there are.
void SaveManager::fillInFigures(const QList<BackupEntry> &measured)
{
    QVariantList changed;
    changed.reserve(measured.size());
    for (const BackupEntry &entry : measured) {
        const qsizetype row = m_backupRowOf.value(entry.path, -1);
        // A row measured again keeps its figures until its walk tells new ones, not only whether
        // it holds the game's saves.
        if (row < 0 || (!entry.measured && m_backupEntries.at(row).measured))
            continue;
        m_backupEntries[row] = entry;
        changed.append(backupEntryMap(entry, m_russian));
    }
    m_backupsModel->changeEntries(changed);
}

void SaveManager::setMeasuring(int measured, int toMeasure)
{
    if (measured == m_backupsMeasured && toMeasure == m_backupsToMeasure)
        return;
    m_backupsMeasured = measured;
    m_backupsToMeasure = toMeasure;
    Q_EMIT measuringChanged();
}

void SaveManager::list(Measure atLeast)
{
    if (!m_profile || m_userDataDir.isEmpty())
        return;
    m_measure = std::max(m_measure, atLeast);
    m_listingUnclaimed = true;
    // What the repair moves would be listed half-way.
    if (holdsTheLists()) {
        m_listAfterRepair = true;
        return;
    }
    // The walk still under way lists what this one lists again: it stops at its next file.
    if (m_listingCancel)
        *m_listingCancel = true;
    const Cancel cancel = std::make_shared<CancelFlag>(false);
    m_listingCancel = cancel;
    moveListing(ListingState::Event::Started);
    const qint64 request = ++m_generation;
    m_listingRequest = request;
    // What a look began to read before now, this listing reads too.
    m_looksBeforeListing = m_lockWatch->looksStarted();
    m_lockWatch->setFollowingFolders(true);
    m_stampSeenWhileListing.reset();
    const Measure measure = m_measure;
    qCInfo(listingLog).noquote() << QStringLiteral("listing: the saves and backups (%1)")
                                        .arg(QLatin1String(
                                            measure == Measure::EveryBackup   ? "every backup walked"
                                            : measure == Measure::KeptFigures ? "kept figures"
                                                                              : "figures in memory"));

    using SavesListing = std::pair<QByteArray, QList<SaveEntry>>;
    auto *watcher = new QFutureWatcher<SavesListing>(this);
    connect(watcher, &QFutureWatcher<SavesListing>::finished, this,
            [this, watcher, request, cancel, measure] {
                watcher->deleteLater();
                const SavesListing listing = watcher->result();
                applySaves(request, cancel, measure, listing.second, listing.first);
            });
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [userDataDir = m_userDataDir, titleIds = titleIds(), cancel] {
            // Before anything is read: a change after it moves the stamp a later look reads.
            QByteArray stamp = savesStamp(userDataDir);
            return SavesListing{std::move(stamp), listSaves(userDataDir, titleIds, cancel.get())};
        }));
}

void SaveManager::announce(const States &before)
{
    const States now = states();
    if (now.repairing != before.repairing || now.wait != before.wait || now.waitReason != before.waitReason)
        Q_EMIT repairingChanged();
    if (now.changingFiles != before.changingFiles)
        Q_EMIT changingFilesChanged();
    if (now.busy != before.busy)
        Q_EMIT busyChanged();
    updateActions();
}

SavesAction SaveManager::backupAction() const
{
    if (!m_profile)
        return SavesAction::Off;
    if (busy())
        return SavesAction::Busy;
    return savesWait() ? SavesAction::Waits : SavesAction::Acts;
}

SavesAction SaveManager::restoreAction() const
{
    // While the game runs a restore is refused with words of its own (restore).
    if (m_locked && backupAction() != SavesAction::Busy)
        return SavesAction::Off;
    return backupAction();
}

void SaveManager::updateActions()
{
    const std::pair actions{backupAction(), restoreAction()};
    if (actions == m_actions)
        return;
    m_actions = actions;
    Q_EMIT actionsChanged();
}

void SaveManager::setRepair(Repair repair, std::optional<WorkState::Event> work,
                            const std::optional<LockFailure> &lockFailure)
{
    const States before = states();
    m_repair = repair;
    if (work)
        m_work.move(*work);
    if (lockFailure)
        m_lockFailure = *lockFailure;
    announce(before);
}

void SaveManager::moveWork(WorkState::Event event)
{
    const States before = states();
    m_work.move(event);
    announce(before);
}

QString SaveManager::repairWaitReason() const
{
    if (!RepairState::toldWhy(m_repair))
        return {};
    return lockFailureText(m_lockFailure,
                           pickText(m_russian, "с этими сохранениями работает другой лаунчер",
                                    "another launcher is using these saves"),
                           m_russian);
}

void SaveManager::startRepair()
{
    if (!holdsTheLists() && !waitsForTheLock())
        return;
    if (!WorkState::allows(m_work.work(), WorkState::Event::RepairStarted) || !m_profile)
        return;
    setRepair(m_repair, WorkState::Event::RepairStarted);
    const qint64 serial = m_gameSerial;
    const Cancel cancel = std::make_shared<CancelFlag>(false);
    m_repairCancel = cancel;
    // The look reads one status per backup: on the pool, never on the window's thread.
    runWorkerTask<RepairOutcome>(
        this,
        [userDataDir = m_userDataDir, titleIds = titleIds(), move = m_folderMove,
         running = m_gameRunningCheck, cancel, incomplete = m_incompleteBackups,
         removal = m_folderRemoval](const std::function<void()> &found) {
            return lookAndRepair(userDataDir, titleIds, incomplete, QDateTime::currentDateTime(), move,
                                 cancel.get(), running, found, removal);
        },
        // Told as soon as the look has found something: the page says what it waits for while
        // the repair works.
        [this, serial] {
            if (serial == m_gameSerial && m_repair == Repair::Checking)
                setRepair(Repair::Due);
        },
        [this, serial, cancel, gameName = m_profile->gameName,
         userDataDir = m_userDataDir](const RepairOutcome &outcome) {
            if (*cancel) {
                setRepair(m_repair, WorkState::Event::RepairEnded);
                return; // the window has closed: nothing is told, and the next start tells it
            }
            onRepairEnded(serial, gameName, userDataDir, outcome);
        });
}

bool SaveManager::waitForTheLook(std::function<void()> request)
{
    if (m_repair != Repair::Checking)
        return false;
    if (!m_afterTheLook)
        m_afterTheLook = std::move(request);
    return true;
}

void SaveManager::onRepairEnded(qint64 serial, const QString &gameName, const QString &userDataDir,
                                const RepairOutcome &outcome)
{
    using Kind = RepairOutcome::Kind;
    const bool toTell = outcome.report.anything();
    if (serial != m_gameSerial) {
        // Of the game chosen before: what it did is still told, naming that game; the game
        // chosen now may wait for it.
        if (toTell)
            tellRepair(outcome.notices, gameName, userDataDir);
        setRepair(m_repair, WorkState::Event::RepairEnded);
        startRepair();
        return;
    }
    Repair next = Repair::None;
    if (outcome.kind == Kind::WaitForGame)
        next = Repair::WaitingForGame;
    else if (outcome.kind == Kind::WaitForLock)
        next = RepairState::lockWait(outcome.report);
    else if (outcome.kind == Kind::WaitForThisLauncher) {
        next = Repair::WaitingForThisLauncher;
        forgetWhatOwnWorkMayHaveMade();
    }
    setRepair(next, WorkState::Event::RepairEnded, outcome.report.lockFailure);
    if (next == Repair::None)
        m_incompleteBackups = {};
    if (waitsForTheLock())
        m_lockRetry.start();
    if (toTell)
        tellRepair(outcome.notices, {}, userDataDir);
    // While this launcher's own work holds the saves, a listing would only meet its copy again.
    if (next != Repair::WaitingForThisLauncher && (std::exchange(m_listAfterRepair, false) || toTell))
        list(Measure::KeptFigures);
    // A backup or restore asked during the look: made now, or refused as it would have been
    // while a repair is due or waits.
    if (const std::function<void()> request = std::exchange(m_afterTheLook, {}))
        request();
}

void SaveManager::tellRepair(const QList<SavesRepairReport> &notices, const QString &gameName,
                             const QString &userDataDir)
{
    // Each its own message, oldest first, each waiting until seen; the page keeps the latest.
    for (const SavesRepairReport &report : notices) {
        const RepairNotices::Notice *notice = m_notices->tell(report, gameName, userDataDir);
        if (!notice)
            continue;
        // The message first: a page that shows the notice as it changes finds the message it tells.
        Q_EMIT operationFinished(notice->report.settledEverything(), repairNotice(), notice->serial);
        Q_EMIT repairNoticeChanged();
    }
}

void SaveManager::noticeShown(qint64 notice)
{
    if (m_notices->shown(notice))
        Q_EMIT noticeSeen(notice);
}

QString SaveManager::repairNotice() const
{
    const std::optional<RepairNotices::Notice> &notice = m_notices->current();
    if (!notice)
        return {};
    const QString text = repairMessage(notice->report, m_russian);
    if (notice->gameName.isEmpty())
        return text;
    return QStringLiteral("%1: %2").arg(notice->gameName, text);
}

bool SaveManager::repairNoticeOk() const
{
    const std::optional<RepairNotices::Notice> &notice = m_notices->current();
    return notice && notice->report.settledEverything();
}

void SaveManager::dismissRepairNotice()
{
    const qint64 serial = m_notices->dismiss();
    if (!serial)
        return;
    noticeShown(serial);
    Q_EMIT repairNoticeChanged();
}

bool SaveManager::askRestore(const QString &backupPath)
{
    const auto listed = std::find_if(m_backupEntries.cbegin(), m_backupEntries.cend(),
                                     [&backupPath](const BackupEntry &entry) {
                                         return QDir::toNativeSeparators(entry.path) == backupPath;
                                     });
    if (listed == m_backupEntries.cend())
        return false;
    if (restoreAction() == SavesAction::Waits) {
        Q_EMIT refusedWhileWaiting();
        return false;
    }
    const QVariantMap choice = backupEntryMap(*listed, m_russian);
    if (restoreAsked() && m_restoreQuestion->backup == choice)
        return true;
    m_restoreQuestion = RestoreQuestion{choice};
    Q_EMIT restoreChoiceChanged();
    return true;
}

void SaveManager::confirmRestore()
{
    if (!restoreAsked())
        return;
    m_restoreQuestion->asked = false;
    Q_EMIT restoreChoiceChanged();
    restore(m_restoreQuestion->backup.value(QStringLiteral("path")).toString());
}

void SaveManager::cancelRestore()
{
    if (!restoreAsked())
        return;
    m_restoreQuestion->asked = false;
    Q_EMIT restoreChoiceChanged();
}

void SaveManager::forgetWhatOwnWorkMayHaveMade()
{
    // Looked at afresh by a listing once that work has ended.
    m_incompleteBackups = {};
    m_backupsSettleAsked = false;
    m_listAfterRepair = true;
}

void SaveManager::setLaunchPreparing(bool preparing)
{
    m_launchPreparing = preparing;
    // The copy has let the saves go by the time its launch moves on.
    if (!preparing && m_repair == Repair::WaitingForThisLauncher)
        startRepair();
}

void SaveManager::retryRepair()
{
    if (m_repair != Repair::WaitingForGame)
        return;
    setRepair(Repair::Due);
    startRepair();
}

bool SaveManager::acceptListing(qint64 request, const Cancel &cancel)
{
    if (request != m_listingRequest)
        return false; // a later listing runs and ends the busy state
    if (request != m_generation || *cancel) {
        // The game changed while it ran and no listing of the new one was asked for, or the
        // jobs were cancelled.
        moveListing(ListingState::Event::Dropped);
        return false;
    }
    return true;
}

void SaveManager::applySaves(qint64 request, const Cancel &cancel, Measure measure,
                             const QList<SaveEntry> &saves, const QByteArray &stamp)
{
    if (!acceptListing(request, cancel))
        return;
    m_saveEntries = saves;
    moveListing(ListingState::Event::SavesListed);
    // The backups' rows stay as they are until their listing tells them.
    publishChange(Lists::Saves);

    // The saves are shown; the backups, which may be many and large, are measured after them
    // rather than beside them, so that both never compete for the disk.
    m_measuring = std::make_shared<BackupsProgress>();
    m_measuringTick.start();
    auto *watcher = new QFutureWatcher<BackupListing>(this);
    connect(watcher, &QFutureWatcher<BackupListing>::finished, this, [this, watcher, request, cancel] {
        watcher->deleteLater();
        applyBackups(request, cancel, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(),
        [userDataDir = m_userDataDir, titleIds = titleIds(), cancel, measure, stamp, russian = m_russian,
         progress = m_measuring, beforeWalk = m_beforeBackupWalk,
         measured =
             measure == Measure::FiguresInMemory ? m_backupMeasurements : BackupMeasurements()]() mutable {
            BackupListing listing;
            listing.stamp = stamp + backupsStamp(userDataDir);
            BackupsMeasuring measuring;
            measuring.figures = measure == Measure::EveryBackup ? KeptFigures::Ignored : KeptFigures::Used;
            measuring.progress = progress.get();
            measuring.beforeWalk = beforeWalk;
            listing.backups =
                listBackups(userDataDir, titleIds, &measured, cancel.get(), &listing.incomplete, measuring);
            listing.measured = std::move(measured);
            // Built here rather than on the window's thread, where thousands of
            // rows would hold its frames up.
            listing.rows = backupRows(listing.backups, russian);
            listing.russian = russian;
            listing.measure = measure;
            return listing;
        }));
}

void SaveManager::applyBackups(qint64 request, const Cancel &cancel, const BackupListing &listing)
{
    if (!acceptListing(request, cancel))
        return;
    m_backupEntries = listing.backups;
    m_backupMeasurements = listing.measured;
    if (listing.measure >= m_measure)
        m_measure = Measure::FiguresInMemory;
    m_listedStamp = listing.stamp;
    moveListing(ListingState::Event::BackupsListed);
    // The language may have changed while it ran.
    publishChange(Lists::Both, listing.russian == m_russian ? std::optional(listing.rows) : std::nullopt);
    // What the listing met incomplete among the backups is settled by a look of its own, which
    // holds backups, restores and Play as the start's look does, then lists again.
    // A repair that waits settles them when it runs.
    if (listing.incomplete.any() && m_repair == Repair::None && !std::exchange(m_backupsSettleAsked, true)) {
        m_incompleteBackups = listing.incomplete;
        m_listAfterRepair = true;
        setRepair(Repair::Checking);
        startRepair();
    }
    // What a look found while this listing ran may be newer than what it read.
    if (const std::optional<QByteArray> seen = std::exchange(m_stampSeenWhileListing, std::nullopt))
        followFolders(m_lockWatch->looksStarted(), *seen);
}

void SaveManager::moveListing(ListingState::Event event)
{
    using Tell = ListingState::Tell;
    const ListingState::Told told = m_listingState.move(event);
    if (told.testFlag(Tell::MeasuringEnds)) {
        m_measuringTick.stop();
        m_measuring.reset();
        m_backupRowOf.clear();
        setMeasuring(0, 0);
    }
    if (told.testFlag(Tell::Busy))
        Q_EMIT busyChanged();
    if (told.testFlag(Tell::BackupsLoading))
        Q_EMIT backupsLoadingChanged();
    updateActions();
}

void SaveManager::backupNow()
{
    if (waitForTheLook([this] { backupNow(); }))
        return;
    // A backup during the repair would copy its leftovers; beside another launcher's work it
    // would fail on its lock.
    const SavesAction action = backupAction();
    if (action == SavesAction::Waits)
        Q_EMIT refusedWhileWaiting();
    if (action != SavesAction::Acts)
        return;
    // The launch holds the saves for its own copy: a backup now would either fail on this
    // launcher's own lock or take the saves from that copy.
    if (m_launchPreparing) {
        Q_EMIT operationFinished(
            false, noBackupMessage(SavesFailure::of(SavesFailure::Kind::LaunchCopying), m_russian));
        return;
    }
    runOperation([userDataDir = m_userDataDir, titleIds = titleIds(), russian = m_russian,
                  clock = m_clock](const CancelFlag *cancel) {
        QString path;
        SavesFailure failure;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok = createSavesBackup(userDataDir, titleIds, QStringLiteral("_launcher"), &path, &failure,
                                          now, cancel);
        return OperationResult{
            ok, ok ? backupMessage(path, russian) : noBackupMessage(failure, russian), {}, {}};
    });
}

void SaveManager::restore(const QString &backupPath)
{
    if (waitForTheLook([this, backupPath] { restore(backupPath); }))
        return;
    switch (restoreAction()) {
    case SavesAction::Acts:
        break;
    case SavesAction::Busy:
        return;
    case SavesAction::Waits:
        Q_EMIT refusedWhileWaiting();
        return;
    case SavesAction::Off:
        if (m_profile)
            Q_EMIT operationFinished(false, closeTheGameText(m_russian));
        return;
    }
    runOperation([userDataDir = m_userDataDir, titleIds = titleIds(),
                  path = QDir::fromNativeSeparators(backupPath), russian = m_russian, clock = m_clock,
                  move = m_folderMove, running = m_gameRunningCheck,
                  removal = m_folderRemoval](const CancelFlag *cancel) {
        RestoreReport report;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok =
            restoreBackup(userDataDir, titleIds, path, &report, now, move, cancel, running, removal);
        // The journal that it leaves for set-aside saves that could go nowhere is settled by a
        // repair of this run too: what this notice says is not told again as a restore cut short.
        SavesRepairReport told;
        told.completed = report.restored;
        told.asideLeft = report.asideLeft;
        told.keptAsBackups = report.keptAsBackups;
        return OperationResult{ok, restoreMessage(ok, report, russian), userDataDir, told};
    });
}

void SaveManager::runOperation(std::function<OperationResult(const CancelFlag *cancel)> task)
{
    moveWork(WorkState::Event::OperationStarted);
    const Cancel cancel = std::make_shared<CancelFlag>(false);
    m_operationCancel = cancel;
    auto *watcher = new QFutureWatcher<OperationResult>(this);
    connect(watcher, &QFutureWatcher<OperationResult>::finished, this, [this, watcher, cancel] {
        watcher->deleteLater();
        const OperationResult result = watcher->result();
        moveWork(WorkState::Event::OperationEnded);
        startRepair(); // the one due for a game chosen meanwhile
        if (*cancel)
            return;
        if (result.told.anything())
            m_notices->addTold(result.userDataDir, result.told);
        Q_EMIT operationFinished(result.ok, result.message);
        // Only the launcher's own change is new: the other backups keep their measurements.
        list(Measure::FiguresInMemory);
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [task = std::move(task), cancel] { return task(cancel.get()); }));
}

void SaveManager::cancelJobs()
{
    for (const Cancel &cancel : {m_listingCancel, m_operationCancel, m_repairCancel}) {
        if (cancel)
            *cancel = true;
    }
    m_notices->cancel();
    m_lockRetry.stop();
    m_lockWatch->stop(); // the program closes: nothing lists again
}

bool SaveManager::reveal(const QString &path) const
{
    return PathRevealer::instance().reveal(QDir::fromNativeSeparators(path));
}

QVariantList SaveManager::saves() const
{
    return m_savesView;
}

QVariantList SaveManager::backups() const
{
    return backupRows(m_backupEntries, m_russian);
}

QString SaveManager::savesRoot() const
{
    if (m_userDataDir.isEmpty())
        return {};
    return QDir::toNativeSeparators(savesFolder(m_userDataDir));
}

QString SaveManager::backupsRoot() const
{
    if (m_userDataDir.isEmpty())
        return {};
    return QDir::toNativeSeparators(backupsFolder(m_userDataDir));
}

QString SaveManager::totalSize() const
{
    // "0 B" before the listing would read as saves that are gone.
    if (!m_listingState.savesListed())
        return QStringLiteral("\u2026");
    qint64 total = 0;
    for (const SaveEntry &entry : m_saveEntries)
        total += entry.size;
    return formatSize(total, m_russian);
}

void SaveManager::setGame(const GameProfile *profile, const QString &userDataDir)
{
    // A listing still running for the previous game must not fill the new one's lists.
    ++m_generation;
    if (m_listingCancel)
        *m_listingCancel = true;
    m_profile = profile;
    m_userDataDir = userDataDir;
    m_saveEntries.clear();
    m_backupEntries.clear();
    m_backupMeasurements.clear();
    m_measure = Measure::KeptFigures;
    m_listedStamp.reset();
    m_stampSeenWhileListing.reset();
    m_looksBeforeListing = std::numeric_limits<qint64>::max();
    moveListing(ListingState::Event::GameChanged);
    publishChange();
    // A restore asked for among the last game's backups is no answer for this one's.
    if (std::exchange(m_restoreQuestion, std::nullopt))
        Q_EMIT restoreChoiceChanged();
    ++m_gameSerial;
    m_listAfterRepair = false;
    m_incompleteBackups = {};
    m_backupsSettleAsked = false;
    m_afterTheLook = {};
    m_lockRetry.stop();
    m_lockWatch->watchLockOf(profile ? userDataDir : QString());
    // Before anything lists, copies or restores these saves, whatever a launcher stopped half-way
    // left in them is settled. Both the look and the work wait for the event loop and run on the
    // pool, so that the window shows first, and for a running backup or restore of the previous
    // choice (maybe of the same folder), not to be taken for one cut short.
    const bool toLook = profile && !userDataDir.isEmpty();
    setRepair(toLook ? Repair::Checking : Repair::None);
    if (toLook)
        QMetaObject::invokeMethod(this, &SaveManager::startRepair, Qt::QueuedConnection);
}

void SaveManager::setLocked(bool locked)
{
    m_locked = locked;
    Q_EMIT busyChanged();
    updateActions();
}

void SaveManager::setRussian(bool russian)
{
    if (russian == m_russian)
        return;
    m_russian = russian;
    publishChange(); // the size texts
    if (m_notices->current())
        Q_EMIT repairNoticeChanged();
    if (!repairWaitReason().isEmpty())
        Q_EMIT repairingChanged();
}

// The saves' list is built once per change rather than at every read: the page binds to it in
// several places, and a player may have thousands of saves.
void SaveManager::publishChange(Lists lists, std::optional<QVariantList> backupRows)
{
    m_savesView.clear();
    m_savesView.reserve(m_saveEntries.size());
    for (const SaveEntry &entry : std::as_const(m_saveEntries))
        m_savesView.append(saveEntryMap(entry, m_russian));
    if (lists == Lists::Both)
        Q_EMIT backupsChanged();
    Q_EMIT changed();
    if (lists == Lists::Both)
        applyBackupRows(std::move(backupRows));
}

void SaveManager::applyBackupRows(std::optional<QVariantList> rows)
{
    m_backupsModel->setRows(rows ? *rows : backups());
}

void SaveManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void SaveManager::setFolderRemoval(TreeRemoval removal)
{
    m_folderRemoval = std::move(removal);
}

void SaveManager::setFolderMove(FolderMove move)
{
    m_folderMove = std::move(move);
}

void SaveManager::setGameRunningCheck(GameRunningCheck check)
{
    m_gameRunningCheck = std::move(check);
}

QStringList SaveManager::titleIds() const
{
    return m_profile ? m_profile->titleIds : QStringList();
}

} // namespace Launcher
