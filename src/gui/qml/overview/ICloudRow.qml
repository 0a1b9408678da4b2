import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Whether iCloud is in use, with a link to its details while it is.
RowLayout {
    id: row

    property bool on: false
    signal details()

    spacing: 12
    Layout.topMargin: 8
    Layout.bottomMargin: 8

    Label {
        text: App.texts.get("iCloudLabel")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.mutedText
    }

    Item { Layout.fillWidth: true }

    Label {
        objectName: "icloudState"
        text: App.texts.get(row.on ? "valueOn" : "valueOff")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: row.on ? Theme.success : Theme.mutedText
    }

    LinkAction {
        objectName: "icloudDetails"
        text: App.texts.get("actionICloudDetails")
        enabled: row.on
        onClicked: row.details()
    }
}
