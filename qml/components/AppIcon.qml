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

    // Sized by bindings rather than anchors, and padded from the start: IconImage loads its picture
    // again whenever its size or its fill mode changes after it completed (anchors size it late),
    // and it switches to Pad by itself once the raster matches its size. The drawing is rasterised
    // on Qt's image reader thread: a page that shows a dozen icons for the first time spent a
    // quarter of its build drawing them on the GUI thread.
    IconImage {
        width: root.size
        height: root.size
        sourceSize: Qt.size(root.size, root.size)
        source: root.name.length > 0 ? "qrc:/icons/" + root.name + ".svg" : ""
        color: root.color
        fillMode: Image.Pad
        asynchronous: true
    }
}
