// refused: missing required property shownEntry
import QtQuick
import Launcher

Shell {
    shownPage: null
}
