import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The device's key facts, with the iCloud and warranty rows after Activation Lock, and the button that
// opens the device details.
PaddedCard {
    id: card

    property OverviewObject overview

    topPadding: 8
    bottomPadding: 16
    sidePadding: 18
    gap: 0

    Repeater {
        model: card.overview ? card.overview.fields : []

        ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 0

            FactRow {
                Layout.fillWidth: true
                label: modelData.label
                value: modelData.value
                colorName: modelData.color
            }

            ICloudRow {
                visible: modelData.statusRows
                Layout.fillWidth: true
                on: card.overview ? card.overview.icloudOn : false
                onDetails: App.icloudOpen = true
            }

            WarrantyRow {
                visible: modelData.statusRows
                Layout.fillWidth: true
                hasSerial: card.overview ? card.overview.serial !== "" : false
                onCheck: {
                    const note = card.overview.checkWarranty()
                    if (note !== "")
                        App.showToast(note)
                }
            }
        }
    }

    Item { Layout.fillHeight: true }

    RowLayout {
        Layout.topMargin: 8
        spacing: 8

        Item { Layout.fillWidth: true }

        CardButton {
            objectName: "detailsButton"
            text: App.texts.get("actionDetails")
            onClicked: App.detailsOpen = true
        }
    }
}
