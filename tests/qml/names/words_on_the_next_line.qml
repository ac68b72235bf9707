// refused: "error" written out
// refused: "home" written out
import QtQuick
import Launcher

Item {
    property string kind
    property string page
    visible: kind ===
             "error"
    enabled: "home"
             !== page
}
