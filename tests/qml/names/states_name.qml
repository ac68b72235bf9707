// refused: States.Launch.Idle
// refused: States.Page.setings
import QtQuick
import Launcher

Item {
    signal navigate(string page)
    visible: Game.state !== States.Launch.Idle
    Component.onCompleted: navigate(States.Page.setings)
}
