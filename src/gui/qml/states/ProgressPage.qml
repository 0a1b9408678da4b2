import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Shown while a device connects, reads its quick information or is inspected: its name, its model
// line and the current step.
Centered {
    id: page

    property var device: null
    readonly property string subtitle: device ? device.subtitle : ""

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        running: page.visible
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: page.device ? page.device.title : ""
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Muted {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        visible: page.subtitle !== ""
        text: page.subtitle
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: (page.device ? page.device.step : "") + "\u2026"
        textFormat: Text.PlainText
        color: Theme.mutedText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
