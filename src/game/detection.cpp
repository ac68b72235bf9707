/*
 * Finds which supported game a folder belongs to, climbing from a start folder through its parents
 * until one shows signs of a game. In each folder detectGame has evaluateCandidate test each
 * profile: configuration file first, then the executable, the Title ID in param.sfo and the game's
 * files. The steps share one DetectionCandidate, and later steps read flags set by earlier ones,
 * so their order matters. Each finding is also recorded as evidence in Russian and English, which
 * describeDetection prints as a report.
 */
#include "game/detection.h"

#include "game/platformqt.h"
#include "game/tomldocument.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Launcher {

namespace {

// The whole path with the system's separators: the evidence names the very file looked at, so
// it is never shortened as a message's path is (pathForMessage).
QString wholeNativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// False for a folder of that name as well as for a missing path.
bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Reads the profile's id, so candidate.profile has to be set before the first call.
void addEvidence(DetectionCandidate &candidate, bool positive, const QString &textRu, const QString &textEn)
{
    candidate.evidence.append({candidate.profile->id, positive, textRu, textEn});
}

// Tells a game that belongs to another supported profile from one that no profile knows.
bool anyProfileHolds(const QList<GameProfile> &profiles, const QString &titleId)
{
    for (const GameProfile &profile : profiles) {
        if (profile.titleIds.contains(titleId))
            return true;
    }
    return false;
}

// Reads the configuration file and takes the folders it overrides; a file that cannot be read
// or parsed leaves the defaults in force.
void readConfiguration(DetectionCandidate &candidate, QString &gamePath, QString &userData, QString &logs,
                       QString &shaderCache)
{
    // Needs candidate.configPath to be set. The four strings come in holding the defaults and are
    // changed only when the file is read successfully.
    const GameProfile &profile = *candidate.profile;
    TomlError error;
    TomlDocument document;
    // Only the head of a huge file is read: it must not stall the start.
    if (readTomlFile(candidate.configPath, document, &error, TomlFileLimit::ReadHead)) {
        // Each current value is handed in as the fallback, so a key the file does not set keeps
        // its default.
        gamePath = document.value(QStringLiteral("Game"), QStringLiteral("path"), gamePath).toString();
        userData = document.value(QStringLiteral("Paths"), QStringLiteral("userData"), userData).toString();
        logs = document.value(QStringLiteral("Paths"), QStringLiteral("logs"), logs).toString();
        shaderCache =
            document.value(QStringLiteral("ShaderCache"), QStringLiteral("dir"), shaderCache).toString();
        // Kept apart from configFound: a file that exists but cannot be read still keeps the
        // candidate, yet bars it from being Detected.
        candidate.configParsed = true;
        addEvidence(
            candidate, true,
            QStringLiteral("Найден файл конфигурации %1").arg(wholeNativePath(candidate.configPath)),
            QStringLiteral("Configuration file found: %1").arg(wholeNativePath(candidate.configPath)));
        return;
    }
    // The same error is kept as text and as a structured value, and its Russian wording goes into
    // the evidence.
    candidate.configError = error.text();
    candidate.configFault = error;
    addEvidence(candidate, false,
                QStringLiteral("%1 не читается: %2").arg(profile.configFileName, error.text(true)),
                QStringLiteral("%1 cannot be read: %2").arg(profile.configFileName, candidate.configError));
}

// Searches below the candidate's root, not below the game folder a configuration may name. The
// first subfolder of the profile that holds the executable wins, so their order sets the
// preference. Finding none adds no evidence.
void findExecutable(DetectionCandidate &candidate)
{
    const GameProfile &profile = *candidate.profile;
    for (const QString &subfolder : profile.exeSubfolders) {
        // Cleaning also folds the double slash that an empty subfolder leaves, so the root itself
        // can be one of the places searched.
        const QString path = QDir::cleanPath(candidate.root + QLatin1Char('/') + subfolder +
                                             QLatin1Char('/') + profile.exeName);
        if (!isFile(path))
            continue;
        candidate.exeFound = true;
        candidate.exePath = path;
        addEvidence(candidate, true, QStringLiteral("Найден исполняемый файл %1").arg(wholeNativePath(path)),
                    QStringLiteral("Executable found: %1").arg(wholeNativePath(path)));
        return;
    }
}

// Relies on configFound and exeFound, so the configuration and executable steps must have run. Of
// its outcomes, just a Title ID listed in the profile sets titleMatches.
void checkTitleId(DetectionCandidate &candidate, const QList<GameProfile> &profiles, const QString &sfoPath)
{
    const GameProfile &profile = *candidate.profile;
    if (!isFile(sfoPath)) {
        // Without another sign of the game, a missing param.sfo is no news: reporting it would add
        // a line for each profile in each unrelated parent folder.
        if (candidate.configFound || candidate.exeFound) {
            addEvidence(
                candidate, false,
                QStringLiteral("Нет %1 (папка игры из [Game] path)").arg(wholeNativePath(sfoPath)),
                QStringLiteral("No %1 (the game folder of [Game] path)").arg(wholeNativePath(sfoPath)));
        }
        return;
    }

    candidate.paramSfo = readParamSfo(sfoPath);
    // The failed reading stays in the candidate with its error. It sets neither a match nor a
    // conflict, so a damaged file alone does not make the result Ambiguous.
    if (!candidate.paramSfo.ok) {
        const QString &error = candidate.paramSfo.error;
        addEvidence(candidate, false, QStringLiteral("param.sfo повреждён: %1").arg(error),
                    QStringLiteral("param.sfo is damaged: %1").arg(error));
        return;
    }

    const QString titleId = candidate.paramSfo.titleId();
    if (profile.titleIds.contains(titleId)) {
        candidate.titleMatches = true;
        addEvidence(candidate, true,
                    QStringLiteral("Title ID %1 в %2 \u2014 %3")
                        .arg(titleId, wholeNativePath(sfoPath), profile.gameName),
                    QStringLiteral("Title ID %1 in %2 is %3")
                        .arg(titleId, wholeNativePath(sfoPath), profile.gameName));
        return;
    }
    // The profile's own ids were ruled out above, so a hit here means another supported game. If
    // the candidate is kept for its configuration or executable, detectGame then reports
    // Ambiguous. An id that no profile holds is not a conflict.
    if (anyProfileHolds(profiles, titleId))
        candidate.conflictTitleId = titleId;
    addEvidence(candidate, false,
                QStringLiteral("Title ID %1 в %2 \u2014 не %3")
                    .arg(titleId, wholeNativePath(sfoPath), profile.gameName),
                QStringLiteral("Title ID %1 in %2 is not %3")
                    .arg(titleId, wholeNativePath(sfoPath), profile.gameName));
}

// Looks in gameFolder, which can lie outside the candidate's root when the configuration says so.
// Missing files do not drop a candidate; they keep it from being complete.
void checkGameFiles(DetectionCandidate &candidate, const QString &sfoPath)
{
    if (!isFile(candidate.gameFolder + QStringLiteral("/eboot.bin")))
        candidate.missingFiles.append(QStringLiteral("eboot.bin"));
    if (!isFile(sfoPath))
        candidate.missingFiles.append(QStringLiteral("sce_sys\\param.sfo"));
    // This entry must be a folder; a plain file of the same name counts as missing.
    if (!QFileInfo(candidate.gameFolder + QStringLiteral("/sce_module")).isDir())
        candidate.missingFiles.append(QStringLiteral("sce_module\\"));
    for (const QString &missing : std::as_const(candidate.missingFiles)) {
        addEvidence(
            candidate, false,
            QStringLiteral("Нет файла игры %1 в %2").arg(missing, wholeNativePath(candidate.gameFolder)),
            QStringLiteral("Game file %1 is missing in %2")
                .arg(missing, wholeNativePath(candidate.gameFolder)));
    }
}

// One sign is enough to keep a candidate, and with it to end the climb at this folder.
bool isRetained(const DetectionCandidate &candidate)
{
    return candidate.configFound || candidate.exeFound || candidate.titleMatches;
}

// Detected takes all the signs at once; a kept candidate that lacks one of them is Incomplete.
bool isComplete(const DetectionCandidate &candidate)
{
    return candidate.configFound && candidate.configParsed && candidate.exeFound && candidate.titleMatches &&
           candidate.missingFiles.isEmpty();
}

// The names stay English in the Russian report too. NotFound leaves the switch for the last
// return, which also covers a value outside the enumeration.
QString statusName(DetectionStatus status)
{
    switch (status) {
    case DetectionStatus::Detected:
        return QStringLiteral("Detected");
    case DetectionStatus::Incomplete:
        return QStringLiteral("Incomplete");
    case DetectionStatus::Ambiguous:
        return QStringLiteral("Ambiguous");
    case DetectionStatus::NotFound:
        break;
    }
    return QStringLiteral("NotFound");
}

} // namespace

