/*
 * Gathers system facts, shader cache figures and the game log on the global thread pool and brings
 * each result back to this object through a QFutureWatcher. Every task captures serial numbers
 * when it starts; its finished handler compares them with the current counters, so cache figures
 * overtaken by a game change, a clear or a cancel are dropped. Refreshing, measuring and clearing
 * share one CacheState, which moveCache moves on and turns into signals. Game-related calls have
 * nothing to work on until setContext has been given a game, and setContext itself starts no
 * measurement.
 */
#include "diagnostics/diagnosticsmanager.h"

#include "app/launcherlog.h"
#include "game/cancelflag.h"
#include "game/detection.h"
#include "game/filefailure.h"
#include "game/formatsize.h"
#include "game/language.h"
#include "game/pathrevealer.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "settings/settingsmanager.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Launcher {

// An empty path or a false flag leaves its part of the result at the default. With probeRuntime
// true and collectFacts false, only the Vulkan probe runs of the three computer steps. The stop
// flag reaches the cache step alone, so the other steps run to their end once begun.
DiagnosticsManager::Result gatherDiagnostics(bool probeRuntime, bool collectFacts,
                                             const QString &shaderCacheDir, const QStringList &cacheRoots,
                                             const QString &gameLogPath,
                                             const std::shared_ptr<const CancelFlag> &stop)
{
    DiagnosticsManager::Result result;
    if (probeRuntime && collectFacts)
        result.system = collectSystemInfo();
    if (probeRuntime)
        result.vulkan = probeVulkan();
    if (probeRuntime && collectFacts)
        result.monitors = listMonitors();
    if (!shaderCacheDir.isEmpty())
        result.cache = collectCacheInfo(shaderCacheDir, cacheRoots, stop.get());
    if (!gameLogPath.isEmpty())
        result.gameLog = readGameLogInfo(QDir::fromNativeSeparators(gameLogPath));
    return result;
}

DiagnosticsManager::DiagnosticsManager(QObject *parent)
    : QObject(parent)
{
}

// Running tasks stop at their next file; their watchers go with this object and nothing is
// applied.
DiagnosticsManager::~DiagnosticsManager()
{
    // The tasks hold their own shared pointer to this flag, so it outlives the object and they can
    // still read it.
    m_stop->store(true);
}

QString DiagnosticsManager::localized(const char *russianText, const char *englishText) const
{
    return pickText(m_russian, russianText, englishText);
}

bool DiagnosticsManager::hasGameProfile() const
{
    // A candidate can be set without a profile, and the title ids and the log's file name come
    // from the profile, so both are checked.
    return m_game && m_game->profile;
}

QString DiagnosticsManager::gameLogFilePath() const
{
    return QDir::fromNativeSeparators(logPath());
}

void DiagnosticsManager::setContext(const DetectionCandidate &game, SettingsManager *settings)
{
    // Has to be read before the GameChanged event below moves the state on.
    const bool cacheWasKnown = m_cacheState.known();
    m_game = game;
    m_settings = settings;
    ++m_contextSerial;
    // Outdates every measurement started so far: with m_cacheSerial at 5, results 1 to 5 are
    // refused from now on and the next one, 6, is accepted.
    m_cacheFloor = m_cacheSerial;
    moveCache(CacheState::Event::GameChanged);
    m_gameLog = GameLogInfo();
    rebuildItems();
    // The figures stay until measured again, but bindings must learn that they are no longer
    // known and that the folder is another game's: else the earlier game's size stays on show.
    // The folder is compared with the one the previous context showed.
    const QString folder = cacheDir();
    const bool folderChanged = folder != m_contextCacheDir;
    m_contextCacheDir = folder;
    if (cacheWasKnown || folderChanged)
        Q_EMIT cacheChanged();
}

void DiagnosticsManager::setRussian(bool russian)
{
    if (russian == m_russian)
        return;
    m_russian = russian;
    rebuildItems();
    // The size texts are formatted in the chosen language, so they change although the byte counts
    // do not.
    Q_EMIT cacheChanged();
}

void DiagnosticsManager::setSystemFacts(const SystemInfo &system, const QList<MonitorInfo> &monitors)
{
    m_system = system;
    m_monitors = monitors;
    // Besides sparing later refreshes the gathering, this keeps a refresh already under way from
    // overwriting the given facts with its own. No items are rebuilt here; the facts show at the
    // next rebuildItems.
    m_systemFactsGiven = true;
}

