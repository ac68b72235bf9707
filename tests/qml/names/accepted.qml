// Every name in each place it may stand, and words that are no names of States.js.
import QtQuick
import Launcher

Shell {
    id: shell
    shownPage: null
    shownEntry: null
    visible: Saves.repairWait === RepairWait.NotWaiting && RepairWait.Wait.Lock !== Saves.repairWait
    property string kind: "ghost"
    readonly property bool ghost: kind === "ghost" && kind !== ""
    function reason(wait) {
        switch (wait) {
        case RepairWait.Game:
            return States.Page.home === shell.page ? States.Check.ok : States.Check.warn
        }
        return ""
    }
    Component.onCompleted: navigate(States.Page.settings)
    property bool running: Game.state === States.Launch.running || App.concept === States.Concept.neon
}
