import QtQuick
import Launcher

// The result of a tool of the diagnostics page, its text in a box of its own that scrolls and
// that a click selects from for Ctrl+C.
ModalDialog {
    id: result

    property string body: ""

    // The page opens the dialog with the keys here and brings the text back to its first line.
    readonly property Item textKeys: resultKeys
    readonly property Flickable textArea: resultFlick

    icon: "info"
    cardWidth: Theme.px(760)
    acceptText: qsTr("Close")

    Rectangle {
        width: parent.width
        height: Math.min(resultBody.implicitHeight + Theme.px(20), Theme.px(380))
        radius: Theme.radiusS
        color: Qt.rgba(0, 0, 0, 0.35)

        Flickable {
            id: resultFlick
            anchors.fill: parent
            anchors.margins: Theme.px(10)
            clip: true
            contentHeight: resultBody.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: resultBody
                objectName: "resultBody"
                width: resultFlick.width
                text: result.body
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: Theme.text
                font.family: Theme.mono
                font.pixelSize: Theme.px(12)
                wrapMode: TextEdit.Wrap
                // A click puts the focus here, for Ctrl+C; the keys still scroll.
                Keys.forwardTo: [resultKeys]
            }
        }

        FontMetrics {
            id: resultMetrics
            font: resultBody.font
        }
        ScrollKeys {
            id: resultKeys
            objectName: "resultKeys"
            anchors.fill: parent
            area: resultFlick
            step: resultMetrics.height
        }
    }
}
