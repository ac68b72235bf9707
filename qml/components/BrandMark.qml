import QtQuick
import Launcher

// The launcher's wordmark: logo, product word, the served game's short name, edition, version.
// Hidden parts take no place in the row.
Row {
    id: mark

    property bool showVersion: true
    property int size: Theme.px(15)

    // Font sizes drop the fraction; the epsilon keeps a product like 20 x 0.85 from landing
    // a hair below its whole number.
    function fontSize(factor) {
        return Math.floor(size * factor + 1e-9)
    }

    spacing: Theme.px(10)

    Image {
        objectName: "logo"
        anchors.verticalCenter: parent.verticalCenter
        width: mark.size * 1.6
        height: mark.size * 1.6
        source: "qrc:/brand/launcher.svg"
        sourceSize: Qt.size(Math.round(mark.size * 1.6), Math.round(mark.size * 1.6))
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    Text {
        objectName: "product"
        anchors.verticalCenter: parent.verticalCenter
        text: "va<b>NTOR</b>"
        textFormat: Text.StyledText
        color: Theme.text
        font.family: Theme.display
        font.pixelSize: mark.fontSize(1.2)
        font.letterSpacing: 1.5
    }

    Rectangle {
        objectName: "separator"
        anchors.verticalCenter: parent.verticalCenter
        visible: App.hasGame
        width: 1
        height: mark.size * 1.2
        color: Theme.strokeStrong
    }

    Text {
        objectName: "game"
        anchors.verticalCenter: parent.verticalCenter
        visible: App.hasGame
        text: App.shortName
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.display
        font.pixelSize: mark.size
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 2
    }

    Text {
        objectName: "edition"
        anchors.verticalCenter: parent.verticalCenter
        text: "PC Edition"
        textFormat: Text.PlainText
        color: Theme.accent2
        font.family: Theme.display
        font.pixelSize: mark.fontSize(0.85)
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 2
    }

    Text {
        objectName: "version"
        anchors.verticalCenter: parent.verticalCenter
        visible: mark.showVersion
        text: "v" + App.launcherVersion
        textFormat: Text.PlainText
        color: Theme.textFaint
        font.family: Theme.body
        font.pixelSize: mark.fontSize(0.75)
    }
}
