import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// iCloud in detail: which kinds of data sync with it, and the backup.
DialogFrame {
    id: dialog

    property OverviewObject overview
    readonly property var icloud: overview && overview.hasICloud ? overview.icloud : ({})

    objectName: "icloudDialog"
    wanted: App.icloudOpen && overview !== null && overview.hasICloud
    onDismissed: App.icloudOpen = false
    title: App.texts.get("iCloudDetailsTitle")
    bodyWidth: 460

    PaddedCard {
        objectName: "syncCard"
        Layout.fillWidth: true
        topPadding: 12
        bottomPadding: 12
        sidePadding: 18
        gap: 0

        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: App.texts.get("iCloudSyncTitle")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }

        Repeater {
            model: dialog.icloud.classes || []

            OnOffRow {
                required property var modelData
                label: modelData.name
                on: modelData.on
                known: modelData.known
            }
        }

        Muted {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: App.texts.get("iCloudSyncNote")
            wrapMode: Text.Wrap
        }
    }

    PaddedCard {
        objectName: "backupCard"
        Layout.fillWidth: true
        topPadding: 12
        bottomPadding: 12
        sidePadding: 18
        gap: 0

        OnOffRow {
            objectName: "backupRow"
            label: App.texts.get("iCloudBackup")
            on: dialog.icloud.backupOn || false
            known: dialog.icloud.backupKnown || false
        }

        KvRow {
            objectName: "lastBackupRow"
            label: App.texts.get("iCloudLastBackup")
            value: dialog.icloud.lastBackup || ""
        }
    }
}
