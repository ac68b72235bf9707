#pragma once

// The object the interface binds to as "App": the run's options, game detection and the chosen
// game, the launcher's preferences and language, the game's launch and lifetime, and the
// graphics interface of the window's scene graph.

#include "app/commandline.h"
#include "app/messagesight.h"
#include "app/pendingmessages.h"
#include "app/pressaction.h"
#include "diagnostics/diagnosticsmanager.h"
#include "game/detection.h"
#include "game/gameprofile.h"
#include "launch/processmanager.h"
#include "saves/savemanager.h"
#include "settings/settingsmanager.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QVariantList>

#include <optional>
#include <utility>

class QQmlEngine;
class QQuickItemGrabResult;
class QQuickWindow;
class QWindow;

namespace Launcher {

// The language of a first run: Russian when the system's first interface language is Russian.
QString defaultLanguage(const QStringList &uiLanguages);

class Application : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY gameChanged FINAL)
    Q_PROPERTY(bool hasGame READ hasGame NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString detectionReport READ detectionReport NOTIFY gameChanged FINAL)
    Q_PROPERTY(QVariantList detectionCandidates READ detectionCandidates NOTIFY gameChanged FINAL)
    Q_PROPERTY(QVariantList detectionEvidence READ detectionEvidence NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString searchedFolder READ searchedFolder NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString profileId READ profileId NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString themeId READ themeId NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString gameName READ gameName NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString shortName READ shortName NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString brand READ brand NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString productId READ productId NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString titleId READ titleId NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString gameVersion READ gameVersion NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString gameRoot READ gameRoot NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString exePath READ exePath NOTIFY gameChanged FINAL)
    Q_PROPERTY(QStringList missingFiles READ missingFiles NOTIFY gameChanged FINAL)
    Q_PROPERTY(QUrl background READ background NOTIFY gameChanged FINAL)
    Q_PROPERTY(QUrl gameIcon READ gameIcon NOTIFY gameChanged FINAL)
    Q_PROPERTY(QString launcherVersion READ launcherVersion CONSTANT FINAL)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString concept READ designConcept WRITE setDesignConcept NOTIFY designChanged FINAL)
    Q_PROPERTY(bool reducedEffects READ reducedEffects WRITE setReducedEffects NOTIFY prefsChanged FINAL)
    Q_PROPERTY(
        bool minimizeOnLaunch READ minimizeOnLaunch WRITE setMinimizeOnLaunch NOTIFY prefsChanged FINAL)
    Q_PROPERTY(
        bool restoreAfterExit READ restoreAfterExit WRITE setRestoreAfterExit NOTIFY prefsChanged FINAL)
    Q_PROPERTY(bool minimizeOnLaunchWorks READ minimizeOnLaunchWorks CONSTANT FINAL)
    Q_PROPERTY(QString lastLaunchText READ lastLaunchText NOTIFY lastLaunchChanged FINAL)
    Q_PROPERTY(QString playWaitReason READ playWaitReason NOTIFY playWaitReasonChanged FINAL)
    Q_PROPERTY(Launcher::PressActions::Action playAction READ playAction NOTIFY playActionChanged FINAL)
    Q_PROPERTY(bool screenshotMode READ screenshotMode CONSTANT FINAL)
    Q_PROPERTY(QString initialPage READ initialPage CONSTANT FINAL)
    Q_PROPERTY(QSize contentSize READ contentSize CONSTANT FINAL)
    Q_PROPERTY(QString graphicsApi READ graphicsApi NOTIFY graphicsApiChanged FINAL)
    Q_PROPERTY(QAbstractItemModel *messages READ messages CONSTANT FINAL)

