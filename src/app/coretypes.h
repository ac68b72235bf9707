#pragma once

// The enums of the objects the launcher publishes, for the interface to compare with by name:
// the objects themselves reach it as root-context properties ("Saves"), never created there.
// What a repair waits for (Saves.repairWait), what a press of Play, Back up now and Restore does
// (App.playAction, Saves.backupAction, Saves.restoreAction) and the kinds of the messages the
// interface raises (App.message). And the keyed list model, which a view makes of a manager's
// list and a manager may own. And the cover that hides a message under a dialog's veil.

#include "app/keyedlistmodel.h"
#include "app/messagekind.h"
#include "app/messagesight.h"
#include "app/pressaction.h"
#include "saves/repairwait.h"
#include "saves/savemanager.h"

#include <QtQml/qqml.h>

namespace Launcher {

struct SaveManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Launcher::SaveManager)
    QML_NAMED_ELEMENT(SaveManager)
    QML_UNCREATABLE("The save manager is published as Saves.")
};

namespace RepairWaitForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Launcher::RepairWaits)
QML_NAMED_ELEMENT(RepairWait)
} // namespace RepairWaitForeign

namespace PressActionForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Launcher::PressActions)
QML_NAMED_ELEMENT(PressAction)
} // namespace PressActionForeign

namespace MessageKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Launcher::MessageKinds)
QML_NAMED_ELEMENT(MessageKind)
} // namespace MessageKindForeign

struct KeyedListModelForeign
{
    Q_GADGET
    QML_FOREIGN(Launcher::KeyedListModel)
    QML_NAMED_ELEMENT(KeyedListModel)
};

struct MessageCoverForeign
{
    Q_GADGET
    QML_FOREIGN(Launcher::MessageCover)
    QML_NAMED_ELEMENT(MessageCover)
};

} // namespace Launcher
