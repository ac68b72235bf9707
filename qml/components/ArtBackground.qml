import QtQuick
import Launcher

// The game's own art under the whole window, with the one blurred copy of it that every glass
// panel samples. The blurred copy is never drawn here.
Item {
    id: root

    property url source: App.background
    readonly property alias blurredItem: blurred
    property real artOpacity: 1
    property real artScale: 1.0
    property int alignment: Image.AlignHCenter
    // The art and its blurred copy are both complete: panels never sample a copy still building.
    readonly property bool ready: art.status === Image.Ready && blurPass.status === Loader.Ready
    // Nothing of the art is still being read or built, whether or not it could be.
    readonly property bool settled: art.status !== Image.Loading && blurPass.status !== Loader.Loading

    // The picture the window shows: drawn once into a texture of the window's size, and from it
    // in every frame. It changes only while the art loads, fades or zooms, whereas the ambient
    // layer above it redraws the window about ten times a second; on a software renderer the
    // mipmapped art alone costs several times what its finished copy does.
    Item {
        objectName: "picture"
        anchors.fill: parent
        layer.enabled: true

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.bg2 }
                GradientStop { position: 1; color: Theme.bg }
            }
        }

        Image {
            id: art
            objectName: "art"
            anchors.fill: parent
            source: root.source
            asynchronous: true
            cache: true
            smooth: true
            mipmap: true
            fillMode: Image.PreserveAspectCrop
            horizontalAlignment: root.alignment
            verticalAlignment: Image.AlignVCenter
            // Every window up to 1920 wide asks for one size, so resizing it never reloads the art.
            sourceSize.width: Math.floor(Math.min(3840, Math.max(1920, root.width)))
            opacity: root.ready ? root.artOpacity : 0
            scale: root.artScale

            Behavior on opacity {
                NumberAnimation { duration: Theme.slow }
            }
            Behavior on scale {
                NumberAnimation { duration: Theme.slow * 3; easing.type: Easing.OutQuad }
            }
        }

        Rectangle {
            objectName: "topShade"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.px(120)
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
            }
        }
    }

    // The blur works on a copy of the art at a quarter of the item's size, with the radius scaled
    // to match: its result is soft anyway, and the effect's passes then hold a sixteenth of the
    // pixels. The art's own opacity and zoom are not part of the copy: a source item is drawn as
    // an opaque root item, so panels keep the art at full strength while it fades or zooms.
    readonly property size blurSize: Qt.size(Math.max(1, Math.ceil(root.width / 4)),
                                             Math.max(1, Math.ceil(root.height / 4)))

    ShaderEffectSource {
        id: smallArt
        width: root.blurSize.width
        height: root.blurSize.height
        visible: false
        sourceItem: art
        textureSize: root.blurSize
        smooth: true
    }

    // Built after the window's first frame, while the art itself still loads. The blur is built
    // with its source: given it only once loaded, its passes would start from an empty source,
    // and on a busy machine they could keep that empty picture for good, leaving every glass
    // panel without the art behind it.
    Loader {
        id: blurPass
        width: root.blurSize.width
        height: root.blurSize.height
        visible: false
        asynchronous: true
        Component.onCompleted: setSource("ArtBlur.qml", { source: smallArt })
    }

    // The one texture that every glass panel samples, laid over the whole item so that a point
    // of the window and the same point of the copy coincide.
    ShaderEffectSource {
        id: blurred
        objectName: "blurredCopy"
        anchors.fill: parent
        visible: false
        sourceItem: blurPass.item
        textureSize: root.blurSize
        smooth: true
    }
}
