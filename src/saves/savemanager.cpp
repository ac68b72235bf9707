#include "saves/savemanager.h"
#include "saves/savesbackup.h"

#include "game/fileutils.h"
#include "game/gameprofile.h"
#include "game/language.h"
#include "game/pathrevealer.h"

#include <QDir>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QUrl>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace Launcher {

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
        {QStringLiteral("created"), QDateTime::fromMSecsSinceEpoch(entry.created)},
    };
}

QString backupMessage(bool ok, const QString &detail, bool russian)
{
    if (ok)
        return pickText(russian, QStringLiteral("Копия создана: %1"), QStringLiteral("Backup created: %1"))
            .arg(QDir::toNativeSeparators(detail));
    return pickText(russian, QStringLiteral("Копия не создана: %1"), QStringLiteral("No backup was made: %1"))
        .arg(detail);
}

QString closeTheGameText(bool russian)
{
    return pickText(russian, QStringLiteral("Закройте игру перед восстановлением сохранений."),
                    QStringLiteral("Close the game before restoring saves."));
}

// The saves set aside that the safety copy does not hold whole, kept as backups of their own.
QString keptAsideText(const RestoreReport &report, bool russian)
{
    QStringList kept;
    for (const QString &path : report.keptAsBackups)
        kept.append(pathForMessage(path));
    return pickText(
               russian,
               QStringLiteral(" Прежние сохранения, которых нет в копии, оставлены как резервные копии: %1."),
               QStringLiteral(" Previous saves the copy does not hold were kept as backups: %1."))
        .arg(kept.join(QStringLiteral(", ")));
}

QString restoreMessage(bool ok, const RestoreReport &report, bool russian)
{
    if (!report.keptAsBackups.isEmpty()) {
        RestoreReport rest = report;
        rest.keptAsBackups.clear();
        return restoreMessage(ok, rest, russian) + keptAsideText(report, russian);
    }
    const QString safetyCopy = pathForMessage(report.safetyCopy);
    if (!ok && report.gameRunning && report.restored.isEmpty())
        return closeTheGameText(russian);
    if (ok && safetyCopy.isEmpty())
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежних сохранений не было."),
                        QStringLiteral("Saves restored. There were no previous saves."));
    if (ok)
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежние скопированы в %1"),
                        QStringLiteral("Saves restored. The previous ones are in %1"))
            .arg(safetyCopy);
    if (report.restored.isEmpty())
        return pickText(russian, QStringLiteral("Восстановление не выполнено: %1"),
                        QStringLiteral("Nothing was restored: %1"))
            .arg(report.error);

    // Earlier items are already in place: saying "nothing" would hide that the saves now mix two times.
    const QString separator = QStringLiteral(", ");
    QString text =
        pickText(russian,
                 QStringLiteral(
                     "Сохранения восстановлены частично. Восстановлены: %1. Не восстановлены: %2 (%3)."),
                 QStringLiteral("Saves partly restored. Restored: %1. Not restored: %2 (%3)."))
            .arg(report.restored.join(separator), report.notRestored.join(separator), report.error);
    if (!safetyCopy.isEmpty())
        text += QLatin1Char(' ') + pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                                            QStringLiteral("The previous ones are in %1"))
                                       .arg(safetyCopy);
    return text;
}

