#pragma once

// The diagnostics behind the interface's diagnostics page and the cache and log tools: what is
// known of the chosen game and of this computer as a list of items and a text report, the
// shader cache, log tails, file checks, the clipboard and the file manager. Lives on the GUI
// thread; everything slow runs on the global thread pool and comes back as a value.

#include "diagnostics/cachestate.h"
#include "diagnostics/diagnosticchecks.h"
#include "diagnostics/shadercache.h"
#include "diagnostics/systeminfo.h"
#include "game/cancelflag.h"
#include "game/detection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

template <typename T> class QFutureWatcher;

namespace Launcher {

class SettingsManager;

// Keys "id" (the row's name in no language: "game/titleId", "computer/gpu/1"), "group", "label",
// "value", "state" ("ok", "warn", "error", "unknown") and "path".
using DiagnosticsItemMap = QVariantMap;

DiagnosticsItemMap makeDiagnosticsItem(const QString &id, const QString &group, const QString &label,
                                       const QString &value, const QString &state,
                                       const QString &path = QString());

class DiagnosticsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY cacheChanged FINAL)
    Q_PROPERTY(qlonglong cacheBytes READ cacheBytes NOTIFY cacheChanged FINAL)
    Q_PROPERTY(int cacheGenerations READ cacheGenerations NOTIFY cacheChanged FINAL)
    Q_PROPERTY(bool cacheKnown READ isCacheKnown NOTIFY cacheChanged FINAL)
    Q_PROPERTY(bool cacheClearable READ isCacheClearable NOTIFY cacheChanged FINAL)
    Q_PROPERTY(QString cacheClearSize READ cacheClearSize NOTIFY cacheChanged FINAL)
    Q_PROPERTY(QString cacheDir READ cacheDir NOTIFY cacheChanged FINAL)
    Q_PROPERTY(QString logPath READ logPath NOTIFY changed FINAL)
    Q_PROPERTY(QString launcherLogPath READ launcherLogPath CONSTANT FINAL)
    Q_PROPERTY(bool lastClearFailed READ lastClearFailed NOTIFY lastClearFailedChanged FINAL)
    Q_PROPERTY(bool clearing READ isClearing NOTIFY clearingChanged FINAL)

public:
    // What one refresh task gathered; a field it did not gather stays empty.
    struct Result
    {
        SystemInfo system;
        VulkanInfo vulkan;
        QList<MonitorInfo> monitors;
        CacheInfo cache;
        GameLogInfo gameLog;
    };

    explicit DiagnosticsManager(QObject *parent = nullptr);
    ~DiagnosticsManager() override;

    // The chosen game (a copy is kept) and the settings manager, which the caller owns and keeps
    // alive while it is set here.
    void setContext(const DetectionCandidate &game, SettingsManager *settings);
    // Rebuilds the items in the language when it changes.
    void setRussian(bool russian);
    // The computer's facts, gathered once per start by the caller; a refresh then only probes
    // the Vulkan runtime instead of gathering them again.
    void setSystemFacts(const SystemInfo &system, const QList<MonitorInfo> &monitors);

    // Set by the application object while the game process runs: a cache clear then leaves a
    // request for the game instead of deleting, and so promises every generation.
    void setGameRunning(bool running);

    QVariantList items() const { return m_items; }
    bool isLoading() const { return m_cacheState.loading(); }
    // The generations' size: what a clear can ever remove.
    QString cacheSize() const;
    qlonglong cacheBytes() const { return m_cache.generationBytes; }
    int cacheGenerations() const { return m_cache.generations; }
    bool isCacheKnown() const { return m_cacheState.known(); }
    // Whether a clear now would remove something (or leave the running game a request to);
    // cacheClearSize is how much.
    bool isCacheClearable() const;
    QString cacheClearSize() const;
    QString cacheDir() const;
    QString logPath() const;
    QString launcherLogPath() const;
    // Whether the latest clear failed: a removal that failed or a request not written.
    bool lastClearFailed() const { return m_cacheState.lastClearFailed(); }
    // A clear started by clearShaderCache() is removing generations on a pool thread.
    bool isClearing() const { return m_cacheState.clearing(); }

    // Gathers the computer's facts (the first time only), the cache and the game log. Asked
    // while one runs, it runs again once that one has been applied.
    Q_INVOKABLE void refresh();
    // Measures the shader cache again on a pool thread.
    Q_INVOKABLE void refreshCache();
    // Every item as plain text under its group, for a support request.
    Q_INVOKABLE QString report() const;
    // Puts report() on the clipboard.
    Q_INVOKABLE void copyReport() const;
    Q_INVOKABLE void copyText(const QString &text) const;
    // The last lines of the game's log (within its last 256 KiB); "" when it cannot be read.
    Q_INVOKABLE QString logTail(int lines = 400) const;
    // The last lines of the launcher's own log (within its last 128 KiB).
    Q_INVOKABLE QString launcherLogTail(int lines = 300) const;
    // Each shows its path in the file manager; false when it is missing or there is no game.
    Q_INVOKABLE bool revealLog() const;
    // The game's logs folder, its log selected when there is one; what fails is told as the
    // folder. offerLogView is false where the game's log is on show already.
    Q_INVOKABLE bool revealLogsFolder(bool offerLogView = true) const;
    Q_INVOKABLE bool revealGameFolder() const;
    Q_INVOKABLE bool revealConfigFolder() const;
    Q_INVOKABLE bool revealCache() const;
    // The game's files checked on the disk as it is now, one "[OK]" or "[!!]" line each.
    Q_INVOKABLE QString checkFiles() const;
    // The configuration files and how they read, one line each; "" without a settings manager.
    Q_INVOKABLE QString checkConfig() const;
    // Removes the generations the game does not hold on a pool thread, or leaves a request for
    // the running game at once; either way clearFinished brings the message to show. Nothing
    // happens without a game or while a clear runs.
    Q_INVOKABLE void clearShaderCache();
    // For the end of the program: the running refresh, measurements and clear stop at their next
    // file, and nothing they bring back is applied or announced. Later requests run as usual.
    void cancelJobs();

    // Builds the items again from what is known now and emits changed.
    void rebuildItems();

