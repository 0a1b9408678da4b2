import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The battery in detail: a drawing of its charge, its health with a ring, and every reading.
DialogFrame {
    id: dialog

    property OverviewObject overview
    readonly property var battery: overview && overview.hasBattery ? overview.battery : ({})

    objectName: "batteryDialog"
    wanted: App.batteryOpen && overview !== null && overview.hasBattery
    onDismissed: App.batteryOpen = false
    title: App.texts.get("batteryDetailsTitle")
    bodyWidth: 720

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.preferredWidth: 310
            Layout.maximumWidth: 310
            Layout.fillHeight: true
            spacing: 12

            PaddedCard {
                objectName: "chargeCard"
                Layout.fillWidth: true
                topPadding: 16
                bottomPadding: 16
                sidePadding: 18
                gap: 0

                BatteryGlyph {
                    objectName: "batteryGlyph"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    implicitHeight: 84
                    level: dialog.battery.levelShown ? dialog.battery.level : 0
                    textColor: Theme.text
                    accentColor: Theme.accent
                    successColor: Theme.success
                    warningColor: Theme.warning
                }

                KvRow {
                    objectName: "chargingRow"
                    label: App.texts.get("statCharging")
                    value: dialog.battery.chargingText || ""
                }

                KvRow {
                    label: App.texts.get("fieldChargeLevel")
                    value: dialog.battery.chargeLevelText || ""
                }

                KvRow {
                    label: App.texts.get("statTemperature")
                    value: dialog.battery.temperatureText || ""
                }
            }

            PaddedCard {
                objectName: "healthCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                topPadding: 12
                bottomPadding: 12
                sidePadding: 18

                HealthRows {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    battery: dialog.battery
                }
            }
        }

        PaddedCard {
            objectName: "readingsCard"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.fillHeight: true
            topPadding: 10
            bottomPadding: 10
            sidePadding: 18
            gap: 0

            Repeater {
                model: dialog.battery.readings || []

                KvRow {
                    required property var modelData
                    label: modelData.label
                    value: modelData.value
                }
            }

            Item { Layout.fillHeight: true }
        }
    }

    Muted {
        Layout.fillWidth: true
        text: App.texts.get("batteryFootnote")
        wrapMode: Text.Wrap
    }

    Muted {
        objectName: "logNote"
        visible: text !== ""
        Layout.fillWidth: true
        text: dialog.battery.logNote || ""
        wrapMode: Text.Wrap
    }
}
