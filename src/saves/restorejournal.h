#pragma once

// What the repair tells of a restore's journal that it cannot use.

#include "game/openfile.h"

#include <QMetaObject>
#include <QString>

namespace Launcher {

// Why a restore's journal proves nothing: nothing is moved or deleted on its word.
struct JournalProblem
{
    Q_GADGET
public:
    enum class Kind {
        None,
        Unreadable,        // readFailure: why (detail: why, as a notice's record of version 2 wrote it)
        Empty,             // it holds nothing
        Unknown,           // not a restore's record this launcher knows
        Misplaced,         // a first version's whole paths lead elsewhere
        NoBackup,          // it names no backup of these saves
        SafetyCopyOutside, // its safety copy lies outside the backups
        NoSaves,           // it names no saves
        OtherSaves,        // detail: the item, which is no saves of this game's
        NotOwnFolders,     // detail: the item, beside which it names folders no restore makes
        HalfOwnFolders,    // detail: the item, beside which it names one of the two folders only
    };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    QString detail;
    OpenFailure readFailure;

    bool isEmpty() const { return kind == Kind::None; }
};

} // namespace Launcher
