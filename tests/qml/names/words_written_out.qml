// refused: "home" written out
// refused: "neon" written out
// refused: "error" written out
import QtQuick
import Launcher

Item {
    property string page
    visible: page === "home"
    function shellOf(concept) {
        switch (concept) {
        case "neon":
            return "NeonShell.qml"
        }
        return ""
    }
    function failed(kind) {
        return "error" == kind
    }
}
