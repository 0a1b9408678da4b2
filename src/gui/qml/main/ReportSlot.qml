import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Stand-in for the report screen until it is drawn: the device's name and the report bar's actions.
Centered {
    id: page

    property var device: null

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

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        spacing: 10

        Button {
            text: App.texts.get("actionOverview")
            onClicked: page.device.showOverview()
        }

        PrimaryButton {
            text: App.texts.get("actionInspectAgain")
            onClicked: page.device.inspect()
        }
    }
}