void DiagnosticsManager::refresh()
{
    // One refresh runs at a time. The queue is a single flag, so several requests made meanwhile
    // lead to one further run.
    if (m_cacheState.loading()) {
        m_refreshQueued = true;
        return;
    }
    moveCache(CacheState::Event::RefreshStarted);

    // m_systemKnown is set when a result is applied, not when a task starts, so after a cancelled
    // first refresh the next one probes the runtime again.
    const bool includeSystem = !m_systemKnown;
    const QString shaderCacheDir = m_game ? m_game->shaderCacheDir : QString();
    QStringList cacheRoots;
    QString gameLogPath;
    // Without a profile the title ids and the log path stay empty: the log is not read and the
    // cache figures come out as zero.
    if (hasGameProfile()) {
        cacheRoots = m_game->profile->titleIds;
        gameLogPath = logPath();
    }
    // Three numbers go with the task: the first decides whether its result counts at all, the
    // second whether the game's part still fits the chosen game, the third how its cache figures
    // rank among other measurements.
    const qint64 serial = ++m_refreshSerial;
    const quint64 contextSerial = m_contextSerial;
    const quint64 cacheSerial = ++m_cacheSerial;

    auto *watcher = new QFutureWatcher<Result>(this);
    // Connected before setFuture, so that a task which ends at once cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this,
            [=, this] { applyRefreshResult(watcher, includeSystem, serial, contextSerial, cacheSerial); });
    // The task gets copies of its arguments, so a later setContext can replace m_game without
    // touching what the pool thread reads.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), gatherDiagnostics, includeSystem,
                                         !m_systemFactsGiven, shaderCacheDir, cacheRoots, gameLogPath,
                                         std::shared_ptr<const CancelFlag>(m_stop)));
}

void DiagnosticsManager::applyRefreshResult(QFutureWatcher<Result> *watcher, bool includeSystem,
                                            qint64 serial, quint64 contextSerial, quint64 cacheSerial)
{
    watcher->deleteLater();
    // cancelJobs raises the serial. A refresh it outdated ends here without RefreshEnded, because
    // cancelJobs has already sent Cancelled and dropped the queued run.
    if (serial != m_refreshSerial)
        return;
    const Result result = watcher->result();
    if (includeSystem) {
        // Looks at the flag as it is now, not as it was when the task started: facts handed over
        // in the meantime win over the gathered ones.
        if (!m_systemFactsGiven) {
            m_system = result.system;
            m_monitors = result.monitors;
        }
        m_vulkan = result.vulkan;
        m_systemKnown = true;
    }
    // The game's figures are only current for the context they were gathered for.
    if (contextSerial == m_contextSerial) {
        // Passing the context check is not enough for the cache figures: a clear may have begun,
        // or a later refreshCache been applied, for the same game. The log has no such rival and
        // is taken as it is.
        acceptCacheMeasurement(result.cache, cacheSerial);
        m_gameLog = result.gameLog;
    }
    // Must come before the queued refresh below, which would only queue itself again while the
    // state still says loading.
    moveCache(CacheState::Event::RefreshEnded);
    Q_EMIT cacheChanged();
    rebuildItems();
    if (m_refreshQueued) {
        // Reset before the call; left set, it would make every refresh start another.
        m_refreshQueued = false;
        refresh();
    }
}

bool DiagnosticsManager::acceptCacheMeasurement(const CacheInfo &info, quint64 cacheSerial)
{
    // Both limits are needed because tasks can finish out of order. With the floor at 4 and number
    // 6 on show, 3 is refused as older than the clear or game change, 5 as older than the figures
    // on show, and 7 is accepted.
    if (cacheSerial <= m_cacheFloor || cacheSerial <= m_cacheAppliedSerial)
        return false;
    m_cache = info;
    m_cacheAppliedSerial = cacheSerial;
    moveCache(CacheState::Event::Measured);
    return true;
}

// Does not enter the loading state, so it may run beside a refresh; of the two results the one
// with the higher number stays on show, whichever arrives first.
void DiagnosticsManager::refreshCache()
{
    if (!hasGameProfile())
        return;
    const QString shaderCacheDir = m_game->shaderCacheDir;
    const QStringList cacheRoots = m_game->profile->titleIds;
    const quint64 cacheSerial = ++m_cacheSerial;

    auto *watcher = new QFutureWatcher<CacheInfo>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [=, this] { applyCacheInfo(watcher, cacheSerial); });
    // The lambda copies the shared pointer, so the task keeps the flag it was started with even
    // after cancelJobs has put a new one into m_stop.
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [shaderCacheDir, cacheRoots, stop = m_stop] {
            return collectCacheInfo(shaderCacheDir, cacheRoots, stop.get());
        }));
}

void DiagnosticsManager::applyCacheInfo(QFutureWatcher<CacheInfo> *watcher, quint64 cacheSerial)
{
    watcher->deleteLater();
    if (!acceptCacheMeasurement(watcher->result(), cacheSerial))
        return;
    Q_EMIT cacheChanged();
    rebuildItems();
}

