import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The overview of a connected device: its name, its key facts beside the battery, storage and inspection
// cards, and the four detail dialogs, each shown while its switch in App is on.
Rectangle {
    id: page

    property var device: null
    // The overview this screen was made for (the main pane makes a new screen for a new overview).
    property OverviewObject overview: null

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            spacing: 12

            Label {
                objectName: "homeTitle"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: page.device ? page.device.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            CardButton {
                objectName: "historyButton"
                text: App.texts.get("actionHistory")
                focusPolicy: Qt.StrongFocus
                onClicked: App.historyOpen = true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }

        Flickable {
            id: scroll
            objectName: "overviewScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: cards.implicitHeight + 20 + 28
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            RowLayout {
                id: cards
                x: 28
                y: 20
                width: scroll.width - 56
                spacing: 16

                InfoCard {
                    objectName: "infoCard"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.fillHeight: true
                    overview: page.overview
                }

                ColumnLayout {
                    Layout.preferredWidth: 290
                    Layout.maximumWidth: 290
                    Layout.fillHeight: true
                    spacing: 16

                    BatteryCard {
                        objectName: "batteryCard"
                        Layout.fillWidth: true
                        overview: page.overview
                    }

                    StorageCard {
                        objectName: "storageCard"
                        Layout.fillWidth: true
                        overview: page.overview
                    }

                    InspectCard {
                        objectName: "inspectCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        device: page.device
                        overview: page.overview
                    }
                }
            }
        }
    }

    DetailsDialog {
        overview: page.overview
        screenShown: page.visible
    }

    BatteryDialog {
        overview: page.overview
        screenShown: page.visible
    }

    StorageDialog {
        overview: page.overview
        screenShown: page.visible
    }

    ICloudDialog {
        overview: page.overview
        screenShown: page.visible
    }
}
