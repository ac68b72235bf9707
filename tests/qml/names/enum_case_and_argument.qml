// refused: RepairWait.Gam
// refused: RepairWait.Wait.Lok
import QtQuick
import Launcher

Item {
    function reason(wait) {
        switch (wait) {
        case RepairWait.Gam:
            return "game"
        default:
            return String(wait)
        }
    }
    property string shown: reason(RepairWait.Wait.Lok)
}
