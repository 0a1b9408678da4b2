import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Storage at a glance: capacity, a bar of the used share, and the used and free amounts.
PaddedCard {
    id: card

    property OverviewObject overview
    readonly property var storage: overview ? overview.storageCard : ({})

    visible: storage.shown || false
    topPadding: 14
    bottomPadding: 14
    sidePadding: 16
    gap: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Label {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: card.storage.title || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
        }

        CardButton {
            objectName: "storageDetailsButton"
            visible: card.overview !== null && card.overview.hasStorage
            text: App.texts.get("actionStorageDetails")
            onClicked: App.storageOpen = true
        }
    }

    Item {
        objectName: "storageBar"
        visible: card.storage.barShown || false
        Layout.fillWidth: true
        Layout.topMargin: 0
        Layout.bottomMargin: 2 - card.gap + 4
        implicitHeight: 6

        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Theme.alpha(Theme.text, 0.08)
        }

        Rectangle {
            objectName: "storageFill"
            width: parent.width * (card.storage.usedFraction || 0)
            height: parent.height
            radius: 3
            color: Theme.accent
        }
    }

    RowLayout {
        visible: card.storage.barShown || false
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        spacing: 8

        StorageAmount {
            objectName: "usedAmount"
            label: App.texts.get("storageUsed")
            text: card.storage.usedText || ""
            dotColor: Theme.accent
        }

        Item { Layout.fillWidth: true }

        StorageAmount {
            objectName: "freeAmount"
            label: App.texts.get("storageFree")
            text: card.storage.freeText || ""
            dotColor: Theme.alpha(Theme.text, 0.18)
        }
    }
}
