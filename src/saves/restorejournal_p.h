#pragma once

// The restore's journal: what a restore has done so far, kept on the disk beside the backups so
// that a restore cut short (the launcher killed, the machine off) is repaired at the next start
// instead of leaving saves under names nobody looks for; and the naming rules of the folders a
// restore makes beside each live Title ID folder, which are all its repair ever touches.
// Internal to src/saves.

#include "game/atomicwrite.h"
#include "game/filefailure.h"
#include "saves/restorejournal.h"

#include <QDateTime>
#include <QDir>
#include <QLatin1String>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

namespace Launcher {

// The two kinds of folder a restore makes beside a live Title ID folder: the staged copy of the
// backup's folder, and the live folder set aside while the copy is moved in.
inline constexpr QLatin1String stagedKind("restore");
inline constexpr QLatin1String asideKind("replaced");

// Whether name is "<titleId>.<kind>-<stamp>", kind "restore" or "replaced", the stamp
// "yyyyMMdd_HHmmss" made unique with "_2", "_3" and so on: the only folders beside a live Title
// ID folder that a restore makes, and so the only ones its repair touches.
bool isLeftoverName(const QString &name, const QString &titleId, QLatin1String kind,
                    QString *stamp = nullptr);

// Whether backupName is the safety copy that a restore made right before it set folders aside
// under stamp: "<stamp>_before_restore", made unique with "_2", "_3" and so on.
bool isSafetyCopyName(const QString &backupName, const QString &stamp);

// One name of a folder directly inside another: nothing that leads up, across or back to it.
bool isPlainName(const QString &name);

// One Title ID folder of one user that a restore replaces, and how far that went. The staged
// copy and the set-aside live folder are its two siblings while the swap runs, known by their
// names alone: a path would lead elsewhere once the game's folder has moved.
struct RestoreItem
{
    Q_GADGET
public:
    // Pending: not copied yet, or its copy given up (what is staged then is never moved in).
    // Copied: the staged copy is whole and on the disk. Done: the copy is in place.
    enum class Step { Pending, Copied, Done };
    Q_ENUM(Step)

    QString user;
    QString titleId;
    Step step = Step::Pending;
    QString staged; // folder names beside the live folder; empty until chosen
    QString aside;
    // The backup (a folder name in savedata_backups) that the set-aside saves go into when they
    // must be kept: written down before they move, since "<stamp>_replaced" may be taken and
    // the saves go into "<stamp>_replaced_2". Empty until chosen.
    QString kept;

    QString name() const { return QDir::toNativeSeparators(user + QStringLiteral("/savedata/") + titleId); }
    QString folder(const QString &home) const
    {
        return home + QLatin1Char('/') + user + QStringLiteral("/savedata");
    }
    QString live(const QString &home) const { return folder(home) + QLatin1Char('/') + titleId; }
    QString stagedPath(const QString &home) const
    {
        return staged.isEmpty() ? QString() : folder(home) + QLatin1Char('/') + staged;
    }
    QString asidePath(const QString &home) const
    {
        return aside.isEmpty() ? QString() : folder(home) + QLatin1Char('/') + aside;
    }
    QString source(const QString &backupPath) const
    {
        return backupPath + QLatin1Char('/') + user + QStringLiteral("/savedata/") + titleId;
    }
};

// Every folder in the journal is named relative to the user data folder, so a game folder that
// was moved keeps a valid journal. Rewritten whole at every step; gone once the restore has ended.
struct RestoreJournal
{
    static constexpr int version = 4;

    QString backup;     // folder names inside savedata_backups
    QString safetyCopy; // empty when there were no saves to copy
    QList<RestoreItem> items;

    enum class State { Absent, Usable, Unusable };

    static QString path(const QString &userDataDir);

    // Only under the saves' lock.
    bool write(const QString &userDataDir, FileFailure *failure) const;

    // Reads the journal and proves that it names only this restore's own folders; problem says
    // what it names otherwise. A journal of the first version, with whole paths, is read when
    // each path lies where the folder it names belongs.
    State read(const QString &userDataDir, const QStringList &titleIds, JournalProblem *problem);

    // True once neither the journal nor its previous version is there.
    static bool remove(const QString &userDataDir);

    // Removes the temporary and previous versions that a write cut short by the end of its
    // process left beside the journal; only under the saves' lock.
    static void removeWriteLeftovers(const QString &userDataDir);

    // Whether safetyCopy is the one its restore made right before it set item's live folder aside:
    // "<stamp>_before_restore" (made unique with "_2", "_3" ...) of the stamp of item's
    // set-aside folder. Only that copy can hold what the set-aside folder held.
    bool isOwnSafetyCopy(const RestoreItem &item) const;

    // Where putAway puts a journal that cannot be used, kept for whoever wants to read it, so
    // that it is told once.
    static QString putAwayPath(const QString &userDataDir, const QDateTime &now);
    // False when it stays where it is.
    static bool putAway(const QString &userDataDir, const QString &target);

private:
    bool fromWholePaths(const QString &userDataDir, JournalProblem *problem);
    bool check(const QStringList &titleIds, JournalProblem *problem) const;
};

} // namespace Launcher
