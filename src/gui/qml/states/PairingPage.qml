import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Shown while the device waits for the user to trust this computer: the prompt of the last pairing
// attempt and how to answer it.
Centered {
    id: page

    property var device: null

    Circle {
        Layout.alignment: Qt.AlignHCenter
        diameter: 72
        color: Theme.alpha(Theme.warning, 0.14)
        icon: "hand"
        iconSize: 34
        iconColor: Theme.warning
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: App.texts.get("pairingTitle")
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        visible: text !== ""
        text: page.device ? page.device.step : ""
        textFormat: Text.PlainText
        color: Theme.mutedText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Muted {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: App.texts.get("pairingHint")
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        running: page.visible
    }
}
