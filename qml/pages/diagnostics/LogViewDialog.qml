import QtQuick
import QtQuick.Controls.Basic as T
import Launcher

// A log's tail in the launcher's own view: the newest lines in view, Copy and the log's folder
// beneath.
ModalDialog {
    id: logView

    // What the page puts here is the tail as read, which the log box shows and Copy copies;
    // the dialog's own line under the title keeps reading the dialog's own text, which stays
    // empty.
    property string text: ""

    // The page opens the dialog with the keys here.
    readonly property Item textKeys: logKeys

    // A text box lays out and draws a paragraph whole, however little of it is in view: a log
    // that ends in one line of hundreds of kilobytes became one glyph run of a quarter million
    // glyphs, which some renderers do not draw at all and others allocate anew, tens of megabytes
    // never given back, at each showing. Shown in paragraphs of a few hundred characters, such a
    // line costs only what is in view, like a log of ordinary lines. A paragraph ends after the
    // last space of its second half, so that no word is cut in two; a run without spaces (a path,
    // a dump), which the box breaks inside anyway, is cut at the full length, a whole number of
    // the box's lines (the font is monospaced).
    readonly property int paragraphLength: {
        const perLine = Math.max(1, Math.floor(logBody.width / logMetrics.advanceWidth("0")))
        return perLine * Math.max(1, Math.floor(512 / perLine))
    }

    function inParagraphs(text, length) {
        const atSpace = "[^\\n]{" + Math.floor(length / 2) + "," + (length - 1) + "} "
        const whole = "[^\\n]{" + length + "}"
        return text.replace(new RegExp("(?:" + atSpace + "|" + whole + ")(?=[^\\n])", "g"), "$&\n")
    }

    icon: "file-text"
    cardWidth: Theme.px(980)
    acceptText: qsTr("Close")

    // Each showing starts at the end again, however the keys left the box the last time.
    onOpenedChanged: {
        if (opened)
            logFlick.contentY = Qt.binding(() => logFlick.end)
    }

    Column {
        width: parent.width
        spacing: Theme.px(8)

        Rectangle {
            width: parent.width
            height: Theme.px(420)
            radius: Theme.radiusS
            color: Qt.rgba(0, 0, 0, 0.45)

            Flickable {
                id: logFlick
                objectName: "logFlick"
                anchors.fill: parent
                anchors.margins: Theme.px(10)
                clip: true
                contentHeight: logBody.implicitHeight
                // The newest lines are at the end: the view goes there whenever the text or
                // the box changes.
                readonly property real end: Math.max(0, contentHeight - height)
                contentY: end
                boundsBehavior: Flickable.StopAtBounds

                T.ScrollBar.vertical: T.ScrollBar {}

                FontMetrics {
                    id: logMetrics
                    font: logBody.font
                }
                TextEdit {
                    id: logBody
                    objectName: "logBody"
                    width: logFlick.width
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    color: Theme.textDim
                    font.family: Theme.mono
                    font.pixelSize: Theme.px(11)
                    wrapMode: TextEdit.Wrap
                    // A click puts the focus here, for Ctrl+C; the keys still scroll.
                    Keys.forwardTo: [logKeys]
                    // Laid out only while shown: closing gives back what the showing took.
                    text: logView.visible ? logView.inParagraphs(logView.text, logView.paragraphLength) : ""
                }
            }

            ScrollKeys {
                id: logKeys
                objectName: "logKeys"
                anchors.fill: parent
                area: logFlick
                step: logMetrics.height
            }
        }

        Row {
            spacing: Theme.px(8)

            LButton {
                objectName: "copyLogButton"
                compact: true
                kind: "secondary"
                iconName: "copy"
                text: qsTr("Copy")
                onClicked: {
                    Diag.copyText(logView.text)
                    App.message(qsTr("Copied."), MessageKind.Ok)
                }
            }
            LButton {
                objectName: "logFolderButton"
                compact: true
                kind: "ghost"
                iconName: "folder"
                text: qsTr("Open the folder")
                // The log is on show here: a failure offers no view of it.
                onClicked: Diag.revealLogsFolder(false)
            }
        }
    }
}
