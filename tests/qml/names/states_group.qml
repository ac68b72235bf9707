// refused: States.Pages
import QtQuick
import Launcher

Item {
    visible: App.initialPage === States.Pages.home
}