// One notice for everything the start repaired; ok unless something could not be settled.
QString repairMessage(const SavesRepairReport &report, bool russian)
{
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (!report.lockError.isEmpty())
        parts.append(pickText(russian,
                              QStringLiteral("Не удалось проверить сохранения после прерванной работы: %1."),
                              QStringLiteral("The saves could not be checked for interrupted work: %1."))
                         .arg(report.lockError));
    if (!report.journalProblem.isEmpty()) {
        const QString kept = pathForMessage(report.setAsideJournal);
        parts.append(
            kept.isEmpty()
                ? pickText(russian,
                           QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                          "поэтому ничего не изменено."),
                           QStringLiteral("The record of an interrupted restore of the saves cannot be used "
                                          "(%1), so nothing was changed."))
                      .arg(report.journalProblem)
                : pickText(russian,
                           QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                          "поэтому ничего не изменено; она отложена в %2."),
                           QStringLiteral("The record of an interrupted restore of the saves cannot be used "
                                          "(%1), so nothing was changed; it was set aside as %2."))
                      .arg(report.journalProblem, kept));
    }
    if (!report.completed.isEmpty())
        parts.append(pickText(russian, QStringLiteral("Прерванное восстановление сохранений завершено: %1."),
                              QStringLiteral("An interrupted restore of the saves was completed: %1."))
                         .arg(report.completed.join(separator)));
    if (!report.undone.isEmpty())
        parts.append(pickText(russian,
                              QStringLiteral("Прерванное восстановление сохранений отменено, сохранения "
                                             "остались прежними: %1."),
                              QStringLiteral("An interrupted restore of the saves was undone, the saves are "
                                             "as they were: %1."))
                         .arg(report.undone.join(separator)));
    if (!report.gameWroteAnew.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("Прерванное восстановление сохранений отменено, но игра уже создала "
                                    "заново %1: там только её новые сохранения, прежние оставлены как "
                                    "резервная копия."),
                     QStringLiteral("An interrupted restore of the saves was undone, but the game had "
                                    "made %1 anew: it holds only the game's new saves, the previous "
                                    "ones were kept as a backup."))
                .arg(report.gameWroteAnew.join(separator)));
    if (!report.missing.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("После прерванного восстановления сохранений нет ни восстановленных, "
                                    "ни прежних сохранений: %1."),
                     QStringLiteral("After an interrupted restore, neither the restored nor the previous "
                                    "saves are there: %1."))
                .arg(report.missing.join(separator)));
    if (!report.failed.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("Прерванное восстановление сохранений не удалось завершить: %1 (%2)."),
                     QStringLiteral("An interrupted restore of the saves could not be finished: %1 (%2)."))
                .arg(report.failed.join(separator), report.error));
    if (!report.keptAsBackups.isEmpty()) {
        QStringList kept;
        for (const QString &path : report.keptAsBackups)
            kept.append(pathForMessage(path));
        parts.append(pickText(russian,
                              QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как "
                                             "резервные копии: %1."),
                              QStringLiteral("Saves found beside the current ones were kept as backups: %1."))
                         .arg(kept.join(separator)));
    }
    if (!report.safetyCopy.isEmpty() && (!report.completed.isEmpty() || !report.missing.isEmpty()))
        parts.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                              QStringLiteral("The previous ones are in %1"))
                         .arg(pathForMessage(report.safetyCopy)));
    return parts.join(QLatin1Char(' '));
}

} // namespace

SaveManager::SaveManager(QObject *parent)
    : QObject(parent)
{
}

SaveManager::~SaveManager() = default;

void SaveManager::refresh()
{
    list(true);
}

