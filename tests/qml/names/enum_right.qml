// refused: RepairWait.NotWaitin
import QtQuick
import Launcher

Item {
    visible: Saves.repairWait === RepairWait.NotWaitin
}
