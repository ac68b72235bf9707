#pragma once

// Putting a backup's saves back in place of the live ones. Plain functions on copies of their
// inputs, so they run on pool threads.

#include "game/cancelflag.h"
#include "game/foldertree.h"
#include "saves/savefolders.h"
#include "saves/savesfailure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace Launcher {

// Where one item's saves are ("<user>/savedata/<Title ID>" in native form, and a folder).
struct SavesPlace
{
    QString item;
    QString folder;
    bool operator==(const SavesPlace &other) const = default;
};

// The saves an item had before a restore, set aside, that could neither be kept as a backup nor
// dropped (the backups' volume full, the journal not written), and where they are now: beside
// the live folder, or in a backup still incomplete. The journal stays for the next start to
// settle them.
struct AsideLeft
{
    QList<SavesPlace> places;
    SavesFailure why;

    bool isEmpty() const { return places.isEmpty(); }
    bool holds(const QString &item) const
    {
        return std::any_of(places.cbegin(), places.cend(),
                           [&item](const SavesPlace &place) { return place.item == item; });
    }
    // Adds other's places; its reason stands for them all when it has any.
    void add(const AsideLeft &other)
    {
        places += other.places;
        if (!other.isEmpty())
            why = other.why;
    }
};

// What a restore did, item by item ("<user>/savedata/<Title ID>" in native form).
struct RestoreReport
{
    QString safetyCopy; // the "_before_restore" backup; empty when there were no saves to copy
    SavesFailure error;
    QStringList restored;
    QStringList notRestored;
    bool gameRunning = false; // stopped because the game was found running
    // The saves an item had before, set aside, that the safety copy does not hold whole (the game
    // wrote a save between the copy and the swap): kept as listed backups of their own, by path.
    QStringList keptAsBackups;
    AsideLeft asideLeft;
    // The saves an item had before, set aside, that the safety copy holds whole, whose folder
    // could not be removed: it stays where it is, and nothing waits on it.
    AsideLeft asideStays;
};

// Puts the saves of titleIds found in the backup at backupPath (inside savedata_backups) in
// place of the live ones, after a safety copy of home. Refuses before it copies or moves anything
// when a folder it would write in cannot be written, or a file stands where one belongs (the
// reason names the folder and the fix). Stops at the earliest failing item, when
// gameRunning says the game runs before a live folder is replaced, and at the next file once
// cancel is set (each item is replaced whole or not at all); items before it stay restored and
// are listed in the report. A restore that stops undoes its unfinished item there and then; only
// one cut short by the end of the process, and set-aside saves that could go nowhere (false
// then, though every item is restored), are left to repairSaves.
bool restoreBackup(const QString &userDataDir, const QStringList &titleIds, const QString &backupPath,
                   RestoreReport *report, const QDateTime &now = QDateTime::currentDateTime(),
                   const FolderMove &move = moveFolderThrough, const CancelFlag *cancel = nullptr,
                   const GameRunningCheck &gameRunning = {}, const TreeRemoval &removal = {});

} // namespace Launcher