QString DiagnosticsManager::cacheDir() const
{
    if (!hasGameProfile())
        return {};
    const QStringList &titleIds = m_game->profile->titleIds;
    // This is the folder of the first title id, not the cache root: with the ids A and B and the
    // cache in "shaders" the result is "shaders/A", in native separators.
    const QString folder =
        titleIds.isEmpty() ? m_game->shaderCacheDir : QDir(m_game->shaderCacheDir).filePath(titleIds.first());
    return QDir::toNativeSeparators(folder);
}

QString DiagnosticsManager::cacheSize() const
{
    // m_cache keeps the old figures after a game change, so known() decides whether they may be
    // shown as a size.
    return m_cacheState.known() ? formatSize(m_cache.generationBytes, m_russian) : QString();
}

void DiagnosticsManager::setGameRunning(bool running)
{
    if (m_gameRunning == running)
        return;
    m_gameRunning = running;
    // cacheClearable and cacheClearSize choose between all generations and the removable ones by
    // this flag, so they can change without a new measurement.
    Q_EMIT cacheChanged();
}

// A running game holds its generations; it clears them all itself at its next start.
bool DiagnosticsManager::isCacheClearable() const
{
    // With a single generation that is held, generations is 1 and removableGenerations 0: the
    // cache is clearable while the game is marked as running, and not otherwise.
    return m_cacheState.known() && (m_gameRunning ? m_cache.generations : m_cache.removableGenerations) > 0;
}

QString DiagnosticsManager::cacheClearSize() const
{
    if (!m_cacheState.known())
        return {};
    return formatSize(m_gameRunning ? m_cache.generationBytes : m_cache.removableBytes, m_russian);
}

void DiagnosticsManager::moveCache(CacheState::Event event)
{
    // The state has already moved when the signals go out, so a slot that reads a property sees
    // the new value.
    const CacheState::Told told = m_cacheState.move(event);
    if (told.testFlag(CacheState::Tell::Loading))
        Q_EMIT loadingChanged();
    if (told.testFlag(CacheState::Tell::Clearing))
        Q_EMIT clearingChanged();
    if (told.testFlag(CacheState::Tell::LastClearFailed))
        Q_EMIT lastClearFailedChanged();
}

void DiagnosticsManager::finishClear(bool ok, const QString &message)
{
    // Moved on first, so that lastClearFailed is already right for whoever handles clearFinished.
    moveCache(ok ? CacheState::Event::ClearSucceeded : CacheState::Event::ClearFailed);
    Q_EMIT clearFinished(ok, message);
}

void DiagnosticsManager::writeClearRequest(const QString &cacheFolder)
{
    // The result is not checked here: if the folder cannot be made, it is create() below that
    // fails and supplies the reason.
    QDir().mkpath(cacheFolder);
    const QString path = QDir(cacheFolder).filePath(QLatin1String(shaderClearRequestName));
    // The cache folder belongs to the game: a link or a FIFO planted at the request's name is
    // refused rather than written through or waited on. A request cut short would be one the
    // game never sees, so the write counts only once it is whole and on the disk.
    Platform::OutputFile request;
    Platform::Status status = request.create(toNativePath(path));
    // Written only after a successful create, so status keeps the first failure and its text ends
    // up in the message.
    if (status)
        status = request.writeAllAndFlush(shaderClearRequestText);
    request.close();
    if (!status) {
        finishClear(false, localized("Не удалось записать запрос очистки: %1",
                                     "Could not write the clear request: %1")
                               .arg(fromUtf8(status.errorText)));
        return;
    }
    finishClear(true, localized("Игра запущена — кэш будет очищен при её следующем запуске.",
                                "The game is running: the cache is cleared at its next start."));
}

void DiagnosticsManager::clearShaderCache()
{
    if (!hasGameProfile() || m_cacheState.clearing())
        return;
    const QString shaderCacheDir = m_game->shaderCacheDir;
    // This way is synchronous: clearFinished is emitted before the call returns, and the clearing
    // state is never entered.
    if (m_gameRunning) {
        writeClearRequest(shaderCacheDir);
        return;
    }

    // Tens of thousands of files take seconds to remove: the window must go on meanwhile.
    // Figures measured before the clear no longer hold once it has begun.
    m_cacheFloor = m_cacheSerial;
    moveCache(CacheState::Event::ClearStarted);
    const QStringList cacheRoots = m_game->profile->titleIds;
    const quint64 clearSerial = ++m_clearSerial;
    auto *watcher = new QFutureWatcher<CacheClearing>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [=, this] { applyClearing(watcher, clearSerial, shaderCacheDir); });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [shaderCacheDir, cacheRoots, stop = m_stop] {
            return removeGenerations(shaderCacheDir, cacheRoots, stop.get());
        }));
}

