import QtQuick
import QtQuick.Shapes
import QtQuick.Layouts
import QtQuick.Controls.Basic
import QtQuick.Effects
import Launcher

// The neon concept's home page: a slanted, nearly opaque panel over the left of the art, its
// edge a neon line with a blurred glow, and on it the game's tag, brand, the Play button with
// the launch status and three fact tiles, two of which lead to other pages.
Item {
    id: home

    // Where the slanted edge meets the bottom; it meets the top Theme.px(120) further right.
    readonly property real cut: Math.min(width * 0.56, Theme.px(720))

    signal navigate(string page)

    SmoothShape {
        id: panel
        objectName: "panel"
        anchors.fill: parent
        // Without the curve renderer the shape would be smoothed through a multisampled copy of
        // the whole home, four samples a pixel. The panel's only slanted edge lies under the neon
        // line, so the line alone is drawn smooth, below, and the shape needs no copy.
        layer.enabled: false

        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillRule: ShapePath.WindingFill
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: home.cut + Theme.px(120)
                y2: 0
                GradientStop { position: 0; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.97) }
                GradientStop { position: 0.8; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.9) }
                GradientStop { position: 1; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.75) }
            }
            startX: 0
            startY: 0
            PathLine { x: home.cut + Theme.px(120); y: 0 }
            PathLine { x: home.cut; y: home.height }
            PathLine { x: 0; y: home.height }
            PathLine { x: 0; y: 0 }
        }

        ShapePath {
            objectName: "edge"
            strokeWidth: Theme.px(2)
            strokeColor: panel.hasCurveRenderer ? Theme.accent : "transparent"
            fillColor: "transparent"
            startX: home.cut + Theme.px(120)
            startY: 0
            PathLine { x: home.cut; y: home.height }
        }
    }

    // The neon edge where the shape cannot smooth it: a thin rectangle along the edge, whose
    // rotated outline Qt Quick smooths itself.
    Rectangle {
        objectName: "smoothEdge"
        readonly property real run: Theme.px(120)

        visible: !panel.hasCurveRenderer
        antialiasing: true
        color: Theme.accent
        width: Theme.px(2)
        height: Math.sqrt(run * run + home.height * home.height)
        x: home.cut + run / 2 - width / 2
        y: (home.height - height) / 2
        rotation: Math.atan2(run, home.height) * 180 / Math.PI
    }

    // The glow only shows within its blur's reach of the edge, and it is soft: it is drawn in a
    // band around the edge from a half-resolution copy of the line, and scaled back up.
    Item {
        id: glowBand

        readonly property real reach: Theme.px(48)

        x: Math.floor(home.cut - reach)
        width: Math.ceil(Theme.px(120) + 2 * reach)
        height: home.height

        Item {
            id: edgeGlowSrc
            anchors.fill: parent
            visible: false

            Shape {
                anchors.fill: parent

                ShapePath {
                    strokeWidth: Theme.px(6)
                    strokeColor: Theme.glow
                    fillColor: "transparent"
                    startX: home.cut + Theme.px(120) - glowBand.x
                    startY: 0
                    PathLine { x: home.cut - glowBand.x; y: home.height }
                }
            }
        }

        ShaderEffectSource {
            id: edgeGlowHalf
            width: Math.ceil(glowBand.width / 2)
            height: Math.ceil(glowBand.height / 2)
            visible: false
            sourceItem: edgeGlowSrc
            textureSize: Qt.size(width, height)
            smooth: true
        }

        MultiEffect {
            objectName: "edgeGlow"
            // Shown from a texture of its own, like the title's glow.
            layer.enabled: true
            width: edgeGlowHalf.width
            height: edgeGlowHalf.height
            scale: 2
            transformOrigin: Item.TopLeft
            visible: Theme.effects
            source: edgeGlowHalf
            blurEnabled: true
            blur: 1.0
            blurMax: 20
            opacity: 0.85
        }
    }

    // The column's content scrolls only where it does not fit: at the smallest window a launch
    // failure's message, details and buttons push the tiles past the window's bottom edge.
    // Where it fits, the column fills the height as it always did, and nothing scrolls.
    Flickable {
        id: scroller
        objectName: "scroller"

        readonly property real margins: Theme.px(70) + Theme.px(36)
        readonly property bool overflows: content.implicitHeight + margins > height

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // Up to a little short of the slant's lower end, where the scroll bar stands.
        width: home.cut - Theme.px(20)
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + margins)
        interactive: overflows
        clip: overflows
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        pressDelay: 0
        // A shorter column (a dismissed failure) never leaves the view scrolled past its end.
        onContentHeightChanged: returnToBounds()

        ScrollBar.vertical: ScrollBar {
            id: bar
            objectName: "scrollBar"
            policy: scroller.overflows ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

            contentItem: Rectangle {
                implicitWidth: Theme.px(5)
                radius: width / 2
                color: Qt.rgba(1, 1, 1, bar.pressed ? 0.4 : bar.hovered ? 0.3 : 0.18)
            }
        }
    }

    ColumnLayout {
        id: content
        objectName: "content"
        parent: scroller.contentItem
        x: Theme.px(44)
        y: Theme.px(70)
        width: home.cut - Theme.px(80)
        height: scroller.contentHeight - scroller.margins
        spacing: Theme.px(10)

        RowLayout {
            spacing: Theme.px(8)

            Rectangle {
                Layout.preferredHeight: Theme.px(24)
                Layout.preferredWidth: tag.implicitWidth + Theme.px(16)
                radius: Theme.px(4)
                color: "transparent"
                border.width: 1
                border.color: Theme.accent

                Text {
                    id: tag
                    objectName: "titleId"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: Texts.line(App.titleId)
                    color: Theme.accent
                    font.family: Theme.display
                    font.pixelSize: Theme.px(13)
                    font.letterSpacing: 2
                    font.weight: Font.Bold
                }
            }

            Text {
                objectName: "version"
                textFormat: Text.PlainText
                text: Texts.fillLine(qsTr("Version %1"), [App.gameVersion])
                color: Theme.textDim
                font.family: Theme.body
                font.pixelSize: Theme.px(12)
            }
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: App.brand
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Math.min(Theme.px(92), home.cut / 6.2)
            font.weight: Font.Black
            font.letterSpacing: 2
            lineHeight: 0.88
            lineHeightMode: Text.ProportionalHeight
            wrapMode: Text.Wrap
            layer.enabled: Theme.effects
            layer.effect: MultiEffect {
                // The glow is drawn once into a texture and shown from it: drawing the effect
                // itself would blend its blur levels again in every frame of the ambient layer.
                layer.enabled: true
                shadowEnabled: true
                shadowColor: Theme.glow
                shadowBlur: 0.9
                shadowOpacity: 0.55
                shadowHorizontalOffset: 0
                shadowVerticalOffset: 0
            }
        }

        Text {
            text: "Vantor · PC EDITION"
            color: Theme.accent2
            font.family: Theme.display
            font.pixelSize: Theme.px(18)
            font.weight: Font.Bold
            font.letterSpacing: 4
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: Theme.px(10)
        }

        PlayButton {
            objectName: "playButton"
            Layout.fillWidth: true
            heightPx: Theme.px(62)
        }

        GameStatus {
            objectName: "gameStatus"
            Layout.fillWidth: true
        }

        Item {
            Layout.preferredHeight: Theme.px(8)
        }

        // The three tiles in rows of `columns`, each row as tall as its tallest tile. They are
        // placed by bindings, not by a grid layout: a tile's height follows its width, and a grid
        // that reads the heights while it passes its tiles through other widths can keep a row
        // at a height that no longer fits.
        Item {
            id: tiles
            objectName: "tiles"

            readonly property int columns: home.cut > Theme.px(600) ? 3 : 2
            readonly property real spacing: Theme.px(10)
            readonly property real cellWidth: (content.width - (columns - 1) * spacing) / columns
            readonly property real step: cellWidth + spacing
            readonly property real firstRowHeight: Math.max(lastLaunchTile.implicitHeight,
                                                            profileTile.implicitHeight,
                                                            columns === 3 ? cacheTile.implicitHeight : 0)

            Layout.fillWidth: true
            implicitHeight: columns === 3 ? firstRowHeight
                                          : firstRowHeight + spacing + cacheTile.implicitHeight

            StatTile {
                id: lastLaunchTile
                objectName: "lastLaunchTile"
                width: tiles.cellWidth
                height: tiles.firstRowHeight
                icon: "clock"
                caption: qsTr("Last launch")
                value: LastLaunch.value(App.lastLaunchText)
                sub: LastLaunch.sub(App.lastLaunchText)
                tone: Theme.accent
            }
            StatTile {
                readonly property bool experimental: GameSettings.launchProfile === "experimental"

                id: profileTile
                objectName: "profileTile"
                x: tiles.step
                width: tiles.cellWidth
                height: tiles.firstRowHeight
                icon: "flask"
                caption: qsTr("Profile")
                value: experimental ? qsTr("Experimental") : qsTr("Standard")
                sub: qsTr("as play.cmd")
                tone: experimental ? Theme.warn : Theme.accent2
                clickable: true
                onActivated: home.navigate(States.Page.settings)
            }
            StatTile {
                id: cacheTile
                objectName: "cacheTile"
                x: tiles.columns === 3 ? 2 * tiles.step : 0
                y: tiles.columns === 3 ? 0 : tiles.firstRowHeight + tiles.spacing
                width: tiles.cellWidth
                height: tiles.columns === 3 ? tiles.firstRowHeight : implicitHeight
                icon: "database"
                caption: qsTr("Shader cache")
                value: Diag.cacheKnown ? Diag.cacheSize : "…"
                sub: Diag.cacheKnown ? qsTr("%n generation(s)", "", Diag.cacheGenerations) : qsTr("counting…")
                tone: Theme.info
                clickable: true
                onActivated: home.navigate(States.Page.diagnostics)
            }
        }
    }
}
