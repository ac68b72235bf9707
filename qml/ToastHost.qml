import QtQuick

// Shows each App.message at the bottom right, the newest below the others.
Item {
    id: host

    property int nextToastId: 0

    function show(text, kind) {
        toasts.append({ toastId: host.nextToastId++, toastText: text, toastKind: kind ? kind : "info" })
    }

    function remove(toastId) {
        for (let i = 0; i < toasts.count; ++i) {
            if (toasts.get(i).toastId === toastId) {
                toasts.remove(i)
                return
            }
        }
    }

    ListModel {
        id: toasts
    }

    Connections {
        target: App
        function onMessage(text, kind) {
            host.show(text, kind)
        }
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 8

        Repeater {
            model: toasts

            delegate: Rectangle {
                id: toast
                objectName: "toast"

                required property int toastId
                required property string toastText
                required property string toastKind
                readonly property bool isError: toastKind === "error"
                readonly property color accent: isError ? "#e5484d" : toastKind === "ok" ? "#46a758" : "#3e8ed0"

                width: 360
                height: Math.max(icon.height, label.implicitHeight) + 24
                radius: 8
                color: "#1c232b"
                border.color: toast.accent
                border.width: 1

                Rectangle {
                    id: icon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    radius: 11
                    color: toast.accent

                    Text {
                        anchors.centerIn: parent
                        color: "#ffffff"
                        font.pixelSize: 14
                        font.bold: true
                        text: toast.isError ? "!" : toast.toastKind === "ok" ? "\u2713" : "i"
                    }
                }

                Text {
                    id: label
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: toast.isError ? "#ff9592" : "#e8eef4"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    text: toast.toastText
                }

                Timer {
                    objectName: "toastTimer"
                    interval: toast.isError ? 9000 : 4500
                    running: true
                    onTriggered: host.remove(toast.toastId)
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: host.remove(toast.toastId)
                }
            }
        }
    }
}
