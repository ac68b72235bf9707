import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#101418"
    title: qsTr("Launcher")

    Text {
        anchors.centerIn: parent
        color: "#e8eef4"
        font.pixelSize: 28
        text: qsTr("Launcher")
    }
}