public:
    explicit Application(const CommandLineOptions &options, QObject *parent = nullptr);
    // Detects and runs the games of profiles (kept by the caller) instead of the built-in table.
    Application(const CommandLineOptions &options, const QList<GameProfile> *profiles,
                QObject *parent = nullptr);
    ~Application() override;

    // "detected", "incomplete", "ambiguous" (until the user picks a game) or "notfound".
    QString status() const;
    bool hasGame() const;
    QString detectionReport() const;
    QVariantList detectionCandidates() const;
    QVariantList detectionEvidence() const;
    QString searchedFolder() const;
    QString profileId() const;
    QString themeId() const;
    QString gameName() const;
    QString shortName() const;
    QString brand() const;
    QString productId() const;
    QString titleId() const;
    QString gameVersion() const;
    QString gameRoot() const;
    QString exePath() const;
    // What keeps the chosen game from being complete, the configuration's reason included.
    QStringList missingFiles() const;
    QUrl background() const { return m_background; }
    QUrl gameIcon() const { return m_gameIcon; }
    QString launcherVersion() const;

    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString designConcept() const { return m_concept; }
    void setDesignConcept(const QString &id);
    bool reducedEffects() const { return m_reducedEffects; }
    void setReducedEffects(bool reduced);
    bool minimizeOnLaunch() const { return m_minimizeOnLaunch; }
    void setMinimizeOnLaunch(bool minimize);
    bool restoreAfterExit() const { return m_restoreAfterExit; }
    void setRestoreAfterExit(bool restore);
    // Whether this window system lets the launcher minimise itself for the game and come back:
    // not under Wayland, where minimizeOnLaunch has no effect.
    bool minimizeOnLaunchWorks() const;

    // Why Play waits for the saves (their repair, its wait for a lock or the game, a backup or
    // restore, the look at each start), in the interface's language; empty when it does not.
    QString playWaitReason() const { return m_playWaitReason; }
    // What a press of Play does now. Acts exactly while a press starts a launch: a game is
    // chosen, no launch is under way, no game runs, and neither this launcher's saves work nor a
    // repair changes the saves that the launch's copy reads; play() refuses or waits otherwise.
    // Busy through the launch that Play started (the process manager's ownLaunch) and its game's
    // run. Waits while the saves wait (a repair is due or waits, another launcher holds them) and
    // only that keeps it from acting: a press is answered with why. Off otherwise (no game, a game
    // found running, this launcher's own saves work).
    PressAction playAction() const { return m_playAction; }

    // The chosen game's last start from this launcher as one sentence: date, duration, outcome.
    QString lastLaunchText() const;
    bool screenshotMode() const { return !m_options.screenshotPath.isEmpty(); }
    QString initialPage() const { return m_options.initialPage; }
    QSize contentSize() const { return m_options.contentSize; }
    QString graphicsApi() const { return m_graphicsApi; }
    // The messages for the player that wait to be seen (see PendingMessages); every message
    // signal adds one.
    QAbstractItemModel *messages() { return &m_messages; }
    // When a message counts as seen (see MessageSight).
    const MessageSight &messageSight() const { return m_sight; }

    // Saves pending settings, then starts the chosen game; ignored without a game, while a
    // launch is under way or the game runs, and while a backup or restore changes the saves.
    Q_INVOKABLE void play();
    // The user's pick on the ambiguity screen; refused from a launch request until the game ends.
    Q_INVOKABLE void chooseGame(const QString &profileId, const QString &root);
    // Detection again; refused from a launch request until the game ends.
    Q_INVOKABLE void redetect();
    // Shows the game's log in the file manager; openFailed() follows when nothing opens it.
    Q_INVOKABLE void openGameLog();
    // Asks the diagnostics page to show the game's log in its own view.
    Q_INVOKABLE void showGameLogView();
    // Screenshot mode only: grabs the item and ends the program once the picture is saved.
    Q_INVOKABLE void takeScreenshot(QObject *item);
    // The window shows its shell or detection screen, so keys reach what the user sees: logged
    // once.
    Q_INVOKABLE void reportInterfaceReady();
    // The player has seen the message: it stood its time in sight (MessageSight), or its notice
    // was read or dismissed on the saves page. It no longer waits, and a repair's notice lets
    // its record on the disk go.
    void messageSeen(int id);
    // The player clicked the message's toast away: it goes as a seen one does.
    Q_INVOKABLE void dismissMessage(int id);
    // The view (a toast's card, an item of the window) shows the waiting message `id`; 0: it
    // shows none (any more). Whether it is on the screen, and when that counts as seen, is
    // MessageSight's to say: the view only says what it shows.
    Q_INVOKABLE void messageInView(QObject *view, int id);
    // The view (the saves page's strip) shows the repair's notice of that serial; 0: none. It
    // counts for the message that tells the notice while that message waits, by the same rule.
    Q_INVOKABLE void noticeInView(QObject *view, qint64 notice);
    // The managers have read what the shown page holds (its lists, the report): logged once, as
    // the moment a run driven from outside finds no button disabled for a first listing.
    Q_INVOKABLE void reportPageRead();
    // A concept's shell has been built from its file and replaced the one shown before: logged,
    // so that a log tells which shell the user saw.
    Q_INVOKABLE void reportShellBuilt(const QString &file);
    // The date and time in the interface's language ("Unknown" for an invalid one).
    Q_INVOKABLE QString formatDate(const QDateTime &t) const;
    // Hands the window to the window system's own move (no edges) or resize from the given
    // Qt::Edges; the interface starts both only through here, so a test can watch them.
    Q_INVOKABLE bool startSystemMoveResize(QWindow *window, int edges);

    // Loads the translation for the current language and watches the windows the engine creates.
    void setEngine(QQmlEngine *engine);
    // Runs game detection and applies the game it selects.
    void detect();
    // The window has closed: the managers' jobs on the pool stop at their next file, so that the
    // program ends at once instead of after the last of them. Their results are dropped.
    void cancelJobs();

    SettingsManager *settingsManager() { return &m_settingsManager; }
    ProcessManager *processManager() { return &m_processManager; }
    SaveManager *saveManager() { return &m_saveManager; }
    DiagnosticsManager *diagnosticsManager() { return &m_diagnosticsManager; }

