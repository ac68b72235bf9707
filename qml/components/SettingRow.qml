import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Launcher

Item {
    id: row

    property var model: ({})

    readonly property string sid: row.text("id")
    // The manager's count of its changes of values and states, which tells the row to ask again;
    // also published under its short name.
    readonly property int settingsRevision: GameSettings.revision
    readonly property int rev: row.settingsRevision
    // The manager's five answers for this row, asked again on each revision and for another id.
    // An answer is kept only when it differs from the one before, so a change of another
    // setting leaves every binding of this row, its control's among them, untouched.
    readonly property var value: answers.value
    readonly property bool available: row.field("available") !== false
    readonly property string inactive: answers.inactive
    readonly property bool active: inactive === ""
    readonly property bool modified: answers.modified
    readonly property bool pending: answers.pending
    readonly property string issue: answers.issue
    readonly property bool editable: GameSettings.editable && available

    // The player changed the row's value with `control`: where the focus goes back to when the
    // save bar that the edit brought goes.
    signal edited(Item control)

    // The control that edits the row's value, as built for its present type.
    function editControl() {
        const built = control.item
        return !built ? null : built.activeFocusOnTab ? built : Keyboard.firstControlIn(built)
    }

    QtObject {
        id: answers

        property var value
        property string inactive
        property bool modified
        property bool pending
        property string issue
    }

    function ask() {
        const value = GameSettings.value(row.sid)
        if (value !== answers.value)
            answers.value = value
        answers.inactive = GameSettings.inactiveReason(row.sid)
        answers.modified = GameSettings.isModified(row.sid)
        answers.pending = GameSettings.isPending(row.sid)
        answers.issue = GameSettings.fileIssue(row.sid)
    }

    onSettingsRevisionChanged: row.ask()
    onSidChanged: row.ask()
    Component.onCompleted: row.ask()

    // A row map may lack any key; the slider's range and step fall back to a range that cannot
    // break it, and a value that is no number shows as the minimum.
    readonly property real sliderFrom: numberOr(row.field("min"), 0)
    readonly property real sliderTo: Math.max(sliderFrom, numberOr(row.field("max"), sliderFrom))
    readonly property real sliderStep: { const step = numberOr(row.field("step"), 1); return step > 0 ? step : 1 }
    readonly property real sliderValue: Math.min(sliderTo, Math.max(sliderFrom, numberOr(row.value, sliderFrom)))

    function field(key) {
        return row.model !== null && typeof row.model === "object" ? row.model[key] : undefined
    }

    function text(key) {
        const v = row.field(key)
        return v === undefined || v === null ? "" : String(v)
    }

    function numberOr(v, fallback) {
        if (typeof v === "number")
            return isFinite(v) ? v : fallback
        if (typeof v === "string" && v.trim() !== "") {
            const n = Number(v)
            return isFinite(n) ? n : fallback
        }
        return fallback
    }

    // The content's height as its layout gives it (rounded up to a pixel), known as soon as the
    // row is built: the text column is as wide as the layout will make it, so its lines wrap once,
    // at creation, and a list can tell how far down its rows reach before it is laid out.
    implicitHeight: Math.ceil(Math.max(textColumn.implicitHeight, control.implicitHeight)) + Theme.px(24)

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusM
        color: hover.hovered ? Theme.surfaceHover : "transparent"

        Behavior on color {
            ColorAnimation {
                duration: Theme.fast
            }
        }

        Rectangle {
            objectName: "pendingMarker"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(3)
            height: row.height - Theme.px(20)
            radius: 2
            color: Theme.accent
            visible: row.pending
        }
    }

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.px(14)
        anchors.rightMargin: Theme.px(14)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(20)

        // A positioner, not a layout: a help text that wraps anew inside a layout's pass could
        // leave that layout with its earlier height, and the next line drawn over the help.
        Column {
            id: textColumn
            objectName: "textColumn"
            // All the width the control leaves, whatever the texts' one-line widths.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            width: Math.max(0, row.width - content.anchors.leftMargin - content.anchors.rightMargin
                                 - content.spacing - control.implicitWidth)
            spacing: Theme.px(4)
            opacity: row.available && row.active ? 1 : 0.62

            Flow {
                id: heading
                objectName: "heading"
                width: textColumn.width
                spacing: Theme.px(8)

                Text {
                    objectName: "label"
                    width: heading.width > 0 ? Math.min(implicitWidth, heading.width) : implicitWidth
                    text: row.text("label")
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.body
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }

                LazyBadge {
                    objectName: "unavailableBadge"
                    text: qsTr("Unavailable")
                    tone: Theme.textDim
                    icon: "lock"
                    shown: !row.available
                }

                LazyBadge {
                    objectName: "unverifiedBadge"
                    text: qsTr("Not verified")
                    tone: Theme.warn
                    icon: "alert"
                    shown: row.field("unverified") === true
                }

                LazyBadge {
                    objectName: "envBadge"
                    text: row.text("envName")
                    tone: Theme.info
                    shown: row.field("experiment") === true && text !== ""
                }

                LazyBadge {
                    objectName: "changedBadge"
                    text: qsTr("Changed")
                    tone: Theme.accent2
                    shown: row.modified && row.available
                }

                LazyBadge {
                    objectName: "pendingBadge"
                    text: qsTr("Not saved")
                    tone: Theme.accent
                    shown: row.pending
                }
            }

            RowText {
                objectName: "help"
                text: row.text("help")
                color: Theme.textDim
                lineHeight: 1.15
                visible: text !== ""
            }

            RowText {
                objectName: "reason"
                text: row.text("reason")
                color: Theme.warn
                visible: !row.available
            }

            RowText {
                objectName: "inactiveReason"
                text: row.inactive
                color: Theme.textFaint
                visible: row.available && !row.active
            }

            RowText {
                objectName: "unverifiedReason"
                text: row.text("unverifiedReason")
                color: Theme.warn
                visible: row.field("unverified") === true
            }

            RowText {
                objectName: "warning"
                text: row.text("warn")
                color: Theme.danger
                visible: text !== ""
            }

            // Empty while hidden: a hidden text is laid out all the same.
            RowText {
                objectName: "fileIssue"
                text: row.issue !== "" ? qsTr("In the file: %1 (the default is used)").arg(row.issue) : ""
                color: Theme.warn
                visible: row.issue !== ""
            }

            Text {
                objectName: "fileKey"
                text: row.text("fileKey")
                textFormat: Text.PlainText
                color: Theme.textFaint
                font.family: Theme.mono
                font.pixelSize: Theme.px(11)
            }
        }

        Loader {
            id: control
            objectName: "control"
            // "+", not "|": the flags share no bit, and Qt 6.4 compiles no "|" (see ResizeFrame.qml).
            Layout.alignment: Qt.AlignRight + Qt.AlignVCenter
            sourceComponent: row.field("type") === "switch" ? switchControl
                           : row.field("type") === "slider" ? sliderControl : choiceControl
        }
    }

    // A badge is built only while it shows: most rows show none, and a row built five of them
    // for every first showing of the page.
    component LazyBadge: Loader {
        id: lazyBadge

        property string text
        property color tone
        property string icon
        property bool shown

        active: lazyBadge.shown
        visible: lazyBadge.shown
        sourceComponent: Component {
            Badge {
                text: lazyBadge.text
                tone: lazyBadge.tone
                icon: lazyBadge.icon
            }
        }
    }

    component RowText: Text {
        // Its natural width until the column has one: wrapped at no width, a text breaks at
        // every word.
        width: parent.width > 0 ? parent.width : implicitWidth
        textFormat: Text.PlainText
        font.family: Theme.body
        font.pixelSize: Theme.px(12)
        wrapMode: Text.Wrap
    }

    Component {
        id: switchControl

        LSwitch {
            id: toggle
            enabled: row.editable
            checked: row.value === true
            onToggled: {
                row.edited(toggle)
                GameSettings.setValue(row.sid, checked)
                // Back to the value in force: a toggle the manager did not take snaps back.
                checked = Qt.binding(() => row.value === true)
            }
        }
    }

    Component {
        id: sliderControl

        RowLayout {
            spacing: Theme.px(10)

            LSlider {
                id: slider
                objectName: "slider"
                enabled: row.editable
                implicitWidth: Math.min(Theme.px(240), Math.max(Theme.px(150), row.width / 4))
                from: row.sliderFrom
                to: row.sliderTo
                stepSize: row.sliderStep
                snapMode: Slider.SnapAlways
                value: shownValue()
                onMoved: {
                    row.edited(slider)
                    GameSettings.setValue(row.sid, value)
                    // Back to the value in force: a step the manager rounded or refused snaps back.
                    value = Qt.binding(shownValue)
                }

                // Read again once the range has followed a new row map too, since the slider
                // clamps a value to the range it has at that moment.
                function shownValue() {
                    void from
                    void to
                    return row.sliderValue
                }
            }

            Text {
                objectName: "valueText"
                Layout.preferredWidth: Theme.px(76)
                horizontalAlignment: Text.AlignRight
                text: {
                    const unit = row.text("unit")
                    const shown = String(Math.floor(row.numberOr(row.value, row.sliderFrom) + 0.5))
                    return unit === "" ? shown : shown + " " + unit
                }
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.body
                font.pixelSize: Theme.px(13)
                font.weight: Font.DemiBold
            }
        }
    }

    Component {
        id: choiceControl

        LChoice {
            id: choice
            enabled: row.editable
            implicitWidth: Math.min(Theme.px(320), Math.max(Theme.px(200), 0.34 * row.width))
            choices: row.field("choices") ?? []
            current: row.value === undefined || row.value === null ? "" : String(row.value)
            onPicked: value => {
                row.edited(choice)
                GameSettings.setValue(row.sid, value)
            }
        }
    }
}