// Empty when the program's path is unknown. Given to detectGame, an empty folder yields NotFound
// with no folder checked.
QString launcherFolder()
{
    const QString program = fromNativePath(Platform::programPath());
    if (program.isEmpty())
        return QString();
    return QFileInfo(program).absolutePath();
}

// With base "/games/x", an empty value or "." gives "/games/x", "../data" gives "/games/data", and
// "/saves" stays as it is. The path need not exist.
QString resolveGamePath(const QString &base, const QString &value)
{
    if (value.isEmpty())
        return QDir::cleanPath(base);
    const QString path = QDir::fromNativeSeparators(value);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(base + QLatin1Char('/') + path);
}

// The candidate keeps a pointer to profile, so the list of profiles must outlive the candidate and
// any result that holds it.
DetectionCandidate evaluateCandidate(const QList<GameProfile> &profiles, const GameProfile &profile,
                                     const QString &folder)
{
    DetectionCandidate candidate;
    candidate.profile = &profile;
    candidate.root = QDir::cleanPath(folder);

    // Resolved against the root below, so without a configured path the game folder is the
    // candidate's own folder.
    QString gamePath = QStringLiteral(".");
    QString userData = profile.defaultUserDataDir;
    QString logs = profile.defaultLogsDir;
    QString shaderCache = profile.defaultShaderCacheDir;

    const QString configPath = candidate.root + QLatin1Char('/') + profile.configFileName;
    if (isFile(configPath)) {
        candidate.configFound = true;
        candidate.configPath = configPath;
        readConfiguration(candidate, gamePath, userData, logs, shaderCache);
    }

    // Resolved only after the configuration has had its chance to replace the defaults. Relative
    // values count from the folder being tested, not from the process's current directory.
    candidate.gameFolder = resolveGamePath(candidate.root, gamePath);
    candidate.userDataDir = resolveGamePath(candidate.root, userData);
    candidate.logsDir = resolveGamePath(candidate.root, logs);
    candidate.shaderCacheDir = resolveGamePath(candidate.root, shaderCache);

    findExecutable(candidate);

    const QString sfoPath = candidate.gameFolder + QStringLiteral("/sce_sys/param.sfo");
    checkTitleId(candidate, profiles, sfoPath);

    // The same signs that isRetained asks for: a folder with none of them is not searched for game
    // files and gets no lines about them.
    if (candidate.titleMatches || candidate.configFound || candidate.exeFound)
        checkGameFiles(candidate, sfoPath);
    return candidate;
}

