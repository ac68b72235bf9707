#include "saves/savemanager.h"

#include "game/fileutils.h"
#include "game/gameprofile.h"
#include "game/language.h"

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

QString restoreMessage(bool ok, const RestoreReport &report, bool russian)
{
    const QString safetyCopy = QDir::toNativeSeparators(report.safetyCopy);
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

} // namespace

SaveManager::SaveManager(QObject *parent)
    : QObject(parent)
{
}

SaveManager::~SaveManager() = default;

void SaveManager::refresh()
{
    if (!m_profile || m_userDataDir.isEmpty())
        return;
    m_listing = true;
    Q_EMIT busyChanged();
    const qint64 request = ++m_generation;
    m_listingRequest = request;

    auto *watcher = new QFutureWatcher<Listing>(this);
    connect(watcher, &QFutureWatcher<Listing>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        applyListing(request, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [userDataDir = m_userDataDir, titleIds = titleIds(),
                                                          measured = m_backupMeasurements]() mutable {
            Listing listing;
            listing.backups = listBackups(userDataDir, titleIds, &measured);
            listing.saves = listSaves(userDataDir, titleIds);
            listing.measured = std::move(measured);
            return listing;
        }));
}

void SaveManager::applyListing(qint64 request, const Listing &listing)
{
    if (request != m_listingRequest)
        return; // a later listing runs and ends the busy state
    if (request != m_generation) {
        // The game changed while it ran and no listing of the new one was asked for.
        m_listing = false;
        Q_EMIT busyChanged();
        return;
    }
    m_saveEntries = listing.saves;
    m_backupEntries = listing.backups;
    m_backupMeasurements = listing.measured;
    m_listing = false;
    Q_EMIT busyChanged();
    Q_EMIT changed();
}

void SaveManager::backupNow()
{
    if (!m_profile || busy())
        return;
    runOperation([userDataDir = m_userDataDir, russian = m_russian, clock = m_clock] {
        QString path;
        QString error;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok = createBackup(userDataDir, QStringLiteral("_launcher"), &path, &error, now);
        return OperationResult{ok, backupMessage(ok, ok ? path : error, russian)};
    });
}

void SaveManager::restore(const QString &backupPath)
{
    if (!m_profile || busy())
        return;
    if (m_locked) {
        Q_EMIT operationFinished(
            false, pickText(m_russian, QStringLiteral("Закройте игру перед восстановлением сохранений."),
                            QStringLiteral("Close the game before restoring saves.")));
        return;
    }
    runOperation([userDataDir = m_userDataDir, titleIds = titleIds(),
                  path = QDir::fromNativeSeparators(backupPath), russian = m_russian, clock = m_clock,
                  move = m_folderMove] {
        RestoreReport report;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const bool ok = restoreBackup(userDataDir, titleIds, path, &report, now, move);
        return OperationResult{ok, restoreMessage(ok, report, russian)};
    });
}

void SaveManager::runOperation(std::function<OperationResult()> task)
{
    m_operationRunning = true;
    Q_EMIT busyChanged();
    auto *watcher = new QFutureWatcher<OperationResult>(this);
    connect(watcher, &QFutureWatcher<OperationResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const OperationResult result = watcher->result();
        m_operationRunning = false;
        Q_EMIT busyChanged();
        Q_EMIT operationFinished(result.ok, result.message);
        refresh();
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}

bool SaveManager::reveal(const QString &path) const
{
    return revealInExplorer(QDir::fromNativeSeparators(path));
}

QVariantList SaveManager::saves() const
{
    QVariantList list;
    list.reserve(m_saveEntries.size());
    for (const SaveEntry &entry : m_saveEntries)
        list.append(saveEntryMap(entry, m_russian));
    return list;
}

QVariantList SaveManager::backups() const
{
    QVariantList list;
    list.reserve(m_backupEntries.size());
    for (const BackupEntry &entry : m_backupEntries)
        list.append(backupEntryMap(entry, m_russian));
    return list;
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
    m_profile = profile;
    m_userDataDir = userDataDir;
    m_saveEntries.clear();
    m_backupEntries.clear();
    m_backupMeasurements.clear();
    Q_EMIT changed();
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
    Q_EMIT changed(); // the size texts
}

void SaveManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void SaveManager::setFolderMove(FolderMove move)
{
    m_folderMove = std::move(move);
}

QStringList SaveManager::titleIds() const
{
    return m_profile ? m_profile->titleIds : QStringList();
}

} // namespace Launcher