Q_SIGNALS:
    void changed();
    void loadingChanged();
    void cacheChanged();
    void lastClearFailedChanged();
    void clearingChanged();
    // The outcome of clearShaderCache(): ok is false when a removal failed or the request could
    // not be written, and the message then carries the reason.
    void clearFinished(bool ok, const QString &message);

private:
    friend struct DiagnosticsManagerTestAccess;

    QString localized(const char *russianText, const char *englishText) const;
    bool hasGameProfile() const;
    QString gameLogFilePath() const; // logPath with "/" separators
    void writeClearRequest(const QString &cacheFolder);
    void finishClear(bool ok, const QString &message);
    // Moves the cache's state on and tells what changed.
    void moveCache(CacheState::Event event);

    void applyRefreshResult(QFutureWatcher<Result> *watcher, bool includeSystem, qint64 serial,
                            quint64 contextSerial, quint64 cacheSerial);
    void applyCacheInfo(QFutureWatcher<CacheInfo> *watcher, quint64 cacheSerial);
    bool acceptCacheMeasurement(const CacheInfo &info, quint64 cacheSerial);
    void applyClearing(QFutureWatcher<CacheClearing> *watcher, quint64 clearSerial,
                       const QString &cacheFolder);

    void appendGameItems(QVariantList &items) const;
    void appendRuntimeItems(QVariantList &items) const;
    void appendComputerItems(QVariantList &items) const;
    void appendCacheItems(QVariantList &items) const;
    void appendLauncherItems(QVariantList &items) const;

    std::optional<DetectionCandidate> m_game;
    SettingsManager *m_settings = nullptr;
    bool m_russian = true;
    bool m_gameRunning = false;
    bool m_systemKnown = false;
    bool m_systemFactsGiven = false;
    CacheState m_cacheState;
    SystemInfo m_system;
    VulkanInfo m_vulkan;
    QList<MonitorInfo> m_monitors;
    CacheInfo m_cache;
    GameLogInfo m_gameLog;
    QVariantList m_items;
    qint64 m_refreshSerial = 0;

    // A game change or a game's end while a task runs must neither show the earlier game's
    // figures as current nor lose the refresh that was asked for: each setContext starts a new
    // context, a refresh asked while one runs is queued, and every cache measurement is
    // numbered so that one started before a clear or a game change, or before the figures on
    // show, is never applied.
    quint64 m_contextSerial = 0;
    bool m_refreshQueued = false;
    quint64 m_cacheSerial = 0;        // number of the latest measurement started
    quint64 m_cacheAppliedSerial = 0; // number of the measurement on show
    quint64 m_cacheFloor = 0;         // measurements numbered up to this one are outdated
    QString m_contextCacheDir;        // cacheDir as the last setContext left it

    quint64 m_clearSerial = 0; // number of the latest clear; cancelJobs outdates the running one
    // Shared with the tasks started since the last cancelJobs, which replaces it.
    std::shared_ptr<CancelFlag> m_stop = std::make_shared<CancelFlag>(false);
};

// The work of one refresh task, on a pool thread; reads only its arguments and the disk.
DiagnosticsManager::Result gatherDiagnostics(bool probeRuntime, bool collectFacts,
                                             const QString &shaderCacheDir, const QStringList &cacheRoots,
                                             const QString &gameLogPath,
                                             const std::shared_ptr<const CancelFlag> &stop = {});

} // namespace Launcher
