import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The battery's health, cycles and rating, beside a ring filled as far as the health.
RowLayout {
    id: rows

    property var battery: ({})

    spacing: 16

    ColumnLayout {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignVCenter
        spacing: 0

        KvRow {
            objectName: "healthValue"
            label: App.texts.get("checkBatteryHealth")
            value: rows.battery.healthText || ""
        }

        KvRow {
            label: App.texts.get("checkCycles")
            value: rows.battery.cyclesText || ""
        }

        KvRow {
            objectName: "rating"
            label: App.texts.get("fieldHealthRating")
            value: rows.battery.ratingText || ""
            strong: true
            valueColor: Theme.statusColor(StatusLook.tone(rows.battery.ratingStatus))
        }
    }

    Item {
        objectName: "ring"
        visible: rows.battery.ringShown || false
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 64
        implicitHeight: 64
        Accessible.role: Accessible.Graphic
        Accessible.name: ringLabel.text

        HealthRing {
            anchors.fill: parent
            fraction: rows.battery.ringFraction || 0
            color: Theme.statusColor(StatusLook.tone(rows.battery.ratingStatus))
            trackColor: Theme.alpha(Theme.text, 0.08)
        }

        Label {
            id: ringLabel
            anchors.centerIn: parent
            text: rows.battery.ringLabel || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }
    }
}