// levels counts the parents above the start folder: 2 checks up to three folders, 0 just the start
// folder, and a negative number none.
DetectionResult detectGame(const QList<GameProfile> &profiles, const QString &startFolder, int levels)
{
    DetectionResult result;
    // Made absolute first, because the climb below needs a full path to find the parents.
    if (!startFolder.isEmpty())
        result.searchedFolder = QDir::cleanPath(QFileInfo(startFolder).absoluteFilePath());

    QString current = result.searchedFolder;
    for (int level = 0; level <= levels && !current.isEmpty(); ++level) {
        result.checkedFolders.append(current);

        QList<DetectionCandidate> retained;
        for (const GameProfile &profile : profiles) {
            DetectionCandidate candidate = evaluateCandidate(profiles, profile, current);
            // Copied before the candidate may be dropped, so the report also shows why a profile
            // was turned down.
            result.evidence.append(candidate.evidence);
            if (isRetained(candidate))
                retained.append(std::move(candidate));
        }

        // The folder's own console data, whatever a configuration file says about the game folder.
        const ParamSfo folderSfo = readParamSfo(current + QStringLiteral("/sce_sys/param.sfo"));
        // Adds evidence without touching the status: an unsupported game does not stop the climb
        // by itself.
        if (folderSfo.ok && !anyProfileHolds(profiles, folderSfo.titleId())) {
            const QString titleId = folderSfo.titleId();
            result.evidence.append({QString(), false,
                                    QStringLiteral("В %1 игра с Title ID %2 \u2014 не поддерживается")
                                        .arg(wholeNativePath(current), titleId),
                                    QStringLiteral("%1 holds a game with Title ID %2 - not supported")
                                        .arg(wholeNativePath(current), titleId)});
        }

        // The nearest folder with a sign decides, even if its candidate is Incomplete; a complete
        // game further up is not looked for.
        if (!retained.isEmpty()) {
            result.candidates = retained;
            const bool conflicting =
                std::any_of(retained.cbegin(), retained.cend(),
                            [](const DetectionCandidate &c) { return !c.conflictTitleId.isEmpty(); });
            // Two kept profiles, or one whose param.sfo names another supported game, leave the
            // choice open: all kept candidates are returned and selected is not set.
            if (retained.size() > 1 || conflicting) {
                result.status = DetectionStatus::Ambiguous;
                result.evidence.append(
                    {QString(), false,
                     QStringLiteral("В %1 есть признаки нескольких игр или они противоречат друг другу")
                         .arg(wholeNativePath(current)),
                     QStringLiteral("%1 has signs of more than one game, or signs that contradict each other")
                         .arg(wholeNativePath(current))});
                return result;
            }
            // An index into result.candidates, which holds exactly one entry at this point.
            result.selected = 0;
            result.status =
                isComplete(retained.first()) ? DetectionStatus::Detected : DetectionStatus::Incomplete;
            return result;
        }

        // A root folder has no parent to go on to; without this stop the same folder would be
        // checked again until levels ran out.
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current || QDir(current).isRoot())
            break;
        current = QDir::cleanPath(parent);
    }
    result.status = DetectionStatus::NotFound;
    return result;
}

// Lists the status, the start folder, the folders checked and then the evidence in the order it
// was gathered. Lines are joined by a line feed, with none after the last.
QString describeDetection(const DetectionResult &result, bool russian)
{
    QStringList lines;
    lines.append((russian ? QStringLiteral("Результат: %1") : QStringLiteral("Result: %1"))
                     .arg(statusName(result.status)));
    lines.append((russian ? QStringLiteral("Папка лаунчера: %1") : QStringLiteral("Launcher folder: %1"))
                     .arg(wholeNativePath(result.searchedFolder)));
    for (const QString &folder : result.checkedFolders)
        lines.append((russian ? QStringLiteral("Проверено: %1") : QStringLiteral("Checked: %1"))
                         .arg(wholeNativePath(folder)));
    for (const DetectionEvidence &line : result.evidence) {
        // Both parts go in together, so a percent sign in a path within the evidence is not taken
        // for a placeholder.
        lines.append(
            QStringLiteral("%1 %2").arg(line.positive ? QStringLiteral("[+]") : QStringLiteral("[-]"),
                                        russian ? line.textRu : line.textEn));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Launcher
