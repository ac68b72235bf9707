// refused: "error" written out
// refused: "neon" written out
import QtQuick
import Launcher

Item {
    property string kind
    visible: kind === ("error")
    function shellOf(concept) {
        switch (concept) {
        case ("neon"):
            return "NeonShell.qml"
        }
        return ""
    }
}
