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
    // "+", not "|": the flags share no bit, and Qt 6.4 compiles no "|" (see ResizeFrame.qml).
    flags: Qt.Window + Qt.FramelessWindowHint
    color: Theme.bg
    title: App.hasGame ? App.gameName + " \u2014 PC Launcher" : "Vantor PC Launcher"

    // The shell and the detection screens are built after the window's first frame, from their
    // files, so that neither building them nor loading their types holds that frame up; once one
    // has been built, a change of concept or game builds the next at once, with no empty frame
    // between them.
    property bool built: false
    // Built, and the managers have read what the pages show (the lists, the report) and the art
    // has decoded: a picture shows the finished page. Set once; later refreshes leave it. Bound,
    // never asked for: the window reads no item of its pages for it, however many rows they hold.
    property bool loaded: false
    Binding on loaded {
        when: window.built && art.settled && !Diag.loading && (!Saves.busy || Saves.repairing) && !Saves.backupsLoading
        value: true
        restoreMode: Binding.RestoreNone
    }
    readonly property string shellFile: !App.hasGame ? ""
                                      : App.concept === States.Concept.neon ? "shells/NeonShell.qml"
                                      : App.concept === States.Concept.desktop ? "shells/DesktopShell.qml"
                                      : "shells/CinematicShell.qml"

    onShellFileChanged: window.loadShell()
    Component.onCompleted: window.loadShell()

    // The shell opens on the window's page: set before it completes, its other pages stay unbuilt.
    // Without a game the source is cleared, so that the next game's shell is built once, not the
    // last one's first.
    function loadShell() {
        if (window.shellFile === "")
            shell.source = ""
        else
            shell.setSource(window.shellFile, { page: window.page })
    }

    // The window is ready as soon as it shows its shell or detection screen: keys reach it from
    // then on, and a notice held back for it is shown. A long listing of the backups shows as
    // such on its page and holds nothing up.
    onBuiltChanged: App.reportInterfaceReady()
    onLoadedChanged: App.reportPageRead()

    // Set once the user, asked about pending setting edits, chose to close all the same.
    property bool leaving: false

    // The launcher writes pending setting edits before it starts the game; closing the window
    // would drop them without a word, so it asks first. Nothing else holds the window open, a
    // running game included.
    onClosing: close => {
        if (window.leaving || !GameSettings.dirty)
            return
        close.accepted = false
        closeQuestion.active = true
        closeQuestion.item.open()
    }

    // Tab, Shift+Tab or a shortcut put the keyboard in use, a click the pointer; focus that the
    // interface hands on by itself (a dialog closing, a control enabled again, the window active
    // again) leaves the mode as it was, and with it the focus mark.
    onActiveFocusItemChanged: {
        const item = window.activeFocusItem
        // A plain item (the keys of a scrolling panel) keeps no reason of its own; the control
        // that lost the focus to it keeps the reason it lost it for.
        const told = item && item.focusReason !== undefined ? item : window.focusedBefore
        const reason = told ? told.focusReason : undefined
        if (reason === Qt.MouseFocusReason)
            ViewState.keyboardFocus = false
        else if (reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason || reason === Qt.ShortcutFocusReason)
            ViewState.keyboardFocus = true
        window.focusedBefore = item
        if (item !== window.pageEntry)
            window.pageEntry = null
        focusKeeper.focusMoved()
        console.info(focusLog, "focus: " + (item ? item.objectName || String(item) : "none"))
    }
    property Item focusedBefore: null

    // The control the next key acts on: the window is active and its focused control neither
    // disabled nor busy. Told too, as "keys: <control>", where the focus is told: a control that
    // keeps the focus through its own work tells no new focus once the work ends.
    readonly property string keysActOn: {
        const item = window.activeFocusItem
        return window.active && item && Keyboard.acts(item) ? item.objectName || String(item) : ""
    }
    onKeysActOnChanged: {
        if (window.keysActOn !== "")
            console.info(focusLog, "keys: " + window.keysActOn)
    }

    // Where the keyboard's focus goes, for a test that drives the real window from outside and
    // must know where the next key lands (QT_LOGGING_RULES="launcher.focus.info=true"); silent
    // otherwise.
    LoggingCategory {
        id: focusLog
        name: "launcher.focus"
        defaultLogLevel: LoggingCategory.Warning
    }

    FocusKeeper {
        id: focusKeeper
        window: window
        shellLoader: shell
        detectionLoader: detection
        page: window.page
        overlay: overlay
    }

    // Every change of page leaves the focus on the navigation's entry of the page shown, as a
    // click on it would, so that the next Tab goes on into that page rather than from the top of
    // the window (`pageEntry`: in a column of entries, Tab would go on to the next entry). Without it, a change asked from inside a page (a home button, a quick action)
    // disabled the control that asked, and the focus fell to whatever stood next to that control,
    // often another page's entry, which Enter then followed. Ctrl+1 to Ctrl+4 put the keyboard in
    // use (`reason`); a page's own button leaves the mark as the press that asked for it. An open
    // dialog keeps the focus: where the control that opened it went with its page, what the
    // dialog cannot give back falls to the focus keeper, which takes it to the entry.
    function showPage(name, reason) {
        window.page = name
        if (!shell.item)
            return
        if (Keyboard.encloses(overlay, window.activeFocusItem))
            return
        // The shell follows the window's page at once: its entry is the new page's.
        const entry = focusKeeper.shownEntry
        if (!entry)
            return
        entry.forceActiveFocus(reason)
        window.pageEntry = entry
    }

    // The entry a change of page left the focus on, until the focus leaves it.
    property Item pageEntry: null

    // Tab from that entry: the page's first control; where the page has none, the next stop.
    function tabIntoPage() {
        const entry = window.pageEntry
        window.pageEntry = null
        const page = focusKeeper.shownPage
        const next = (page ? Keyboard.firstStopIn(entry, page) : null) ?? entry.nextItemInFocusChain(true)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    onWidthChanged: settle.restart()
    onHeightChanged: settle.restart()

    Binding { target: Theme; property: "themeId"; value: App.themeId }
    Binding { target: Theme; property: "reduced"; value: App.reducedEffects }
    Binding { target: Theme; property: "windowWidth"; value: content.width }
    Binding { target: Theme; property: "windowHeight"; value: content.height }
    Binding { target: ViewState; property: "overlay"; value: overlay }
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
            artOpacity: App.concept === States.Concept.desktop ? 0.22 : 1
            artScale: App.concept === States.Concept.cinematic && window.page === States.Page.home && !Theme.reduced ? 1.035 : 1.0
            alignment: App.concept === States.Concept.neon ? Image.AlignRight : Image.AlignHCenter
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
            // Its shader joins the window's frames with the shell rather than delaying the first.
            visible: window.built && App.hasGame && Theme.effects && App.concept !== States.Concept.desktop
                     && (window.page === States.Page.home || App.concept === States.Concept.cinematic)
            running: window.animate
            time: window.shot ? 14.0 : 0
            intensity: window.page === States.Page.home ? 1.0 : 0.45
        }

        Loader {
            id: shell
            objectName: "shell"
            anchors.fill: parent
            active: App.hasGame
            asynchronous: !window.built
            // The new shell's panels stand where the old one's did not.
            onLoaded: {
                window.built = true
                Theme.layoutTick += 1
                App.reportShellBuilt(window.shellFile)
            }
        }

        Binding {
            target: shell.item
            property: "page"
            value: window.page
            when: shell.item !== null
        }

        Connections {
            target: shell.item
            function onNavigate(target) {
                window.showPage(target, Qt.OtherFocusReason)
            }
        }

        Loader {
            id: detection
            objectName: "detection"
            anchors.fill: parent
            active: !App.hasGame
            asynchronous: !window.built
            source: App.status === States.Detection.ambiguous ? "pages/AmbiguityView.qml" : "pages/NotFoundView.qml"
            onLoaded: window.built = true
        }

        // Built the first time the window has no game, then kept and only shown or hidden. With a
        // game from the start it is never shown, and building it anyway held the first frame up:
        // its brand mark's texts were the window's first, and loaded the fonts. It comes from its
        // file, like the toasts below, so that its icons' module is not loaded with the window.
        Loader {
            id: titleBar
            objectName: "windowTitleBar"

            property bool wanted: false

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !App.hasGame
            active: titleBar.wanted
            source: "components/TitleBar.qml"

            Binding on wanted {
                when: !App.hasGame
                value: true
                restoreMode: Binding.RestoreNone
            }
        }

        Item {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            z: 50

            // Built from its file the first time it is asked: most runs never need it, and its
            // controls' module must not load with the window's first frame.
            Loader {
                id: closeQuestion
                objectName: "closeQuestion"
                anchors.fill: parent
                // Above a page's dialog that may be open under it.
                z: 101
                active: false
                source: "components/CloseWithEditsDialog.qml"
            }

            Connections {
                target: closeQuestion.item
                function onLeave() {
                    window.leaving = true
                    window.close()
                }
            }

            // Said when a folder or file button opened nothing, above the page's own dialog that
            // may have held that button. Built with the shell, after the first frame: a dialog
            // built and opened at once lays its title row out at no width, its badge left low.
            Loader {
                id: openFailed
                objectName: "openFailed"
                anchors.fill: parent
                z: 101
                active: window.built
                source: "components/OpenFailedDialog.qml"
            }

            Connections {
                target: App
                function onOpenFailed(path, missing, gameLog) {
                    if (openFailed.item)
                        openFailed.item.show(path, missing, gameLog)
                }
            }

            Connections {
                target: openFailed.item
                function onShowLog() {
                    window.showPage(States.Page.diagnostics, Qt.OtherFocusReason)
                    App.showGameLogView()
                }
            }
        }

        // The toasts' icons come from Qt Quick Controls, a module that nothing else in the
        // window's first frame needs and whose loading held that frame up by about 10 ms: the host
        // is built from its file with the shell or detection screen, once that frame is out.
        // Every message answers something done on those screens.
        Loader {
            objectName: "toastHost"
            anchors.fill: parent
            z: 60
            active: window.built
            source: "components/ToastHost.qml"
        }
    }

    ResizeFrame {
        visible: !window.shot && window.visibility === Window.Windowed
    }

    // The page keys act on the page; while a dialog stands over it they do nothing, so that the
    // page the dialog speaks of stays under it and the control that opened it is there to take
    // the focus back.
    Shortcut {
        sequence: "Ctrl+1"
        enabled: ViewState.openDialogs === 0
        onActivated: window.showPage(States.Page.home, Qt.ShortcutFocusReason)
    }
    Shortcut {
        sequence: "Ctrl+2"
        enabled: ViewState.openDialogs === 0
        onActivated: window.showPage(States.Page.settings, Qt.ShortcutFocusReason)
    }
    Shortcut {
        sequence: "Ctrl+3"
        enabled: ViewState.openDialogs === 0
        onActivated: window.showPage(States.Page.saves, Qt.ShortcutFocusReason)
    }
    Shortcut {
        sequence: "Ctrl+4"
        enabled: ViewState.openDialogs === 0
        onActivated: window.showPage(States.Page.diagnostics, Qt.ShortcutFocusReason)
    }
    Shortcut {
        sequence: "Tab"
        enabled: window.pageEntry !== null && window.activeFocusItem === window.pageEntry
        onActivated: window.tabIntoPage()
    }
    Shortcut {
        sequence: "Ctrl+S"
        enabled: GameSettings.dirty && ViewState.openDialogs === 0
        // The settings manager reports the outcome itself, as a toast.
        onActivated: GameSettings.save()
    }

    // Glass panels re-sample the art once per resize gesture, not at every step.
    Timer {
        id: settle
        objectName: "settleTimer"
        interval: 60
        onTriggered: Theme.layoutTick += 1
    }

    // Counted from the finished page, not from the window's creation: on a busy machine the
    // window's first seconds may go to building it.
    Timer {
        objectName: "screenshotTimer"
        interval: 2600
        running: window.shot && window.loaded
        onTriggered: App.takeScreenshot(content)
    }

    // A page that never finishes loading must not keep a screenshot run from ending.
    Timer {
        interval: 60000
        running: window.shot && !window.loaded
        onTriggered: {
            console.warn("screenshot: the page was still loading after a minute")
            App.takeScreenshot(content)
        }
    }
}
