#include "app/application.h"

#include "app/launcherlog.h"
#include "app/playwait.h"
#include "app/windowwatch.h"

#include <QDir>
#include <QGuiApplication>

#include <utility>

namespace Launcher {

namespace {

QString lastKey(const QString &profileId, const char *name)
{
    return QStringLiteral("last/%1/%2").arg(profileId, QLatin1String(name));
}

} // namespace

void Application::play()
{
    if (!playActsNow()) {
        if (!m_currentGame || m_processManager.busy())
            return;
        // The pre-launch copy reads the saves that a repair or another launcher is changing.
        if (m_saveManager.savesWait()) {
            refuseWhileSavesWait(QStringLiteral("play"));
            return;
        }
        // This launcher's own saves work takes turns: the game starts, with its copy, once it is
        // done.
        if (!std::exchange(m_playWhenSavesFree, true) && m_saveManager.operationRunning()) {
            logInfo(QStringLiteral("play: waits for the saves work under way"));
            Q_EMIT message(
                localized(QStringLiteral("Игра запустится, когда копирование или восстановление "
                                         "сохранений закончится."),
                          QStringLiteral("The game starts once the saves are copied or restored.")),
                MessageKind::Info);
        }
        return;
    }
    m_playWhenSavesFree = false;

    if (m_settingsManager.isDirty() && !m_settingsManager.save()) {
        Q_EMIT message(m_settingsManager.lastError(), MessageKind::Error);
        return;
    }

    const LaunchSpec spec = launchSpecFor(*m_currentGame, m_settingsManager.launchEnvironment());

    logInfo(QStringLiteral("play: %1, profile %2")
                .arg(QDir::toNativeSeparators(spec.exePath), m_settingsManager.launchProfile()));
    m_processManager.launch(spec);
    if (m_processManager.busy())
        lockManagersForTheGame(true);
}

QString Application::playWaitsForTheRepairText() const
{
    return repairWaitText(m_saveManager.repairWait(), m_saveManager.repairWaitReason(), isRussian());
}

bool Application::playActsNow() const
{
    return m_currentGame && !m_processManager.busy() && !m_saveManager.isChangingFiles() &&
           !m_saveManager.heldElsewhere();
}

PressAction Application::playActionNow() const
{
    if (m_processManager.ownLaunch())
        return PressAction::Busy;
    if (playActsNow())
        return PressAction::Acts;
    if (m_currentGame && !m_processManager.busy() && m_saveManager.savesWait())
        return PressAction::Waits;
    return PressAction::Off;
}

void Application::updatePlayAction()
{
    const PressAction action = playActionNow();
    if (action == m_playAction)
        return;
    m_playAction = action;
    Q_EMIT playActionChanged();
}

void Application::refuseWhileSavesWait(const QString &what)
{
    logInfo(QStringLiteral("%1: refused while the saves wait").arg(what));
    Q_EMIT message(playWaitText(), MessageKind::Error);
}

QString Application::playWaitText() const
{
    if (!m_currentGame)
        return {};
    if (m_saveManager.repairing())
        return playWaitsForTheRepairText();
    if (m_saveManager.heldElsewhere())
        return heldElsewhereText(m_saveManager.restoredElsewhere(), isRussian());
    if (m_saveManager.operationRunning())
        return localized(QStringLiteral("Игру можно будет запустить, когда копирование или восстановление "
                                        "сохранений закончится."),
                         QStringLiteral("The game can start once the saves are copied or restored."));
    // The look at each start, which may remove what an earlier run left half-deleted, or this
    // launcher's own work on the saves that the look follows.
    if (m_saveManager.isChangingFiles())
        return localized(QStringLiteral("Игру можно будет запустить, когда лаунчер закончит проверку "
                                        "сохранений."),
                         QStringLiteral("The game can start once the launcher has checked the saves."));
    return {};
}

void Application::updatePlayWaitReason()
{
    const QString reason = playWaitText();
    if (reason == m_playWaitReason)
        return;
    m_playWaitReason = reason;
    Q_EMIT playWaitReasonChanged();
}

void Application::onSavesRepairingChanged()
{
    // Play waited for the look, which found a repair to make: it does not start by itself later.
    if (m_playWhenSavesFree && m_saveManager.repairing()) {
        m_playWhenSavesFree = false;
        logInfo(QStringLiteral("play: refused while the saves are repaired"));
        Q_EMIT message(playWaitsForTheRepairText(), MessageKind::Error);
    }
}

void Application::onSavesChangingFilesChanged()
{
    if (m_playWhenSavesFree && !m_saveManager.isChangingFiles()) {
        m_playWhenSavesFree = false;
        play();
    }
}

void Application::lockManagersForTheGame(bool locked)
{
    const QString reason =
        locked ? localized(QStringLiteral("Игра запущена: настройки и сохранения доступны только для "
                                          "просмотра, пока она не закрыта."),
                           QStringLiteral("The game is running: settings and saves are read-only until it is "
                                          "closed."))
               : QString();
    if (m_settingsManager.isEditable() == locked)
        m_settingsManager.setLocked(locked, reason);
    if (m_saveManager.locked() != locked)
        m_saveManager.setLocked(locked);
}

void Application::onGameStarted()
{
    lockManagersForTheGame(true);
    m_diagnosticsManager.setGameRunning(true);
    // The home screens show the cache's size too: a start may already have changed it.
    m_diagnosticsManager.refreshCache();

    logInfo(QStringLiteral("game process %1: %2")
                .arg(QString::number(m_processManager.pid()), m_processManager.commandLine()));

    // The run under way has no length yet: the previous run's length and outcome go with its
    // time, or the new start would read as a run already over ("· 1 min" a few seconds in). An
    // adopted game ran before the launcher saw it: its start is the process's own.
    if (m_currentGame) {
        const QString id = m_currentGame->profile->id;
        const QDateTime startTime = m_processManager.startTime();
        m_preferences.setValue(lastKey(id, "time"),
                               startTime.isValid() ? startTime : QDateTime::currentDateTime());
        for (const char *ofTheEndedRun : {"seconds", "exitCode", "failed"})
            m_preferences.remove(lastKey(id, ofTheEndedRun));
        Q_EMIT lastLaunchChanged();
    }

    if (m_minimizeOnLaunch && !screenshotMode() && minimizeOnLaunchWorks())
        Q_EMIT requestMinimize();
}

bool Application::minimizeOnLaunchWorks() const
{
    // Minimised where nothing could bring it back, the launcher would stay so after the game.
    return canRestoreMinimizedWindow(QGuiApplication::platformName());
}

void Application::onGameFinished(int exitCode, qlonglong seconds, bool crashedEarly)
{
    logInfo(QStringLiteral("game ended: exit code 0x%1 after %2 s%3")
                .arg(QString::number(quint32(exitCode), 16), QString::number(seconds),
                     crashedEarly ? QStringLiteral(" (before its window appeared)") : QString()));

    if (m_currentGame) {
        const QString id = m_currentGame->profile->id;
        m_preferences.setValue(lastKey(id, "seconds"), seconds);
        m_preferences.setValue(lastKey(id, "exitCode"), exitCode);
        m_preferences.setValue(lastKey(id, "failed"), crashedEarly);
    }

    lockManagersForTheGame(false);
    m_diagnosticsManager.setGameRunning(false);

    // A repair found the game running at its start and waited for its end.
    m_saveManager.retryRepair();
    m_saveManager.refresh();
    m_diagnosticsManager.refresh();

    Q_EMIT lastLaunchChanged();
    // After an early crash the user needs the launcher back to see what happened.
    if (m_restoreAfterExit || crashedEarly)
        Q_EMIT requestRestore();
}

void Application::onLaunchFailed(const QString &message, const QString &details)
{
    logError(QStringLiteral("launch failed: %1 (%2)").arg(message, details));
    lockManagersForTheGame(false);
}

void Application::onGameWindowShown()
{
    logInfo(QStringLiteral("game window shown (PID %1)").arg(m_processManager.pid()));
    // By its window the game has opened this run's cache generation.
    m_diagnosticsManager.refreshCache();
}

void Application::onSavesOperationFinished(bool ok, const QString &text, qint64 notice)
{
    logInfo(QStringLiteral("saves: %1 %2").arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"), text));
    // It waits among the messages until a window has shown it; without one, a repair's record
    // stays for the next start.
    Q_EMIT message(text, ok ? MessageKind::Ok : MessageKind::Error, notice);
}

void Application::onSettingsSaved(bool ok, const QString &text)
{
    if (ok && text.isEmpty())
        return;
    logInfo(QStringLiteral("settings: %1 %2")
                .arg(ok ? QStringLiteral("written to") : QStringLiteral("not written:"), text));
    if (ok)
        Q_EMIT message(
            localized(QStringLiteral("Настройки сохранены: %1"), QStringLiteral("Settings saved: %1"))
                .arg(text),
            MessageKind::Ok);
    else
        Q_EMIT message(text, MessageKind::Error);
}

QString Application::lastLaunchText() const
{
    if (!m_currentGame)
        return QString();
    const QString id = m_currentGame->profile->id;
    const QDateTime time = m_preferences.value(lastKey(id, "time")).toDateTime();
    if (!time.isValid())
        return localized(QStringLiteral("Ещё не запускалась \u00b7 через этот лаунчер"),
                         QStringLiteral("Not launched yet \u00b7 from this launcher"));

    QString text = formatDate(time);
    const qlonglong seconds = m_preferences.value(lastKey(id, "seconds"), qlonglong(-1)).toLongLong();
    if (seconds >= 0) {
        const qlonglong hours = seconds / 3600;
        const qlonglong minutes = (seconds % 3600) / 60;
        text += QStringLiteral(" \u00b7 ");
        if (hours >= 1) {
            text += localized(QStringLiteral("%1 ч %2 мин"), QStringLiteral("%1 h %2 min"))
                        .arg(QString::number(hours), QString::number(minutes));
        } else {
            // A run shorter than a minute still counts as one.
            const qlonglong shown = seconds > 0 ? qMax<qlonglong>(minutes, 1) : 0;
            text += localized(QStringLiteral("%1 мин"), QStringLiteral("%1 min")).arg(shown);
        }
    }
    if (m_preferences.value(lastKey(id, "failed"), false).toBool())
        text += localized(QStringLiteral(" \u00b7 завершилась с ошибкой"),
                          QStringLiteral(" \u00b7 ended with an error"));
    return text;
}

} // namespace Launcher
