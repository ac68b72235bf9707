/*
 * Finds the games, holds the chosen one, hands it to the managers and answers the interface's
 * questions about both. A game arrives by two routes, a detection that selects one or the user's
 * pick, and both end in applyGame(). That stores a copy in m_game, points m_currentGame at it,
 * equips the managers, announces the change and looks for a process already running. A null
 * m_currentGame means that no game is chosen, and the getters of its details then give empty
 * values. While the process manager is busy, redetect() and chooseGame() leave the game alone,
 * since the managers work for it.
 */
#include "app/application.h"

#include "app/launcherlog.h"
#include "diagnostics/systeminfo.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>

namespace Launcher {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// True exactly when missingFiles() would list nothing for the candidate: both test the same facts,
// so a condition added to one belongs in the other.
bool isComplete(const DetectionCandidate &candidate)
{
    return candidate.configFound && candidate.configParsed && candidate.exeFound && candidate.titleMatches &&
           candidate.missingFiles.isEmpty();
}

} // namespace

// A pick does not rewrite m_detection, so an ambiguous result is read together with m_currentGame.
QString Application::status() const
{
    switch (m_detection.status) {
    case DetectionStatus::Detected:
        return QStringLiteral("detected");
    case DetectionStatus::Incomplete:
        return QStringLiteral("incomplete");
    case DetectionStatus::Ambiguous:
        // Once the user has picked one of the games, the question is settled.
        return m_currentGame ? QStringLiteral("detected") : QStringLiteral("ambiguous");
    case DetectionStatus::NotFound:
        break;
    }
    return QStringLiteral("notfound");
}

bool Application::hasGame() const
{
    return m_currentGame != nullptr;
}

QString Application::detectionReport() const
{
    return describeDetection(m_detection, isRussian());
}

// The interface gives a map's "id" and "root" back to chooseGame(), which undoes the native
// notation of the root. The texts are localized while the list is built, so a list already handed
// out keeps its language.
QVariantList Application::detectionCandidates() const
{
    QVariantList list;
    for (const DetectionCandidate &candidate : m_detection.candidates) {
        QStringList evidence;
        for (const DetectionEvidence &item : candidate.evidence)
            evidence.append(
                QStringLiteral("%1 %2").arg(item.positive ? QStringLiteral("+") : QStringLiteral("\u2212"),
                                            localized(item.textRu, item.textEn)));
        QVariantMap map;
        map.insert(QStringLiteral("id"), candidate.profile ? candidate.profile->id : QString());
        map.insert(QStringLiteral("name"), candidate.profile ? candidate.profile->gameName : QString());
        map.insert(QStringLiteral("root"), native(candidate.root));
        map.insert(QStringLiteral("titleId"), candidate.paramSfo.titleId());
        map.insert(QStringLiteral("complete"), isComplete(candidate));
        map.insert(QStringLiteral("evidence"), evidence);
        list.append(map);
    }
    return list;
}

// The evidence of the search as a whole, not of one candidate. Here the sign travels as a flag
// beside the text, while detectionCandidates() writes it into the text.
QVariantList Application::detectionEvidence() const
{
    QVariantList list;
    for (const DetectionEvidence &item : m_detection.evidence) {
        QVariantMap map;
        map.insert(QStringLiteral("positive"), item.positive);
        map.insert(QStringLiteral("text"), localized(item.textRu, item.textEn));
        list.append(map);
    }
    return list;
}

QString Application::searchedFolder() const
{
    return native(m_detection.searchedFolder);
}

// This getter and the ones like it dereference the profile unchecked, as applyGame() does: a
// candidate without a profile must never be applied.
QString Application::profileId() const
{
    return m_currentGame ? m_currentGame->profile->id : QString();
}

QString Application::themeId() const
{
    return m_currentGame ? m_currentGame->profile->themeId : QString();
}

QString Application::gameName() const
{
    return m_currentGame ? m_currentGame->profile->gameName : QString();
}

