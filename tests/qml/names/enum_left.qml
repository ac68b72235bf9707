// refused: RepairWait.NotWaitin
import QtQuick
import Launcher

Item {
    visible: RepairWait.NotWaitin !== Saves.repairWait
}
