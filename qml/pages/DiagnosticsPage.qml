import QtQuick
import QtQuick.Controls.Basic as T
import QtQuick.Layouts
import Launcher

// What the launcher knows about the game, its runtime, the computer, the shader cache and
// itself, beside the tools that act on them. Facts, tool results and messages all come from the
// diagnostics manager already in the chosen language; the page lays them out.
Item {
    id: page

    property string resultTitle: ""
    property string resultText: ""

    function showGameLog() {
        logView.text = Diag.logTail(400)
        logView.title = Diag.logPath
        page.openOnText(logView, logView.textKeys)
    }

    // A result reads from its first line, however far the keys took the last one.
    function showResult(title, text) {
        page.resultTitle = title
        page.resultText = text
        Keyboard.scrollToEnd(result.textArea, false)
        page.openOnText(result, result.textKeys)
    }

    // A dialog whose text is what it is for opens with the keys on that text, so that the
    // arrows and the page keys read it at once.
    function openOnText(dialog, textKeys) {
        dialog.open()
        textKeys.forceActiveFocus()
    }

    // The length of the paragraphs the log view shows a log in.
    readonly property int logParagraphLength: logView.paragraphLength

    component Tool: LButton {
        readonly property bool isTool: true

        kind: "secondary"
        compact: false
        width: parent ? parent.width - Theme.px(8) : 100
    }

    component Heading: Text {
        color: Theme.accent2
        font.family: Theme.display
        font.pixelSize: Theme.px(14)
        font.bold: true
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1.5
    }

    Component.onCompleted: {
        // A refresh already under way reports through the manager's own signals.
        if (!Diag.loading)
            Diag.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.px(14)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.px(10)

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.px(2)

                Text {
                    text: qsTr("Diagnostics")
                    color: Theme.text
                    font.family: Theme.display
                    font.pixelSize: Theme.px(30)
                    font.bold: true
                }
                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    // Its width is what the header leaves, never what its own text asks for.
                    Layout.preferredWidth: 0
                    text: qsTr("Only what the launcher could establish; everything else is shown as unknown.")
                    color: Theme.textFaint
                    font.family: Theme.body
                    font.pixelSize: Theme.px(12)
                    wrapMode: Text.Wrap
                }
            }

            Spinner {
                objectName: "spinner"
                size: Theme.px(16)
                visible: Diag.loading
            }
            LButton {
                objectName: "refreshButton"
                compact: true
                kind: "ghost"
                iconName: "refresh"
                text: qsTr("Refresh")
                pressAction: Diag.loading ? PressAction.Busy : PressAction.Acts
                onClicked: Diag.refresh()
            }
            LButton {
                objectName: "copyReportButton"
                compact: true
                kind: "primary"
                iconName: "copy"
                text: qsTr("Copy report")
                onClicked: {
                    Diag.copyReport()
                    App.message(qsTr("The report is in the clipboard."), MessageKind.Ok)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.px(14)

            GlassPanel {
                objectName: "factsPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowList {
                    id: list
                    objectName: "list"
                    anchors.fill: parent
                    anchors.margins: Theme.px(12)
                    // A refresh (the one after a clear of the cache, too) reads every fact again.
                    rows: Diag.items
                    // The row's own name, the same in either language: a switch of language
                    // changes its texts, not the row.
                    keyRole: "id"
                    section.property: "group"
                    section.delegate: Heading {
                        required property string section

                        text: section
                        textFormat: Text.PlainText
                        topPadding: Theme.px(12)
                        bottomPadding: Theme.px(6)
                        leftPadding: Theme.px(8)
                    }

                    T.ScrollBar.vertical: T.ScrollBar {
                        contentItem: Rectangle {
                            implicitWidth: Theme.px(5)
                            radius: width / 2
                            color: Qt.rgba(1, 1, 1, 0.2)
                        }
                    }

                    // The longest run of a value that a line may not break: the widest of its
                    // words, where an identifier or a name is one word.
                    FontMetrics {
                        id: factMetrics
                        font.family: Theme.body
                        font.pixelSize: Theme.px(13)
                    }
                    function widestWord(text) {
                        let widest = 0
                        // Split where a line may break: at spaces (not the no-break ones that keep
                        // a size with its unit or a path's name whole) and after a path's separators.
                        for (const word of String(text).split(/[ \t\n]+|\u200b/))
                            widest = Math.max(widest, factMetrics.advanceWidth(word))
                        return widest
                    }

                    delegate: FactRow {
                        id: fact
                        width: list.width - Theme.px(10)
                        labelWidth: Math.min(Theme.px(230), list.width * 0.3)
                        valueWord: list.widestWord(fact.shownValue)
                        valueFont: factMetrics.font
                    }
                }
            }

            GlassPanel {
                objectName: "toolsPanel"
                // Longer words (Russian) would cut the tools' labels: the column then widens to
                // its widest tool.
                Layout.preferredWidth: Math.max(Theme.px(290), widestTool + Theme.px(16) + 2 * tools.padding
                                                + 2 * Theme.px(14))
                Layout.fillHeight: true

                readonly property real widestTool: {
                    let widest = 0
                    const holders = tools.contentItem.children
                    for (let i = 0; i < holders.length; ++i) {
                        const items = holders[i].children
                        for (let j = 0; j < items.length; ++j) {
                            if (items[j].isTool === true)
                                widest = Math.max(widest, items[j].implicitWidth)
                        }
                    }
                    return widest
                }

                ScrollPage {
                    id: tools
                    anchors.fill: parent
                    anchors.margins: Theme.px(14)
                    spacing: Theme.px(8)

                    Heading {
                        text: qsTr("Tools")
                    }
                    Tool {
                        objectName: "gameLogTool"
                        iconName: "file-text"
                        text: qsTr("Show the game log")
                        onClicked: page.showGameLog()
                    }
                    Tool {
                        objectName: "logsFolderTool"
                        iconName: "folder"
                        text: qsTr("Open the logs folder")
                        onClicked: Diag.revealLogsFolder(true)
                    }
                    Tool {
                        objectName: "launcherLogTool"
                        iconName: "terminal"
                        text: qsTr("Launcher log")
                        onClicked: {
                            logView.text = Diag.launcherLogTail(300)
                            logView.title = Diag.launcherLogPath
                            page.openOnText(logView, logView.textKeys)
                        }
                    }
                    Tool {
                        objectName: "gameFolderTool"
                        iconName: "folder"
                        text: qsTr("Game folder")
                        onClicked: Diag.revealGameFolder()
                    }
                    Tool {
                        objectName: "settingsFolderTool"
                        iconName: "settings"
                        text: qsTr("Settings folder")
                        onClicked: Diag.revealConfigFolder()
                    }
                    Tool {
                        objectName: "checkFilesTool"
                        iconName: "shield"
                        text: qsTr("Check the game files")
                        onClicked: page.showResult(qsTr("Game files"), Diag.checkFiles())
                    }
                    Tool {
                        objectName: "checkConfigTool"
                        iconName: "search"
                        text: qsTr("Check the configuration")
                        onClicked: page.showResult(qsTr("Configuration"), Diag.checkConfig())
                    }
                    Item {
                        width: 1
                        height: Theme.px(6)
                    }
                    Row {
                        spacing: Theme.px(8)

                        Heading {
                            text: qsTr("Shader cache")
                        }
                        // The removal runs on while the window goes on.
                        Spinner {
                            objectName: "clearSpinner"
                            anchors.verticalCenter: parent.verticalCenter
                            size: Theme.px(14)
                            visible: Diag.clearing
                        }
                    }
                    Text {
                        objectName: "cacheLine"
                        width: parent.width - Theme.px(8)
                        text: Diag.cacheKnown ? Texts.wrapping(Texts.fill(qsTr("%1 in %n generation(s)", "",
                                                                               Diag.cacheGenerations),
                                                                          [Diag.cacheSize]))
                                              : qsTr("Counting…")
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.body
                        font.pixelSize: Theme.px(13)
                        wrapMode: Text.Wrap
                    }
                    Tool {
                        objectName: "cacheFolderTool"
                        iconName: "database"
                        text: qsTr("Open the cache folder")
                        onClicked: Diag.revealCache()
                    }
                    Tool {
                        objectName: "clearCacheTool"
                        kind: "danger"
                        iconName: "trash"
                        text: qsTr("Clear the shader cache")
                        pressAction: !Diag.cacheClearable ? PressAction.Off
                                     : Diag.clearing ? PressAction.Busy : PressAction.Acts
                        onClicked: clearConfirm.open()
                    }
                }
            }
        }
    }

    ResultDialog {
        id: result
        objectName: "result"
        parent: ViewState.overlay
        title: page.resultTitle
        body: page.resultText
    }

    LogViewDialog {
        id: logView
        objectName: "logView"
        parent: ViewState.overlay
    }

    ModalDialog {
        id: clearConfirm
        objectName: "clearConfirm"
        parent: ViewState.overlay
        icon: "trash"
        tone: Theme.danger
        title: qsTr("Clear the shader cache?")
        text: Texts.wrapping(Texts.fill(qsTr("Only the cache's own generation folders in %1 are removed (%2). The next start prepares the shaders again, which takes a few minutes. While the game runs, the cache is cleared at its next start instead."),
                                        [Diag.cacheDir, Diag.cacheClearSize]))
        acceptText: qsTr("Clear")
        acceptKind: "danger"
        rejectText: qsTr("Cancel")
        onAccepted: Diag.clearShaderCache()
    }

    // The game's log that the desktop could not open, asked for from another page.
    Connections {
        target: App
        function onGameLogViewRequested() {
            page.showGameLog()
        }
    }

    Connections {
        target: Diag

        // The message of a failed removal or of a request that was not written reads much like
        // a success; the manager says which it was.
        function onClearFinished(ok, message) {
            App.message(message, ok ? MessageKind.Info : MessageKind.Error)
        }
    }
}
