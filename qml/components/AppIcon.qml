import QtQuick
import QtQuick.Controls.impl
import Launcher

// One line icon of the set, drawn white and tinted at run time, rasterised at the size shown.
Item {
    id: root

    property string name: ""
    property int size: Theme.px(18)
    property color color: Theme.text

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    IconImage {
        anchors.fill: parent
        sourceSize: Qt.size(root.size, root.size)
        source: root.name.length > 0 ? "qrc:/icons/" + root.name + ".svg" : ""
        color: root.color
        fillMode: Image.PreserveAspectFit
    }
}
