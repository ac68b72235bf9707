import QtQuick
import QtQuick.Layouts
import Launcher

// Shown in place of a shell while detection saw signs of several games in one folder: one card
// per candidate, each choosing that game for this run.
Item {
    id: view

    // A game is being chosen by one of the cards' buttons, which goes with this screen.
    signal chosen()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.px(80), Theme.px(940))
        spacing: Theme.px(16)

        Text {
            Layout.fillWidth: true
            text: qsTr("Which game is this?")
            color: Theme.text
            font.family: Theme.display
            font.pixelSize: Theme.px(32)
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }

        Text {
            objectName: "explanation"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: qsTr("The folder %1 has signs of more than one supported game, or signs that contradict each other. Choose the game to use; nothing is changed in the folder.").arg(Texts.withoutDirectionMarks(App.searchedFolder))
            color: Theme.textDim
            font.family: Theme.body
            font.pixelSize: Theme.px(14)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.px(14)

            Repeater {
                model: App.detectionCandidates

                GlassPanel {
                    id: card

                    required property var modelData

                    objectName: "candidateCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: Theme.px(320)

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.px(18)
                        spacing: Theme.px(8)

                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: card.modelData.name
                            color: Theme.text
                            font.family: Theme.display
                            font.pixelSize: Theme.px(22)
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }

                        Text {
                            objectName: "candidateRoot"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: Texts.withoutDirectionMarks(card.modelData.root)
                            color: Theme.textFaint
                            font.family: Theme.body
                            font.pixelSize: Theme.px(12)
                            wrapMode: Text.Wrap
                        }

                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true

                            Flickable {
                                id: evidenceFlick
                                objectName: "evidenceFlick"
                                anchors.fill: parent
                                clip: true
                                contentHeight: ev.implicitHeight

                                Column {
                                    id: ev
                                    width: parent.width
                                    spacing: Theme.px(3)

                                    Repeater {
                                        model: card.modelData.evidence

                                        Text {
                                            required property string modelData

                                            objectName: "candidateEvidence"
                                            width: ev.width
                                            textFormat: Text.PlainText
                                            text: Texts.withoutDirectionMarks(modelData)
                                            color: modelData.startsWith("+") ? Theme.textDim : Theme.warn
                                            font.family: Theme.body
                                            font.pixelSize: Theme.px(12)
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                }
                            }

                            ScrollKeys {
                                objectName: "evidenceKeys"
                                anchors.fill: parent
                                // Around the lines, not over them: the flick clips what it holds.
                                anchors.margins: -Theme.px(5)
                                area: evidenceFlick
                                step: Theme.px(18)
                            }
                        }

                        LButton {
                            objectName: "useButton"
                            Layout.fillWidth: true
                            kind: "primary"
                            text: qsTr("Use %1").arg(card.modelData.name)
                            // Choosing a game replaces this screen, destroying the card: nothing
                            // may follow the call.
                            onClicked: {
                                view.chosen()
                                App.chooseGame(card.modelData.id, card.modelData.root)
                            }
                        }
                    }
                }
            }
        }
    }
}
