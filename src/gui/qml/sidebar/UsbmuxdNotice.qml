import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The notice shown while usbmuxd cannot be reached, with the reason.
Rectangle {
    id: notice

    property string reason

    implicitWidth: column.implicitWidth + 20
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: Theme.alpha(Theme.danger, 0.10)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4

        Label {
            Layout.fillWidth: true
            text: App.texts.get("sidebarNoUsbmuxd")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Theme.danger
            wrapMode: Text.Wrap
        }

        Muted {
            Layout.fillWidth: true
            text: notice.reason
            wrapMode: Text.Wrap
        }
    }
}
