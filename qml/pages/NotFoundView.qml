import QtQuick
import QtQuick.Layouts
import Launcher

// Shown in place of a shell while detection found no supported game: where the launcher looked,
// what it saw there, and the way to search again or to copy the report.
Item {
    id: view

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.px(80), Theme.px(820))
        spacing: Theme.px(16)

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Theme.px(84)
            Layout.preferredHeight: Theme.px(84)
            source: "qrc:/brand/launcher.svg"
            sourceSize: Qt.size(Theme.px(84), Theme.px(84))
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("No supported game found")
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Theme.px(32)
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Could not find the files of a supported game. Put the launcher in the Cindral PC Edition or Nocturn PC Edition folder.")
            color: Theme.textDim
            font.family: Theme.body
            font.pixelSize: Theme.px(15)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        GlassPanel {
            objectName: "detailsPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(details.implicitHeight + Theme.px(32), Theme.px(300))
            tint: Theme.surfaceSolid

            Flickable {
                id: detailsFlick
                objectName: "detailsFlick"
                anchors.fill: parent
                anchors.margins: Theme.px(16)
                clip: true
                contentHeight: details.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: details
                    width: parent.width
                    spacing: Theme.px(4)

                    Text {
                        objectName: "origin"
                        width: details.width
                        textFormat: Text.PlainText
                        text: qsTr("Searched from: %1").arg(Texts.withoutDirectionMarks(App.searchedFolder))
                        color: Theme.text
                        font.family: Theme.body
                        font.pixelSize: Theme.px(13)
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }

                    Repeater {
                        model: App.detectionEvidence

                        Text {
                            required property var modelData

                            objectName: "evidence"
                            width: details.width
                            textFormat: Text.PlainText
                            text: (modelData.positive ? "+ " : "\u2212 ") + Texts.withoutDirectionMarks(modelData.text)
                            color: modelData.positive ? Theme.textDim : Theme.textFaint
                            font.family: Theme.body
                            font.pixelSize: Theme.px(12)
                            wrapMode: Text.Wrap
                        }
                    }

                    Text {
                        objectName: "noEvidence"
                        width: details.width
                        visible: App.detectionEvidence.length === 0
                        text: qsTr("Neither CindralPC.toml / CindralPC.exe nor NocturnPC.toml / NocturnPC.exe, nor a game's sce_sys/param.sfo, is in this folder or the two above it.")
                        color: Theme.textFaint
                        font.family: Theme.body
                        font.pixelSize: Theme.px(12)
                        wrapMode: Text.Wrap
                    }
                }
            }

            ScrollKeys {
                objectName: "detailsKeys"
                anchors.fill: parent
                area: detailsFlick
                step: Theme.px(20)
                radius: Theme.radiusL
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.px(10)

            LButton {
                objectName: "searchAgainButton"
                kind: "primary"
                iconName: "refresh"
                text: qsTr("Search again")
                // A game found by the new search replaces this screen, destroying it: nothing
                // may follow the call.
                onClicked: App.redetect()
            }
            LButton {
                objectName: "copyButton"
                iconName: "copy"
                text: qsTr("Copy the details")
                onClicked: {
                    Diag.copyText(App.detectionReport)
                    App.message(qsTr("Copied."), MessageKind.Ok)
                }
            }
        }
    }
}
