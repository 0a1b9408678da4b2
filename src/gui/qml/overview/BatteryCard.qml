import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The battery at a glance: level, charging power, health and cycles.
PaddedCard {
    id: card

    property OverviewObject overview
    readonly property bool hasBattery: overview !== null && overview.hasBattery
    readonly property var battery: hasBattery ? overview.battery : ({})

    topPadding: 14
    bottomPadding: 14
    sidePadding: 16
    gap: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Label {
            text: App.texts.get("batteryCardTitle")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }

        LevelBadge {
            objectName: "levelBadge"
            visible: card.hasBattery && card.battery.levelShown
            text: card.battery.levelText || ""
            low: card.battery.levelLow || false
            charging: card.battery.charging || false
        }

        Muted {
            objectName: "watts"
            visible: text !== ""
            text: card.hasBattery && card.battery.charging ? card.battery.wattsText : ""
        }

        Item { Layout.fillWidth: true }

        CardButton {
            objectName: "batteryDetailsButton"
            visible: card.hasBattery
            text: App.texts.get("actionBatteryDetails")
            onClicked: App.batteryOpen = true
        }
    }

    Muted {
        visible: !card.hasBattery
        Layout.fillWidth: true
        text: App.texts.get("batteryUnread")
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        visible: card.hasBattery
        Layout.fillWidth: true
        spacing: 0

        IconRow {
            objectName: "healthRow"
            Layout.fillWidth: true
            iconName: "heart"
            label: App.texts.get("checkBatteryHealth")
            value: card.battery.healthText || ""
        }

        IconRow {
            objectName: "cyclesRow"
            Layout.fillWidth: true
            iconName: "sync"
            label: App.texts.get("checkCycles")
            value: card.battery.cyclesText || ""
        }

        Muted {
            objectName: "noHealth"
            visible: card.battery.noHealth || false
            Layout.fillWidth: true
            text: App.texts.get("batteryCardNoHealth")
            wrapMode: Text.Wrap
        }
    }
}
