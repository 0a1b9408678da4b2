import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Whether something is on: "On" in green, "Off" muted, or "Not reported" when the device did not say.
RowLayout {
    id: row

    property string label
    property bool on: false
    property bool known: false

    spacing: 12
    Layout.fillWidth: true
    Layout.topMargin: 6
    Layout.bottomMargin: 6
    Accessible.name: label

    Label {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.mutedText
        elide: Text.ElideRight
    }

    Label {
        objectName: "onOffValue"
        text: App.texts.get(!row.known ? "valueUnread" : row.on ? "valueOn" : "valueOff")
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: row.known && row.on ? Font.DemiBold : Font.Normal
        color: row.known && row.on ? Theme.success : Theme.mutedText
    }
}
