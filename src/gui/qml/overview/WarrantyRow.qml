import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The warranty row: a link that copies the serial number and opens the maker's coverage page.
RowLayout {
    id: row

    property bool hasSerial: false
    signal check()

    spacing: 12
    Layout.topMargin: 8
    Layout.bottomMargin: 8

    Label {
        text: App.texts.get("fieldWarranty")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.mutedText
    }

    Item { Layout.fillWidth: true }

    LinkAction {
        objectName: "warrantyLink"
        text: App.texts.get("actionCheckWarranty")
        iconName: "external"
        enabled: row.hasSerial
        onClicked: row.check()
    }
}