QString Application::shortName() const
{
    return m_currentGame ? m_currentGame->profile->shortName : QString();
}

QString Application::brand() const
{
    return m_currentGame ? m_currentGame->profile->brand : QString();
}

QString Application::productId() const
{
    return m_currentGame ? m_currentGame->profile->productId : QString();
}

// The game's own param.sfo goes first; the profile's first known ID stands in when the file gives
// none. With known IDs A and B and no ID in the file, the result is A.
QString Application::titleId() const
{
    if (!m_currentGame)
        return QString();
    const QString fromFile = m_currentGame->paramSfo.titleId();
    if (!fromFile.isEmpty())
        return fromFile;
    const QStringList &known = m_currentGame->profile->titleIds;
    return known.isEmpty() ? QString() : known.first();
}

// Empty only without a game; a game whose param.sfo gives no version reads as unknown.
QString Application::gameVersion() const
{
    if (!m_currentGame)
        return QString();
    const QString version = m_currentGame->paramSfo.value(QStringLiteral("APP_VER"));
    if (!version.isEmpty())
        return version;
    return localized(QStringLiteral("Не определено"), QStringLiteral("Unknown"));
}

QString Application::gameRoot() const
{
    return m_currentGame ? native(m_currentGame->root) : QString();
}

QString Application::exePath() const
{
    return m_currentGame ? native(m_currentGame->exePath) : QString();
}

QStringList Application::missingFiles() const
{
    QStringList list;
    if (!m_currentGame)
        return list;
    const DetectionCandidate &game = *m_currentGame;
    const GameProfile &profile = *game.profile;
    if (!game.configFound)
        list.append(profile.configFileName);
    else if (!game.configParsed)
        list.append(QStringLiteral("%1 (%2)").arg(profile.configFileName, game.configFault.text(isRussian())));
    if (!game.exeFound)
        list.append(profile.exeName);
    if (!game.titleMatches)
        list.append(
            QStringLiteral("sce_sys\\param.sfo (TITLE_ID %1)").arg(profile.titleIds.join(QLatin1Char('/'))));
    // The configuration or the executable may be listed already under the same name; it is not
    // told twice.
    for (const QString &file : game.missingFiles) {
        if (!list.contains(file))
            list.append(file);
    }
    return list;
}

// Does not ask whether a game is being started or runs: redetect() does that before it calls here.
void Application::detect()
{
    const QString startFolder = detectionStartFolder(m_options.gameRoot);
    m_detection = detectGame(*m_profiles, startFolder, 2);
    logInfo(QStringLiteral("detection from %1:\n%2")
                .arg(native(startFolder), describeDetection(m_detection, false)));

    // The managers keep the game they were last given: while no game is chosen the interface
    // shows the detection screens and never reaches them.
    m_currentGame = nullptr;
    // An index outside the list means that nothing was selected. applyGame() emits gameChanged()
    // itself, so each branch announces the result once.
    if (m_detection.selected >= 0 && m_detection.selected < m_detection.candidates.size())
        applyGame(m_detection.candidates.at(m_detection.selected));
    else
        Q_EMIT gameChanged();
}

void Application::redetect()
{
    // From the launch request on, the managers work for the game being started.
    if (m_processManager.busy())
        return;
    detect();
}

void Application::chooseGame(const QString &profileId, const QString &root)
{
    const auto profile =
        std::find_if(m_profiles->cbegin(), m_profiles->cend(),
                     [&profileId](const GameProfile &known) { return known.id == profileId; });
    if (profile == m_profiles->cend())
        return;
    // Replacing the game while it is started or runs would record its end under the other game
    // and re-point managers that are locked for it.
    if (m_processManager.busy())
        return;
    logInfo(QStringLiteral("the user chose %1 in %2").arg(profileId, native(root)));
    // The folder is evaluated afresh instead of taking the candidate from m_detection, so the pick
    // is judged by what is on the disk now.
    applyGame(evaluateCandidate(*m_profiles, *profile, QDir::fromNativeSeparators(root)));
}

