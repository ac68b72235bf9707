#pragma once

// The saves and their backups as the saves page lists them. Plain functions on copies of their
// inputs, so they run on pool threads.

#include "game/cancelflag.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace Launcher {

// One save slot: home/<user>/savedata/<Title ID>/<dir>.
struct SaveEntry
{
    QString user;
    QString dir;
    QString path; // absolute, "/" separators
    QString title;
    QString subtitle;
    QString detail;
    QString icon; // sce_sys/icon0.png when the game wrote one, else empty
    qint64 size = 0;
    qint64 modified = 0; // newest file time in ms since the epoch; 0 for a slot without files
};

// One folder in "savedata_backups", counted for the game's Title IDs only.
struct BackupEntry
{
    QString name;
    QString path;
    qint64 size = 0;
    qint64 created = 0; // ms since the epoch
    int saves = 0;
    bool hasTitle = false;
    // False for a row that the backups folder's listing told and no walk has measured yet: size
    // and saves are not known, and hasTitle only once titleKnown is set.
    bool measured = true;
    // False while the look for the game's saves in a backup not measured yet is under way: until
    // then hasTitle is not known. That look is one per backup, made for every backup before any
    // walk, so that each can be restored long before the walks reach it.
    bool titleKnown = true;
};

// Saves of the given titles under userDataDir/home, newest first; users named "trophies" are not
// users. Empty once cancel is set.
QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds,
                           const CancelFlag *cancel = nullptr);

// A backup as it was measured, with the time of its folder then.
struct MeasuredBackup
{
    qint64 folderModifiedMs = 0;
    BackupEntry entry;
};
using BackupMeasurements = QHash<QString, MeasuredBackup>; // by the backup's path

// Backups under userDataDir/savedata_backups, newest first; links and incomplete copies are not
// listed. A whole backup never changes, so each is walked once, when a listing first meets it:
// its figures are kept in backupFiguresPath, and a backup whose folder has the name and the time
// it had then is taken from there. With measured, the same holds for the figures in memory (a
// listing that cannot write the file walks no backup twice either), and measured is left holding
// the backups listed now. The folder's time does not see a change deeper inside, which only the
// launcher's own backups, restores and repairs make, and never to a whole backup. The backups
// are walked newest first, and what the walks found is written to the file as they go (see
// BackupsMeasuring) and once more when cancel stops them. Empty once cancel is set.
// incomplete, when given, says what the listing met among the backups that is not whole, for a
// repair to settle: told here, where every backup is looked at anyway, rather than by a look of
// its own before the saves are shown.
struct IncompleteBackups
{
    bool underPartialName = false; // a copy or a removal cut short: it only waits to go
    bool underOwnName = false;     // a backup named, its mark of an incomplete copy still there
    bool any() const { return underPartialName || underOwnName; }
};
// How a listing takes the backups' figures. Kept: from memory and the file as above. Ignored:
// every backup is walked, whatever was kept, and the file is written from what the walks found
// (the player's request to read the disk again: a change deep inside a backup moves no folder's
// time).
enum class KeptFigures { Used, Ignored };

// How far a listing has got, for another thread to read when it likes. Once the backups folder
// is listed and some backup needs a walk, the rows (those with kept figures filled in, the others
// not measured, their title not known) are handed over, newest first; then each backup as the
// look for the game's saves in it tells hasTitle, all of them before the walks start; then each
// as it is measured. done counts the backups with figures of the total found (total stays 0
// while nothing needs a walk).
class BackupsProgress
{
public:
    std::atomic_int done{0};
    std::atomic_int total{0};

    void rowsFound(const QList<BackupEntry> &rows);
    void measured(const BackupEntry &entry);
    // The rows, once, when they have been found since the last call.
    std::optional<QList<BackupEntry>> takeRows();
    // The backups measured since the last call.
    QList<BackupEntry> takeMeasured();

private:
    QMutex m_mutex;
    std::optional<QList<BackupEntry>> m_rows;
    QList<BackupEntry> m_measured;
};

struct BackupsMeasuring
{
    KeptFigures figures = KeptFigures::Used;
    BackupsProgress *progress = nullptr;
    // How often a walk writes what it measured so far into the file beside the backups, so that
    // the next listing after a close or a kill walks only the rest.
    std::chrono::milliseconds keepEvery{1000};
    // Called on the listing's thread before each backup's walk; none by default.
    std::function<void()> beforeWalk;
};
QList<BackupEntry> listBackups(const QString &userDataDir, const QStringList &titleIds,
                               BackupMeasurements *measured = nullptr, const CancelFlag *cancel = nullptr,
                               IncompleteBackups *incomplete = nullptr,
                               const BackupsMeasuring &measuring = {});

// What the lists of userDataDir's saves and of its backups were made from, in a few bytes each,
// to tell whether a listing would find anything come or go. The saves': each user with the time
// of its savedata folder, which moves when a title's folder is put in or taken out (as a restore
// does); folders, when given, gets the folders whose changes move it. The backups': the names in
// their folder (the launchers' own files there, the figures, the lock, a copy being written, all
// have a leading dot and are left out). Each is read right before its list: a look at a folder of
// thousands of backups comes after the saves are shown. On a pool thread.
QByteArray savesStamp(const QString &userDataDir, QStringList *folders = nullptr);
QByteArray backupsStamp(const QString &userDataDir);

// The file beside the backups that keeps each backup's figures as it was measured. It is only a
// shortcut: one that is missing, damaged, of other Title IDs or of another version is passed over,
// and a backup it has no fitting record for is walked again.
QString backupFiguresPath(const QString &userDataDir);

// The local time a backup's name starts with ("yyyyMMdd_HHmmss" or "yyyy-MM-dd_HH-mm-ss"),
// else fallbackMs. A caller reading many names passes the system's zone, read once.
qint64 backupTimeFromName(const QString &name, qint64 fallbackMs);
qint64 backupTimeFromName(const QString &name, qint64 fallbackMs, const QTimeZone &zone);

} // namespace Launcher