void SaveManager::list(bool measureAfresh)
{
    if (!m_profile || m_userDataDir.isEmpty())
        return;
    m_measureAfresh = m_measureAfresh || measureAfresh;
    // What the repair moves would be listed half-way.
    if (m_repair == Repair::Due) {
        m_listAfterRepair = true;
        return;
    }
    // The walk still under way lists what this one lists again: it stops at its next file.
    if (m_listingCancel)
        *m_listingCancel = true;
    const Cancel cancel = std::make_shared<CancelFlag>(false);
    m_listingCancel = cancel;
    setListing(true, true);
    const qint64 request = ++m_generation;
    m_listingRequest = request;

    auto *watcher = new QFutureWatcher<QList<SaveEntry>>(this);
    connect(watcher, &QFutureWatcher<QList<SaveEntry>>::finished, this, [this, watcher, request, cancel] {
        watcher->deleteLater();
        applySaves(request, cancel, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [userDataDir = m_userDataDir, titleIds = titleIds(), cancel] {
                                             return listSaves(userDataDir, titleIds, cancel.get());
                                         }));
}

void SaveManager::setRepair(Repair repair, bool running)
{
    const bool wasRepairing = repairing();
    const bool wasBusy = busy();
    m_repair = repair;
    m_repairRunning = running;
    if (repairing() != wasRepairing)
        Q_EMIT repairingChanged();
    if (busy() != wasBusy)
        Q_EMIT busyChanged();
}

void SaveManager::startRepair()
{
    if (m_repair != Repair::Due || m_repairRunning || m_operationRunning)
        return;
    m_repairRunning = true;
    struct Outcome
    {
        bool deferred = false;
        SavesRepairReport report;
    };
    const qint64 serial = m_gameSerial;
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        if (serial != m_gameSerial) {
            // Of the game chosen before: the one chosen now may wait for it.
            setRepair(m_repair, false);
            startRepair();
            return;
        }
        setRepair(outcome.deferred ? Repair::Deferred : Repair::None, false);
        if (!outcome.deferred && outcome.report.anything()) {
            const SavesRepairReport &report = outcome.report;
            Q_EMIT operationFinished(report.failed.isEmpty() && report.missing.isEmpty() &&
                                         report.lockError.isEmpty() && report.journalProblem.isEmpty(),
                                     repairMessage(report, m_russian));
        }
        if (std::exchange(m_listAfterRepair, false) || (!outcome.deferred && outcome.report.anything()))
            list(true);
    });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [userDataDir = m_userDataDir, titleIds = titleIds(),
                                                          move = m_folderMove, running = m_gameRunningCheck] {
            // A game that runs may write its saves while they are moved: the repair waits for its end.
            if (running && running())
                return Outcome{true, {}};
            return Outcome{false,
                           Launcher::repairSaves(userDataDir, titleIds, QDateTime::currentDateTime(), move)};
        }));
}

void SaveManager::retryRepair()
{
    if (m_repair != Repair::Deferred)
        return;
    setRepair(Repair::Due, m_repairRunning);
    startRepair();
}

bool SaveManager::acceptListing(qint64 request, const Cancel &cancel)
{
    if (request != m_listingRequest)
        return false; // a later listing runs and ends the busy state
    if (request != m_generation || *cancel) {
        // The game changed while it ran and no listing of the new one was asked for, or the
        // jobs were cancelled.
        setListing(false, false);
        return false;
    }
    return true;
}

