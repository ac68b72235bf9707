// refused: SaveManager.NotWaitin
import QtQuick
import Launcher

Item {
    visible: SaveManager.NotWaitin !== Saves.repairWait
}
