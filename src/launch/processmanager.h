#pragma once

#include "game/cancelflag.h"
#include "launch/launchcommand.h"
#include "launch/launchphase.h"
#include "platform/process.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#ifdef Q_OS_WIN
class QWinEventNotifier;
#else
class QSocketNotifier;
#endif

namespace Launcher {

// Starts the chosen game and follows it until it ends: "idle", "preparing" (files checked and
// saves copied on a worker thread), "starting" (waiting for the window), "running", "error".
// Where no window can be looked up (no X display, as under Wayland) "starting" lasts the early-
// crash time instead: a game that has lived that long counts as started.
// Refuses a second game while one is being prepared, started or watched.
class ProcessManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString details READ details NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool gameRunning READ gameRunning NOTIFY stateChanged FINAL)
    Q_PROPERTY(qlonglong pid READ pid NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString commandLine READ commandLine NOTIFY stateChanged FINAL)

public:
    explicit ProcessManager(QObject *parent = nullptr);
    // Lets the game run on: its handle is closed, the process is neither stopped nor awaited.
    ~ProcessManager() override;

    QString state() const { return m_state; }
    QString message() const { return m_message; }
    QString details() const { return m_details; }
    // "preparing" or "starting", or a game process held: Play is not offered.
    bool busy() const { return m_phase.busy(); }
    // A game process is held, from its creation or adoption until its exit is handled.
    bool gameRunning() const { return m_phase.holdsGame(); }
    // The launch under way, or the game held, came from launch() (the Play button), not from a
    // game found running; false once neither is left.
    bool ownLaunch() const { return m_phase.ownLaunch(); }
    qlonglong pid() const { return m_pid; }
    QString commandLine() const { return m_commandLine; }
    // When the game held now was started: by us, or (for an adopted one) as the system tells.
    QDateTime startTime() const { return m_startTime; }

    // Checks the files and copies the saves on a worker thread, then starts the game.
    // Ignored while a launch is under way or a game is watched.
    void launch(const LaunchSpec &spec);

    // Adopts a game already running from exactly this executable; false when there is none,
    // or while a launch is under way or a game is watched. The run is counted from the
    // process's own start and its command line kept, where the system tells them.
    bool attachRunning(const QString &exePath);

    // A process running from exactly this executable, opened; an invalid one when there is
    // none. Reads only the system's state, so any thread may ask.
    static Platform::Process openRunning(const QString &exePath);

    // Texts already shown keep their language; nothing is emitted.
    void setRussian(bool russian) { m_russian = russian; }

    // Where no window can be looked up, how long a game must live to count as started; a
    // non-zero exit within it is an early crash. Taken at the next start or adoption.
    void setEarlyCrashTime(std::chrono::milliseconds time) { m_earlyCrashTime = time; }
    std::chrono::milliseconds earlyCrashTime() const { return m_earlyCrashTime; }

    // Dismisses an error.
    Q_INVOKABLE void acknowledge();

    // The program is closing: a launch being prepared is given up, its copy of the saves stops
    // at its next file and the game is not started.
    void cancelJobs();

Q_SIGNALS:
    void stateChanged();
    void started(qlonglong pid);
    void windowShown();
    void finished(int exitCode, qlonglong seconds, bool crashedEarly);
    void failed(const QString &message, const QString &details);

private Q_SLOTS:
    void probeWindow();
    void onEarlyCrashTimePassed();

private:
    // The outcome of the worker's checks and copy.
    struct Prepared
    {
        QString error; // empty when the launch may go on
        QString details;
        QString backupNote; // the copy folder when backupCopied, else the copy-failure text
        bool backupCopied = false;
    };

    static Prepared prepareLaunch(const LaunchSpec &spec, bool russian, const CancelFlag *cancel,
                                  const std::function<void()> &waitingForOwnWork);
    void onPrepared(const LaunchSpec &spec, qint64 serial, const Prepared &prepared);
    void startProcess(const LaunchSpec &spec, const Prepared &prepared);
    void adoptStartFacts(const Platform::Process &process);
    // Holds the process, as the event (Spawned or Adopted) says it came.
    void attachProcess(Platform::Process process, LaunchPhase::Event came);
    // A top-level window of the game process held now is visible.
    bool gameWindowShown() const;
    void onWindowFound();
    void onProcessExited();
    void setState(const QString &state, const QString &message, const QString &details);
    QString localized(const char *russianText, const char *englishText) const;

    QString m_state = QStringLiteral("idle");
    QString m_message;
    QString m_details;
    QString m_commandLine;
    Platform::Process m_process;
    qlonglong m_pid = 0;
#ifdef Q_OS_WIN
    QWinEventNotifier *m_exitNotifier = nullptr;
#else
    QSocketNotifier *m_exitNotifier = nullptr;
#endif
    QTimer m_probeTimer;
    int m_probeTicks = 0;
    // Whether the game's window can be looked up on this desktop, as found at its attach.
    bool m_windowLookup = true;
    QTimer m_earlyCrashTimer;
    std::chrono::milliseconds m_earlyCrashTime = std::chrono::seconds(10);
    QDateTime m_startTime;
    bool m_russian = true;
    LaunchPhase m_phase;
    qint64 m_launchSerial = 0;
    std::shared_ptr<CancelFlag> m_preparationCancel; // of the latest launch being prepared
};

} // namespace Launcher
