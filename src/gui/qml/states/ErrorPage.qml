import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Shown when the last task of a device failed: why, selectable so it can be copied, and a retry where
// trying again can help (not after "Don't Trust", which only unplugging undoes), or a close button for
// a phone that was unplugged.
Centered {
    id: page

    property var device: null
    readonly property string reason: device ? device.errorText : ""

    Circle {
        Layout.alignment: Qt.AlignHCenter
        diameter: 72
        color: Theme.alpha(Theme.danger, 0.12)
        icon: "warning"
        iconSize: 32
        iconColor: Theme.danger
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: App.texts.get("errorTitle")
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    TextArea {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        Layout.fillWidth: true
        visible: page.reason !== ""
        text: page.reason
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignHCenter
        color: Theme.mutedText
        selectionColor: Theme.alpha(Theme.accent, 0.3)
        selectedTextColor: Theme.text
        padding: 0
        background: null
    }

    PrimaryButton {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        objectName: "retryButton"
        visible: page.device !== null && page.device.canRetry
        text: App.texts.get("retry")
        onClicked: page.device.retry()
    }

    PrimaryButton {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        objectName: "closeButton"
        visible: page.device !== null && !page.device.connected
        text: App.texts.get("actionClose")
        onClicked: App.close(page.device.udid)
    }
}
