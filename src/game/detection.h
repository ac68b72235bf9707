#pragma once

// Finding and identifying the game next to the launcher: each game profile judged in the start
// folder and up to two folders above it, with evidence lines in both languages.

#include "game/gameprofile.h"
#include "game/paramsfo.h"
#include "game/tomlerror.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Launcher {

// The values are also the exit codes of the headless report.
enum class DetectionStatus : int {
    Detected = 0,
    Incomplete = 1,
    Ambiguous = 2,
    NotFound = 3,
};

struct DetectionEvidence
{
    QString gameId; // empty for a line about the whole folder
    bool positive = false;
    QString textRu;
    QString textEn;
};

// One profile judged in one folder; also the record of the chosen game. Paths use "/".
struct DetectionCandidate
{
    const GameProfile *profile = nullptr;
    QString root;
    QString configPath; // set only when the file was found
    QString gameFolder;
    QString exePath; // set only when the executable was found
    QString userDataDir;
    QString logsDir;
    QString shaderCacheDir;
    ParamSfo paramSfo;
    bool configFound = false;
    bool configParsed = false;
    QString configError;      // in English, for the log and the evidence
    TomlError configFault;    // the same fault, to be told in the interface's language
    bool exeFound = false;
    bool titleMatches = false;
    QString conflictTitleId; // the Title ID when another supported game carries it
    QStringList missingFiles;
    QList<DetectionEvidence> evidence;
};

struct DetectionResult
{
    DetectionStatus status = DetectionStatus::NotFound;
    QString searchedFolder;
    QStringList checkedFolders;
    QList<DetectionCandidate> candidates; // those of the folder where the search stopped
    QList<DetectionEvidence> evidence;
    int selected = -1;
};

// The folder of the running launcher executable ("/" separators), or "" when unknown.
QString launcherFolder();

// The folder a configuration value names, relative to base; an empty value gives base.
QString resolveGamePath(const QString &base, const QString &value);

DetectionCandidate evaluateCandidate(const QList<GameProfile> &profiles, const GameProfile &profile,
                                     const QString &folder);

// Looks at startFolder and at most `levels` parents, stopping at the nearest folder that shows
// any sign of a supported game.
DetectionResult detectGame(const QList<GameProfile> &profiles, const QString &startFolder, int levels);

// The report text, lines joined with "\n" and no final line end.
QString describeDetection(const DetectionResult &result, bool russian);

} // namespace Launcher
