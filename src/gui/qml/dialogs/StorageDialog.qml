import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Storage in detail: what takes the space as a bar with its legend, the storage chip and its limits.
DialogFrame {
    id: dialog

    property OverviewObject overview
    readonly property var storage: overview && overview.hasStorage ? overview.storage : ({})

    objectName: "storageDialog"
    wanted: App.storageOpen && overview !== null && overview.hasStorage
    onDismissed: App.storageOpen = false
    title: storage.title || ""
    bodyWidth: 760
    gap: 14

    // A segment's colour: a theme colour by name, or a fixed one.
    function colorOf(name) {
        switch (name) {
        case "accent": return Theme.accent
        case "free": return Theme.alpha(Theme.text, 0.10)
        default: return name
        }
    }

    PaddedCard {
        objectName: "usageCard"
        visible: dialog.storage.usageShown || false
        Layout.fillWidth: true
        topPadding: 18
        bottomPadding: 18
        sidePadding: 20
        gap: 14

        StorageBar {
            objectName: "usageBar"
            Layout.fillWidth: true
            implicitHeight: 22
            total: dialog.storage.total || 0
            segments: (dialog.storage.segments || []).map(s => ({bytes: s.bytes, color: dialog.colorOf(s.color)}))
            trackColor: Theme.alpha(Theme.text, 0.08)
        }

        Flow {
            objectName: "legend"
            Layout.fillWidth: true
            spacing: 28

            Repeater {
                model: (dialog.storage.segments || []).concat(dialog.storage.free ? [dialog.storage.free] : [])

                LegendItem {
                    required property var modelData
                    label: modelData.label
                    text: modelData.text
                    dotColor: dialog.colorOf(modelData.color)
                }
            }
        }

        Muted {
            objectName: "appsNote"
            visible: !(dialog.storage.hasApps || false)
            Layout.fillWidth: true
            text: App.texts.get("storageAppsAfterInspect")
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        id: chips
        Layout.fillWidth: true
        spacing: 12
        // From the records, not the cards' visible, which is false while this row is hidden.
        readonly property bool hasInfo: (dialog.storage.info || []).length > 0
        readonly property bool hasLimits: (dialog.storage.limits || []).length > 0
        visible: hasInfo || hasLimits

        FieldsCard {
            id: info
            objectName: "chipCard"
            // Equal preferred widths, both growing: the cards shown share the row equally.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            Layout.fillHeight: true
            title: App.texts.get("storageInfoTitle")
            fields: dialog.storage.info || []
        }

        FieldsCard {
            id: limits
            objectName: "limitsCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            Layout.fillHeight: true
            title: App.texts.get("storageLimitsTitle")
            fields: dialog.storage.limits || []
            monospace: true
        }
    }
}