void DiagnosticsManager::applyClearing(QFutureWatcher<CacheClearing> *watcher, quint64 clearSerial,
                                       const QString &cacheFolder)
{
    watcher->deleteLater();
    // A clear outdated by cancelJobs ends here: no log line, no new measurement and no
    // clearFinished.
    if (clearSerial != m_clearSerial)
        return;
    const CacheClearing clearing = watcher->result();
    const QList<FileFailure> &errors = clearing.errors;
    QStringList logged;
    for (const FileFailure &error : errors)
        logged.append(error.text(false)); // the log is English in every language
    logInfo(QStringLiteral("shader cache: %1 generation(s) removed under %2%3")
                .arg(clearing.removed)
                .arg(QDir::toNativeSeparators(cacheFolder),
                     errors.isEmpty()
                         ? QString()
                         : QStringLiteral(" (errors: %1)").arg(logged.join(QStringLiteral("; ")))));
    // Figures measured while the removal ran no longer hold either.
    m_cacheFloor = m_cacheSerial;
    // Comes after the floor is raised, so that its own number lies above it: with m_cacheSerial at
    // 7 the floor becomes 7 and this measurement, number 8, is accepted.
    refreshCache();
    // Closes what ClearStarted opened. The outcome is a separate event sent by finishClear, which
    // the request for a running game uses as well.
    moveCache(CacheState::Event::ClearEnded);

    QString message =
        localized("Удалено поколений кэша: %1.", "Cache generations removed: %1.").arg(clearing.removed);
    if (clearing.inUse > 0)
        message += localized(" Используемые игрой оставлены.", " Those in use were left.");
    // The message carries the first error only; the log line above has them all.
    if (!errors.isEmpty())
        message += QLatin1Char(' ') + errors.first().text(m_russian);
    // Generations left because they are in use do not make the clear a failure; only removal
    // errors do.
    finishClear(errors.isEmpty(), message);
}

void DiagnosticsManager::cancelJobs()
{
    m_stop->store(true);
    // The old flag stays raised for the tasks that hold it. Later tasks need a fresh one, or they
    // would stop as soon as they looked at it.
    m_stop = std::make_shared<CancelFlag>(false);
    // Each running task is now outdated: its result is dropped when it arrives.
    ++m_refreshSerial;
    m_refreshQueued = false;
    m_cacheFloor = m_cacheSerial;
    ++m_clearSerial;
    // The outdated refresh and clear will send no RefreshEnded or ClearEnded, so this event has to
    // take their place.
    moveCache(CacheState::Event::Cancelled);
}

void DiagnosticsManager::copyReport() const
{
    copyText(report());
}

void DiagnosticsManager::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

bool DiagnosticsManager::revealLog() const
{
    if (!m_game)
        return false;
    const QString log = gameLogFilePath();
    PathRevealer &revealer = PathRevealer::instance();
    if (!log.isEmpty() && QFileInfo::exists(log))
        return revealer.reveal(log, PathRevealer::Kind::GameLog);
    // Reached when the log does not exist yet, or when there is no profile to name it; the logs
    // folder is shown instead.
    return revealer.reveal(m_game->logsDir, PathRevealer::Kind::GameLog);
}

bool DiagnosticsManager::revealLogsFolder(bool offerLogView) const
{
    return m_game && PathRevealer::instance().revealIn(m_game->logsDir, gameLogFilePath(),
                                                       offerLogView ? PathRevealer::Kind::GameLog
                                                                    : PathRevealer::Kind::Other);
}

bool DiagnosticsManager::revealGameFolder() const
{
    return m_game && PathRevealer::instance().reveal(m_game->root);
}

bool DiagnosticsManager::revealConfigFolder() const
{
    if (!m_settings)
        return false;
    const QString userFile = m_settings->userFile();
    // The user file can be shown without a game; the game's own configuration is the fallback and
    // needs one.
    if (!userFile.isEmpty() && QFileInfo::exists(userFile))
        return PathRevealer::instance().reveal(userFile);
    return m_game && PathRevealer::instance().reveal(m_game->configPath);
}

bool DiagnosticsManager::revealCache() const
{
    if (!m_game)
        return false;
    // cacheDir() is meant for display, so its separators are turned back first. It is empty
    // without a profile, and the title's folder may not exist; in both cases the whole shader
    // cache folder is shown.
    const QString folder = QDir::fromNativeSeparators(cacheDir());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return PathRevealer::instance().reveal(folder);
    return PathRevealer::instance().reveal(m_game->shaderCacheDir);
}

} // namespace Launcher