Q_SIGNALS:
    void gameChanged();
    void languageChanged();
    void designChanged();
    void prefsChanged();
    void lastLaunchChanged();
    void playWaitReasonChanged();
    void playActionChanged();
    void graphicsApiChanged();
    void requestMinimize();
    void requestRestore();
    // A message for the player; notice: the serial of the repair's notice it tells, 0 for any
    // other.
    void message(const QString &text, Launcher::MessageKind kind, qint64 notice = 0);
    // A folder or file that the desktop did not open, in the system's notation; missing when
    // nothing is there; gameLog when it was the game's log (or its folder), which the launcher
    // can show itself.
    void openFailed(const QString &path, bool missing, bool gameLog);
    void gameLogViewRequested();

private:
    bool isRussian() const;
    QString localized(const QString &russianText, const QString &englishText) const;
    bool storesInterfacePreferences() const { return !screenshotMode(); }
    void applyTranslator();
    void reportGraphicsApi(QQuickWindow *window);
    void onMessage(const QString &text, MessageKind kind, qint64 notice);
    // The save manager counts the notice as seen, whichever way the player saw it: logged once.
    void onNoticeSeen(qint64 notice);
    // Takes a message the player is done with out of those that wait.
    void retireMessage(int id);
    // The window system destroyed the window: the program ends, as it would with the window closed.
    void endWithoutWindow();
    // With the lists' log on: tells "lists on screen: …" at the first frame swapped with the
    // lists told last and the shell that shows them, when the player sees them.
    void watchListsOnScreen(QQuickWindow *window);
    void saveScreenshot(const QQuickItemGrabResult &result, const QString &path);
    void applyGame(const DetectionCandidate &candidate);
    void handGameToManagers();
    // Each manager compares and announces its own change.
    void handLanguageToManagers();
    // The computer's adapters and displays, read on the first game applied and kept for the run.
    void gatherSystemFactsOnce();
    // From the launch request until the game has ended, settings and saves stay as the game
    // and its pre-launch copy of the saves see them.
    void lockManagersForTheGame(bool locked);
    void onGameStarted();
    // Follows a game started outside the launcher (from its own folder or a shortcut) after the
    // game was chosen, as one found running when it was chosen.
    void adoptGameStartedElsewhere();
    void onGameFinished(int exitCode, qlonglong seconds, bool crashedEarly);
    void onLaunchFailed(const QString &message, const QString &details);
    void onGameWindowShown();
    void onSavesOperationFinished(bool ok, const QString &text, qint64 notice);
    // A folder or file button opened nothing: logged, then told to the interface.
    void onOpenFailed(const QString &path, bool missing, bool gameLog);
    // A Play that waited for this launcher's own saves work goes on once it is done.
    void onSavesChangingFilesChanged();
    void onSavesRepairingChanged();
    // Why Play waits for the repair, by what the repair waits for.
    QString playWaitsForTheRepairText() const;
    bool playActsNow() const;
    PressAction playActionNow() const;
    // A press of Play, Back up now or Restore (what) while the saves wait: answered with the
    // wait's words, the same that stand under Play and on the saves page.
    void refuseWhileSavesWait(const QString &what);
    void updatePlayAction();
    // Why Play waits for the saves now; empty when it does not.
    QString playWaitText() const;
    void updatePlayWaitReason();
    void onSettingsSaved(bool ok, const QString &text);

    CommandLineOptions m_options;
    QQmlEngine *m_engine = nullptr;
    const QList<GameProfile> *m_profiles = nullptr;
    DetectionResult m_detection;
    DetectionCandidate m_game;
    const DetectionCandidate *m_currentGame = nullptr;
    QUrl m_background;
    QUrl m_gameIcon;
    QSettings m_preferences;
    QTranslator m_translator;
    QString m_language;
    QString m_concept;
    bool m_reducedEffects = false;
    bool m_minimizeOnLaunch = true;
    bool m_restoreAfterExit = true;
    QString m_graphicsApi;
    bool m_interfaceReported = false;
    // The lists told last, until a frame has shown them (see watchListsOnScreen).
    struct ListsToShow
    {
        QString lists;
        quint64 afterSynchronisation = 0;
    };
    std::optional<ListsToShow> m_listsToShow;
    // The synchronisation after which the shell is on the screen (once the interface is ready).
    std::optional<quint64> m_shellSynchronisation;
    QPointer<FramePresence> m_listsFrames;
    bool m_pageReadReported = false;
    PendingMessages m_messages;
    MessageSight m_sight;
    bool m_playWhenSavesFree = false;
    QString m_playWaitReason;
    PressAction m_playAction = PressAction::Off;
    bool m_systemFactsGathered = false;
    SystemInfo m_systemInfo;
    QList<MonitorInfo> m_monitors;
    SettingsManager m_settingsManager;
    ProcessManager m_processManager;
    SaveManager m_saveManager;
    DiagnosticsManager m_diagnosticsManager;
    QTimer m_gameWatch;
    QSharedPointer<QQuickItemGrabResult> m_screenshotGrab;
};

} // namespace Launcher
