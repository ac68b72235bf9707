// refused: SaveManager.NotWaitin
import QtQuick
import Launcher

Item {
    visible: Saves.repairWait === SaveManager.NotWaitin
}