void Application::gatherSystemFactsOnce()
{
    if (m_systemFactsGathered)
        return;
    m_monitors = listMonitors();
    m_systemInfo = collectSystemInfo();
    m_systemFactsGathered = true;
    m_diagnosticsManager.setSystemFacts(m_systemInfo, m_monitors);
}

void Application::handGameToManagers()
{
    const GameProfile *profile = m_game.profile;
    const QString exeDir = m_game.exeFound ? QFileInfo(m_game.exePath).absolutePath() : QString();

    // Must precede the settings manager's setGame(), which receives the GPUs and monitors read
    // here.
    gatherSystemFactsOnce();
    handLanguageToManagers();
    m_settingsManager.setGame(profile, m_game.configPath, exeDir, m_systemInfo.gpus, m_monitors);
    // Asked on the restore's own thread at the moment it would replace the saves (the game may
    // have been started from its own folder since it was chosen here), and before the repair of
    // a restore cut short, which setGame starts.
    const QString exePath = m_game.exeFound ? m_game.exePath : QString();
    // The path is captured by value: the check runs on another thread, which must not read m_game
    // while a later pick may overwrite it.
    m_saveManager.setGameRunningCheck([exePath] { return ProcessManager::openRunning(exePath).isValid(); });
    m_saveManager.setGame(profile, m_game.userDataDir);
    m_diagnosticsManager.setContext(m_game, &m_settingsManager);
}

void Application::applyGame(const DetectionCandidate &candidate)
{
    m_game = candidate;
    // Points at the member copy, not into m_detection, whose candidates the next detection
    // replaces.
    m_currentGame = &m_game;
    m_background.clear();
    m_gameIcon.clear();

    const GameProfile &profile = *m_game.profile;
    // The profile's order is the preference: of two names where only the second exists as a file,
    // the second is shown. With none, the background stays cleared, so the previous game's picture
    // does not linger.
    for (const QString &name : profile.backgroundImages) {
        const QString path = m_game.gameFolder + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile()) {
            m_background = QUrl::fromLocalFile(path);
            break;
        }
    }
    const QString iconPath = m_game.gameFolder + QStringLiteral("/sce_sys/icon0.png");
    if (QFileInfo(iconPath).isFile())
        m_gameIcon = QUrl::fromLocalFile(iconPath);

    // Before gameChanged(), so that whatever reacts to the signal finds the managers already on
    // the new game.
    handGameToManagers();

    logInfo(QStringLiteral("game: %1 (%2) root %3, exe %4")
                .arg(profile.gameName, profile.id, native(m_game.root), native(m_game.exePath)));
    Q_EMIT gameChanged();
    Q_EMIT lastLaunchChanged();

    // A screenshot run must not take over a game that the user is playing.
    if (!screenshotMode() && m_game.exeFound) {
        if (m_processManager.attachRunning(m_game.exePath))
            onGameStarted();
        // Starting a running timer restarts it, so applying another game does not add a second
        // watch.
        m_gameWatch.start();
    }

    // After the attach, so that a game found running has locked the managers before they read
    // their lists.
    m_saveManager.refresh();
    m_diagnosticsManager.refresh();
}

void Application::adoptGameStartedElsewhere()
{
    // Without an executable there is no path to look for, and a busy process manager already has a
    // game to follow.
    if (!m_currentGame || !m_game.exeFound || m_processManager.busy())
        return;
    // A successful attach skips the repair's retry below: the game runs now, and onGameFinished()
    // retries once it has ended.
    if (m_processManager.attachRunning(m_game.exePath)) {
        logInfo(QStringLiteral("the game was started outside the launcher"));
        onGameStarted();
        return;
    }
    // A repair that found the game running waits for its end, also when the game ended before
    // it was adopted.
    m_saveManager.retryRepair();
}

} // namespace Launcher
