import QtQuick
import QtQuick.Window
import Launcher

// The launcher's only window: it feeds the theme, stacks the art, the ambient layer, the
// concept's shell (or the detection screen), the dialog layer and the toasts, and holds the
// current page.
Window {
    id: window

    property string page: App.initialPage
    readonly property bool shot: App.screenshotMode
    readonly property bool animate: window.active && window.visibility !== Window.Minimized
                                    && window.visibility !== Window.Hidden && !Theme.reduced
                                    && !Game.gameRunning && App.hasGame && !window.shot

    width: 1280
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.bg
    title: App.hasGame ? App.gameName + " \u2014 PC Launcher" : "Vantor PC Launcher"

    onWidthChanged: settle.restart()
    onHeightChanged: settle.restart()

    Binding { target: Theme; property: "themeId"; value: App.themeId }
    Binding { target: Theme; property: "reduced"; value: App.reducedEffects }
    Binding { target: Theme; property: "windowWidth"; value: content.width }
    Binding { target: Theme; property: "windowHeight"; value: content.height }
    Binding { target: Theme; property: "overlay"; value: overlay }
    Binding { target: Theme; property: "softwareScene"; value: App.graphicsApi === "Software" }
    // Panels sample the blurred art only once it is complete: while the art loads, after it
    // failed and while it reloads for a new width there is nothing behind the glass to show.
    Binding { target: Theme; property: "backdrop"; value: art.ready ? art.blurredItem : null }

    // A window that was maximised or full screen when the game started comes back so, not
    // normal: the state is taken when the window minimises itself for the game.
    QtObject {
        id: restoreState

        property int shownAs: Window.Windowed

        function minimise() {
            const current = window.visibility;
            if (current === Window.Windowed || current === Window.Maximized || current === Window.FullScreen)
                restoreState.shownAs = current;
            window.showMinimized();
        }

        function restore() {
            if (restoreState.shownAs === Window.Maximized)
                window.showMaximized();
            else if (restoreState.shownAs === Window.FullScreen)
                window.showFullScreen();
            else
                window.showNormal();
        }
    }

    Connections {
        target: App
        function onRequestMinimize() {
            restoreState.minimise();
        }
        function onRequestRestore() {
            if (window.visibility === Window.Minimized)
                restoreState.restore();
            window.raise();
            window.requestActivate();
        }
    }

    Item {
        id: content
        objectName: "content"

        width: window.shot && App.contentSize.width > 0 ? App.contentSize.width : window.width
        height: window.shot && App.contentSize.height > 0 ? App.contentSize.height : window.height
        clip: true

        ArtBackground {
            id: art
            objectName: "artBackground"
            anchors.fill: parent
            visible: App.hasGame
            artOpacity: App.concept === "desktop" ? 0.22 : 1
            artScale: App.concept === "cinematic" && window.page === "home" && !Theme.reduced ? 1.035 : 1.0
            alignment: App.concept === "neon" ? Image.AlignRight : Image.AlignHCenter
        }

        Rectangle {
            objectName: "noGameGradient"
            anchors.fill: parent
            visible: !App.hasGame
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.bg2 }
                GradientStop { position: 1; color: Theme.bg }
            }
        }

        AmbientLayer {
            id: ambient
            objectName: "ambient"
            anchors.fill: parent
            visible: App.hasGame && Theme.effects && App.concept !== "desktop"
                     && (window.page === "home" || App.concept === "cinematic")
            running: window.animate
            time: window.shot ? 14.0 : 0
            intensity: window.page === "home" ? 1.0 : 0.45
        }

        Loader {
            id: shell
            objectName: "shell"
            anchors.fill: parent
            active: App.hasGame
            sourceComponent: App.concept === "neon" ? neonShell
                           : App.concept === "desktop" ? desktopShell
                           : cinematicShell
            // The new shell's panels stand where the old one's did not.
            onLoaded: Theme.layoutTick += 1
        }

        Loader {
            id: detection
            objectName: "detection"
            anchors.fill: parent
            active: !App.hasGame
            sourceComponent: App.status === "ambiguous" ? ambiguityView : notFoundView
        }

        TitleBar {
            objectName: "windowTitleBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !App.hasGame
        }

        Item {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            z: 50
        }

        ToastHost {
            anchors.fill: parent
            z: 60
        }
    }

    ResizeFrame {
        visible: !window.shot && window.visibility === Window.Windowed
    }

    Component {
        id: cinematicShell
        CinematicShell {
            page: window.page
            onNavigate: target => window.page = target
        }
    }
    Component {
        id: neonShell
        NeonShell {
            page: window.page
            onNavigate: target => window.page = target
        }
    }
    Component {
        id: desktopShell
        DesktopShell {
            page: window.page
            onNavigate: target => window.page = target
        }
    }
    Component {
        id: notFoundView
        NotFoundView {}
    }
    Component {
        id: ambiguityView
        AmbiguityView {}
    }

    Shortcut {
        sequence: "Ctrl+1"
        onActivated: window.page = "home"
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: window.page = "settings"
    }
    Shortcut {
        sequence: "Ctrl+3"
        onActivated: window.page = "saves"
    }
    Shortcut {
        sequence: "Ctrl+4"
        onActivated: window.page = "diagnostics"
    }
    Shortcut {
        sequence: "Ctrl+S"
        enabled: GameSettings.dirty
        // The settings manager reports the outcome itself, as a toast.
        onActivated: GameSettings.save()
    }

    // Glass panels re-sample the art once per resize gesture, not at every step.
    Timer {
        id: settle
        interval: 60
        onTriggered: Theme.layoutTick += 1
    }

    Timer {
        interval: 2600
        running: window.shot
        onTriggered: App.takeScreenshot(content)
    }
}
