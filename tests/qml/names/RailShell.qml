// refused: a shell not built on Shell
import QtQuick
import Launcher

Item {
    property string page
    signal navigate(string page)
    property Item shownPage: null
    property Item shownEntry: null
}
