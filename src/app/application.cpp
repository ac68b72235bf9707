#include "app/application.h"

#include "app/launcherlog.h"
#include "app/windowfit.h"
#include "app/windowwatch.h"
#include "game/language.h"
#include "game/pathrevealer.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThreadPool>
#include <QWindow>

#include <utility>

namespace Launcher {

namespace {

// The backups as the lists' line tells them: their rows may show while their walks still run.
QString backupsLogged(const SaveManager &saves)
{
    const int shown = saves.backupsCount();
    if (saves.backupsLoading() && shown > 0)
        return QStringLiteral("%1 backups being measured").arg(shown);
    if (saves.backupsLoading() || !saves.backupsListed())
        return QStringLiteral("backups being listed");
    return QStringLiteral("%1 backups").arg(shown);
}

// How soon the saves page learns of a game started outside the launcher; a look costs one
// pass over the process list.
constexpr int gameWatchIntervalMs = 2000;

const QString languageKey = QStringLiteral("ui/language");
const QString conceptKey = QStringLiteral("ui/concept");
const QString reducedEffectsKey = QStringLiteral("ui/reducedEffects");
const QString minimizeKey = QStringLiteral("launch/minimize");
const QString restoreKey = QStringLiteral("launch/restoreAfterExit");

QString normalizedLanguage(const QString &language)
{
    return language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ru");
}

QString normalizedConcept(const QString &id)
{
    if (id == QLatin1String("neon") || id == QLatin1String("desktop"))
        return id;
    return QStringLiteral("cinematic");
}

QString graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Direct3D11:
        return QStringLiteral("Direct3D 11");
    case QSGRendererInterface::Vulkan:
        return QStringLiteral("Vulkan");
    case QSGRendererInterface::OpenGL:
        return QStringLiteral("OpenGL");
    case QSGRendererInterface::Software:
        return QStringLiteral("Software");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

QString defaultLanguage(const QStringList &uiLanguages)
{
    if (!uiLanguages.isEmpty() && uiLanguages.first().startsWith(QLatin1String("ru")))
        return QStringLiteral("ru");
    return QStringLiteral("en");
}

Application::Application(const CommandLineOptions &options, QObject *parent)
    : Application(options, &gameProfiles(), parent)
{
}

Application::Application(const CommandLineOptions &options, const QList<GameProfile> *profiles,
                         QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_profiles(profiles)
    , m_preferences(launcherDataFolder() + QStringLiteral("/launcher.ini"), QSettings::IniFormat)
    , m_language(QStringLiteral("ru"))
    , m_concept(QStringLiteral("cinematic"))
{
    QStringList uiLanguages = QLocale::system().uiLanguages();
    for (QString &tag : uiLanguages)
        tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    m_language =
        normalizedLanguage(m_preferences.value(languageKey, defaultLanguage(uiLanguages)).toString());
    m_concept = normalizedConcept(m_preferences.value(conceptKey, QStringLiteral("cinematic")).toString());
    m_reducedEffects = m_preferences.value(reducedEffectsKey, false).toBool();
    m_minimizeOnLaunch = m_preferences.value(minimizeKey, true).toBool();
    m_restoreAfterExit = m_preferences.value(restoreKey, true).toBool();

    // The command line chooses for this run only; nothing of it is stored.
    if (!m_options.language.isEmpty())
        m_language = normalizedLanguage(m_options.language);
    if (!m_options.visualConcept.isEmpty())
        m_concept = m_options.visualConcept;
    if (m_options.reducedEffects)
        m_reducedEffects = true;

    connect(&m_processManager, &ProcessManager::started, this, [this](qlonglong) { onGameStarted(); });
    connect(&m_processManager, &ProcessManager::finished, this, &Application::onGameFinished);
    connect(&m_processManager, &ProcessManager::failed, this, &Application::onLaunchFailed);
    connect(&m_processManager, &ProcessManager::windowShown, this, &Application::onGameWindowShown);
    connect(&m_saveManager, &SaveManager::operationFinished, this, &Application::onSavesOperationFinished);
    connect(&m_saveManager, &SaveManager::changingFilesChanged, this,
            &Application::onSavesChangingFilesChanged);
    connect(&m_saveManager, &SaveManager::repairingChanged, this, &Application::onSavesRepairingChanged);
    // The manager tells of new lists before its backups' model takes them in, and this is
    // connected before the interface binds to them: the line is written before the window builds
    // their rows.
    const auto logLists = [this] {
        if (!listingLog().isInfoEnabled())
            return;
        const QString lists = QStringLiteral("%1 saves, %2")
                                  .arg(m_saveManager.saves().size())
                                  .arg(backupsLogged(m_saveManager));
        qCInfo(listingLog).noquote() << QStringLiteral("lists: ") + lists;
        // Any frame drawn from a later synchronisation with the scene graph shows them.
        m_listsToShow = {lists, m_listsFrames ? m_listsFrames->synchronisations() : 0};
    };
    connect(&m_saveManager, &SaveManager::changed, this, logLists);
    // The rows a walk of the backups hands over come alone.
    connect(&m_saveManager, &SaveManager::backupsChanged, this, [this, logLists] {
        if (m_saveManager.backupsLoading())
            logLists();
    });
    // Each listing hands the interface the saves' list, a JavaScript copy of it, and builds and
    // drops its lists of thousands of backups on the pool: the JavaScript heap keeps that garbage
    // until it happens to collect, and the C++ heap keeps what was freed, so that each Refresh
    // would leave the launcher larger. Both are let go once a listing ends.
    connect(&m_saveManager, &SaveManager::backupsLoadingChanged, this, [this] {
        if (m_saveManager.backupsLoading())
            return;
        if (m_engine)
            m_engine->collectGarbage();
        QThreadPool::globalInstance()->start([] { Platform::releaseFreeHeapMemory(); });
    });
    // Play's reason follows every state of the saves that makes it wait, and the language.
    for (const auto change : {&SaveManager::repairingChanged, &SaveManager::changingFilesChanged,
                              &SaveManager::busyChanged, &SaveManager::heldElsewhereChanged})
        connect(&m_saveManager, change, this, &Application::updatePlayWaitReason);
    connect(this, &Application::languageChanged, this, &Application::updatePlayWaitReason);
    connect(this, &Application::gameChanged, this, &Application::updatePlayWaitReason);
    // What a press of Play does follows the launch, the saves' work and the game chosen.
    connect(&m_processManager, &ProcessManager::stateChanged, this, &Application::updatePlayAction);
    for (const auto change : {&SaveManager::changingFilesChanged, &SaveManager::repairingChanged,
                              &SaveManager::heldElsewhereChanged})
        connect(&m_saveManager, change, this, &Application::updatePlayAction);
    // A backup or restore pressed while the saves wait is answered as Play's press is.
    connect(&m_saveManager, &SaveManager::refusedWhileWaiting, this,
            [this] { refuseWhileSavesWait(QStringLiteral("saves")); });
    connect(this, &Application::gameChanged, this, &Application::updatePlayAction);
    connect(&m_processManager, &ProcessManager::stateChanged, this, [this] {
        m_saveManager.setLaunchPreparing(m_processManager.state() == QLatin1String("preparing"));
    });
    connect(&m_settingsManager, &SettingsManager::saved, this, &Application::onSettingsSaved);
    connect(&PathRevealer::instance(), &PathRevealer::failed, this, &Application::onOpenFailed);
    // Every message, the interface's own included, waits in the model until it was seen.
    connect(this, &Application::message, this, &Application::onMessage);
    connect(&m_sight, &MessageSight::seen, this, &Application::messageSeen);
    connect(&m_saveManager, &SaveManager::noticeSeen, this, &Application::onNoticeSeen);
    m_gameWatch.setInterval(gameWatchIntervalMs);
    connect(&m_gameWatch, &QTimer::timeout, this, &Application::adoptGameStartedElsewhere);
    handLanguageToManagers();
}

Application::~Application() = default;

void Application::cancelJobs()
{
    m_saveManager.cancelJobs();
    m_diagnosticsManager.cancelJobs();
    m_processManager.cancelJobs();
}

QString Application::launcherVersion() const
{
    return QStringLiteral(LAUNCHER_VERSION);
}

bool Application::isRussian() const
{
    return m_language != QLatin1String("en");
}

QString Application::localized(const QString &russianText, const QString &englishText) const
{
    return pickText(isRussian(), russianText, englishText);
}

void Application::setLanguage(const QString &language)
{
    const QString value = normalizedLanguage(language);
    if (value == m_language)
        return;
    m_language = value;
    if (storesInterfacePreferences())
        m_preferences.setValue(languageKey, value);
    applyTranslator();
    handLanguageToManagers();
    Q_EMIT languageChanged();
    // Every game fact and the last-launch sentence have texts in the language.
    Q_EMIT gameChanged();
    Q_EMIT lastLaunchChanged();
}

void Application::handLanguageToManagers()
{
    const bool russian = isRussian();
    m_settingsManager.setRussian(russian);
    m_saveManager.setRussian(russian);
    m_processManager.setRussian(russian);
    m_diagnosticsManager.setRussian(russian);
}

void Application::setDesignConcept(const QString &id)
{
    const QString value = normalizedConcept(id);
    if (value == m_concept)
        return;
    m_concept = value;
    if (storesInterfacePreferences())
        m_preferences.setValue(conceptKey, value);
    Q_EMIT designChanged();
}

void Application::setReducedEffects(bool reduced)
{
    if (reduced == m_reducedEffects)
        return;
    m_reducedEffects = reduced;
    if (storesInterfacePreferences())
        m_preferences.setValue(reducedEffectsKey, reduced);
    Q_EMIT prefsChanged();
}

// Unlike the interface preferences, the launch preferences are written even when unchanged, and
// in screenshot mode too.
void Application::setMinimizeOnLaunch(bool minimize)
{
    m_minimizeOnLaunch = minimize;
    m_preferences.setValue(minimizeKey, minimize);
    Q_EMIT prefsChanged();
}

void Application::setRestoreAfterExit(bool restore)
{
    m_restoreAfterExit = restore;
    m_preferences.setValue(restoreKey, restore);
    Q_EMIT prefsChanged();
}

void Application::setEngine(QQmlEngine *engine)
{
    m_engine = engine;
    applyTranslator();
    auto *applicationEngine = qobject_cast<QQmlApplicationEngine *>(engine);
    if (!applicationEngine)
        return;
    connect(applicationEngine, &QQmlApplicationEngine::objectCreated, this,
            [this](QObject *object, const QUrl &) {
                auto *window = qobject_cast<QQuickWindow *>(object);
                if (!window)
                    return;
                // A screenshot shows the size it was asked for, whatever the screen.
                if (!screenshotMode())
                    fitWindowToScreen(window);
                connect(new DestroyedWindowWatch(window), &DestroyedWindowWatch::windowDestroyed, this,
                        &Application::endWithoutWindow);
                m_sight.watchWindow(window);
                watchListsOnScreen(window);
                // The scene graph may report from the render thread.
                connect(
                    window, &QQuickWindow::sceneGraphInitialized, this,
                    [this, window] { reportGraphicsApi(window); }, Qt::QueuedConnection);
            });
}

void Application::watchListsOnScreen(QQuickWindow *window)
{
    // Only for a benchmark that reads the lists' lines: no frame is told otherwise.
    if (!listingLog().isInfoEnabled())
        return;
    m_listsFrames = new FramePresence(window);
    connect(
        m_listsFrames, &FramePresence::presented, this,
        [this](quint64 synchronisation) {
            // Lists told before the shell was built were in no frame until the shell came.
            if (!m_listsToShow || !m_shellSynchronisation || synchronisation <= *m_shellSynchronisation ||
                synchronisation <= m_listsToShow->afterSynchronisation)
                return;
            qCInfo(listingLog).noquote() << QStringLiteral("lists on screen: ") + m_listsToShow->lists;
            m_listsToShow.reset();
        },
        Qt::QueuedConnection);
}

void Application::endWithoutWindow()
{
    // Nothing is left to ask about pending setting edits: they stay unwritten, as with "Don't
    // save", and the log says so.
    const int pending = m_settingsManager.pendingCount();
    logInfo(QStringLiteral("window: destroyed by the window system; the launcher ends%1")
                .arg(pending > 0 ? QStringLiteral(" without writing %1 pending setting edit(s)").arg(pending)
                                 : QString()));
    QCoreApplication::exit(0);
}

void Application::openGameLog()
{
    m_diagnosticsManager.revealLog();
}

void Application::onOpenFailed(const QString &path, bool missing, bool gameLog)
{
    logWarning(missing ? QStringLiteral("could not open %1: it does not exist").arg(path)
                       : QStringLiteral("no application opened %1").arg(path));
    Q_EMIT openFailed(path, missing, gameLog);
}

void Application::showGameLogView()
{
    Q_EMIT gameLogViewRequested();
}

void Application::applyTranslator()
{
    QCoreApplication::removeTranslator(&m_translator);
    // English has a catalogue too, for its plural forms ("1 copy", "2 copies").
    const QString catalogue =
        isRussian() ? QStringLiteral(":/i18n/launcher_ru.qm") : QStringLiteral(":/i18n/launcher_en.qm");
    if (m_translator.load(catalogue))
        QCoreApplication::installTranslator(&m_translator);
    else
        logWarning(QStringLiteral("the %1 translation is missing")
                       .arg(isRussian() ? QStringLiteral("Russian") : QStringLiteral("English")));
    if (m_engine)
        m_engine->retranslate();
}

void Application::reportGraphicsApi(QQuickWindow *window)
{
    const QSGRendererInterface *renderer = window->rendererInterface();
    m_graphicsApi = renderer ? graphicsApiName(renderer->graphicsApi()) : QStringLiteral("?");
    logInfo(QStringLiteral("scene graph: %1").arg(m_graphicsApi));
    Q_EMIT graphicsApiChanged();
}

void Application::reportInterfaceReady()
{
    if (std::exchange(m_interfaceReported, true))
        return;
    logInfo(QStringLiteral("interface: ready"));
    if (m_listsFrames)
        m_shellSynchronisation = m_listsFrames->synchronisations();
}

void Application::onMessage(const QString &text, MessageKind kind, qint64 notice)
{
    m_messages.add(text, kind, notice);
}

void Application::messageSeen(int id)
{
    retireMessage(id);
}

void Application::dismissMessage(int id)
{
    retireMessage(id);
}

void Application::retireMessage(int id)
{
    const qint64 notice = m_messages.noticeOf(id);
    if (!m_messages.remove(id))
        return;
    m_sight.forget(id);
    if (notice > 0)
        m_saveManager.noticeShown(notice);
}

void Application::messageInView(QObject *view, int id)
{
    const std::optional<MessageKind> kind = m_messages.kindOf(id);
    m_sight.setInView(qobject_cast<QQuickItem *>(view), kind ? id : 0, kind.value_or(MessageKind::Info));
}

void Application::noticeInView(QObject *view, qint64 notice)
{
    messageInView(view, m_messages.messageOfNotice(notice));
}

void Application::onNoticeSeen(qint64 notice)
{
    logInfo(QStringLiteral("saves: the repair's notice was seen"));
    // Seen on the saves page, or dismissed there: its toast has nothing more to tell.
    if (const int id = m_messages.messageOfNotice(notice); id != 0)
        messageSeen(id);
}

void Application::reportPageRead()
{
    if (!std::exchange(m_pageReadReported, true))
        logInfo(QStringLiteral("interface: page read"));
}

void Application::reportShellBuilt(const QString &file)
{
    logInfo(QStringLiteral("interface: %1 built").arg(QFileInfo(file).completeBaseName()));
}

QString Application::formatDate(const QDateTime &t) const
{
    if (!t.isValid())
        return localized(QStringLiteral("Не определено"), QStringLiteral("Unknown"));
    if (isRussian())
        return QLocale(QLocale::Russian).toString(t, QStringLiteral("d MMMM yyyy, HH:mm"));
    return QLocale(QLocale::English).toString(t, QStringLiteral("MMMM d, yyyy, HH:mm"));
}

bool Application::startSystemMoveResize(QWindow *window, int edges)
{
    if (!window)
        return false;
    if (edges == 0)
        return window->startSystemMove();
    return window->startSystemResize(Qt::Edges(edges));
}

} // namespace Launcher
