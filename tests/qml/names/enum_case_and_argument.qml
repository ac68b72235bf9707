// refused: SaveManager.Gam
// refused: SaveManager.RepairWait.Lok
import QtQuick
import Launcher

Item {
    function reason(wait) {
        switch (wait) {
        case SaveManager.Gam:
            return "game"
        default:
            return String(wait)
        }
    }
    property string shown: reason(SaveManager.RepairWait.Lok)
}
