import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The inspection: the verdict and each category's result once inspected, and the way to inspect.
PaddedCard {
    id: card

    property var device
    property OverviewObject overview
    readonly property var inspection: overview ? overview.inspection : ({})
    readonly property bool inspected: inspection.hasReport || false

    topPadding: 14
    bottomPadding: 14
    sidePadding: 16
    gap: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "search-check"
            size: 16
            color: Theme.accent
        }

        Label {
            text: App.texts.get("inspectCardTitle")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }
    }

    // The verdict under the header, wrapped: beside the title the longer verdicts would be cut off.
    Label {
        objectName: "verdict"
        visible: card.inspected
        Layout.fillWidth: true
        Layout.topMargin: -4
        text: card.inspection.verdictText || ""
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.statusColor(StatusLook.tone(card.inspection.verdictStatus))
        wrapMode: Text.Wrap
    }

    // The cells take their width from the grid's, so the grid's own implicit width must not reach the
    // layouts around it: the card's width would then follow the grid and the grid the card, without end.
    Grid {
        id: grid
        objectName: "categoryGrid"
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        columns: 2
        columnSpacing: 20
        rowSpacing: 2

        Repeater {
            model: card.inspection.categories || []

            CategoryCell {
                required property var modelData
                width: Math.max(0, (grid.width - grid.columnSpacing) / 2)
                name: modelData.name
                status: modelData.status
                statusLabel: modelData.statusLabel
                inspected: card.inspected
            }
        }
    }

    Item { Layout.fillHeight: true }

    RowLayout {
        visible: card.inspected
        Layout.fillWidth: true
        spacing: 8

        PrimaryButton {
            objectName: "viewReportButton"
            Layout.fillWidth: true
            text: App.texts.get("actionViewReport")
            onClicked: card.device.showReport()
        }

        Button {
            id: again
            objectName: "inspectAgainButton"
            padding: 8
            Accessible.name: App.texts.get("actionInspectAgain")
            contentItem: Icon {
                name: "refresh"
                size: 16
                color: Theme.text
            }
            background: Rectangle {
                implicitWidth: 34
                implicitHeight: 34
                radius: Theme.radius
                color: again.down ? Theme.alpha(Theme.text, 0.1) : again.hovered ? Theme.alpha(Theme.text, 0.05)
                                                                                 : Theme.background
                border.width: 1
                border.color: again.visualFocus ? Theme.accent : Theme.border
            }
            enabled: card.device !== null && card.device.connected
            onClicked: card.device.inspect()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }

            PlainToolTip {
                visible: again.hovered
                plainText: App.texts.get("actionInspectAgain")
            }
        }
    }

    PrimaryButton {
        id: inspectButton
        objectName: "inspectButton"
        visible: !card.inspected
        Layout.fillWidth: true
        text: App.texts.get("actionInspect")
        enabled: card.device !== null && card.device.connected
        onClicked: card.device.inspect()

        contentItem: Item {
            implicitWidth: inspectRow.implicitWidth
            implicitHeight: inspectRow.implicitHeight

            RowLayout {
                id: inspectRow
                anchors.centerIn: parent
                spacing: 6

                Icon {
                    Layout.alignment: Qt.AlignVCenter
                    name: "search-check"
                    size: 16
                    color: Theme.accentText
                }

                Label {
                    text: inspectButton.text
                    font: inspectButton.font
                    color: Theme.accentText
                    textFormat: Text.PlainText
                }
            }
        }

        PlainToolTip {
            visible: inspectButton.hovered
            plainText: App.texts.get("overviewHint")
        }
    }
}