void SaveManager::applySaves(qint64 request, const Cancel &cancel, const QList<SaveEntry> &saves)
{
    if (!acceptListing(request, cancel))
        return;
    m_saveEntries = saves;
    setListing(false, true);
    publishChange();

    // The saves are shown; the backups, which may be many and large, are measured after them
    // rather than beside them, so that both never compete for the disk.
    const bool afresh = m_measureAfresh;
    auto *watcher = new QFutureWatcher<BackupListing>(this);
    connect(watcher, &QFutureWatcher<BackupListing>::finished, this, [this, watcher, request, cancel] {
        watcher->deleteLater();
        applyBackups(request, cancel, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(),
                          [userDataDir = m_userDataDir, titleIds = titleIds(), cancel, afresh,
                           measured = afresh ? BackupMeasurements() : m_backupMeasurements]() mutable {
                              BackupListing listing;
                              listing.backups = listBackups(userDataDir, titleIds, &measured, cancel.get());
                              listing.measured = std::move(measured);
                              listing.afresh = afresh;
                              return listing;
                          }));
}

void SaveManager::applyBackups(qint64 request, const Cancel &cancel, const BackupListing &listing)
{
    if (!acceptListing(request, cancel))
        return;
    m_backupEntries = listing.backups;
    m_backupMeasurements = listing.measured;
    if (listing.afresh)
        m_measureAfresh = false;
    setListing(false, false);
    publishChange();
}

void SaveManager::setListing(bool listing, bool backupsLoading)
{
    // A start is told also when busy was set already: the interface counts on a notify per request.
    if (listing != m_listing || listing) {
        m_listing = listing;
        Q_EMIT busyChanged();
    }
    if (backupsLoading != m_backupsLoading) {
        m_backupsLoading = backupsLoading;
        Q_EMIT backupsLoadingChanged();
    }
}

void SaveManager::backupNow()
{
    // A backup during the repair would copy its leftovers.
    if (!m_profile || busy() || repairing())
        return;
    runOperation([userDataDir = m_userDataDir, titleIds = titleIds(), russian = m_russian,
                  clock = m_clock](const CancelFlag *cancel) {
        QString path;
        QString error;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok =
            createSavesBackup(userDataDir, titleIds, QStringLiteral("_launcher"), &path, &error, now, cancel);
        return OperationResult{ok, backupMessage(ok, ok ? path : error, russian)};
    });
}

void SaveManager::restore(const QString &backupPath)
{
    if (!m_profile || busy())
        return;
    if (m_locked) {
        Q_EMIT operationFinished(false, closeTheGameText(m_russian));
        return;
    }
    if (repairing())
        return;
    runOperation([userDataDir = m_userDataDir, titleIds = titleIds(),
                  path = QDir::fromNativeSeparators(backupPath), russian = m_russian, clock = m_clock,
                  move = m_folderMove, running = m_gameRunningCheck](const CancelFlag *cancel) {
        RestoreReport report;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok = restoreBackup(userDataDir, titleIds, path, &report, now, move, cancel, running);
        return OperationResult{ok, restoreMessage(ok, report, russian)};
    });
}

void SaveManager::runOperation(std::function<OperationResult(const CancelFlag *cancel)> task)
{
    m_operationRunning = true;
    Q_EMIT busyChanged();
    const Cancel cancel = std::make_shared<CancelFlag>(false);
    m_operationCancel = cancel;
    auto *watcher = new QFutureWatcher<OperationResult>(this);
    connect(watcher, &QFutureWatcher<OperationResult>::finished, this, [this, watcher, cancel] {
        watcher->deleteLater();
        const OperationResult result = watcher->result();
        m_operationRunning = false;
        Q_EMIT busyChanged();
        startRepair(); // the one due for a game chosen meanwhile
        if (*cancel)
            return;
        Q_EMIT operationFinished(result.ok, result.message);
        // Only the launcher's own change is new: the other backups keep their measurements.
        list(false);
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [task = std::move(task), cancel] { return task(cancel.get()); }));
}

void SaveManager::cancelJobs()
{
    for (const Cancel &cancel : {m_listingCancel, m_operationCancel}) {
        if (cancel)
            *cancel = true;
    }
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
    return m_backupsView;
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
    m_measureAfresh = true;
    publishChange();
    ++m_gameSerial;
    m_listAfterRepair = false;
    // Before anything lists, copies or restores these saves, whatever a launcher stopped half-way
    // left in them is settled. A look at a few folders says whether there is anything; the work
    // itself waits for the event loop, so that the window shows first, and for a running backup
    // or restore of the previous choice (maybe of the same folder), not to be taken for one cut short.
    const bool due = profile && !userDataDir.isEmpty() &&
                     (needsRepair(userDataDir, titleIds()) || hasLeftoversToRemove(userDataDir, titleIds()));
    setRepair(due ? Repair::Due : Repair::None, m_repairRunning);
    if (due)
        QMetaObject::invokeMethod(this, &SaveManager::startRepair, Qt::QueuedConnection);
}

void SaveManager::setLocked(bool locked)
{
    m_locked = locked;
    Q_EMIT busyChanged();
}

void SaveManager::setRussian(bool russian)
{
    if (russian == m_russian)
        return;
    m_russian = russian;
    publishChange(); // the size texts
}

// The lists are built once per change rather than at every read: the page binds to them in
// several places, and a player may have thousands of saves.
void SaveManager::publishChange()
{
    m_savesView.clear();
    m_savesView.reserve(m_saveEntries.size());
    for (const SaveEntry &entry : std::as_const(m_saveEntries))
        m_savesView.append(saveEntryMap(entry, m_russian));
    m_backupsView.clear();
    m_backupsView.reserve(m_backupEntries.size());
    for (const BackupEntry &entry : std::as_const(m_backupEntries))
        m_backupsView.append(backupEntryMap(entry, m_russian));
    Q_EMIT changed();
}

void SaveManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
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
