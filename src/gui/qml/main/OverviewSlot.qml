import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Stand-in for the overview screen until it is drawn: the device's name and model line and the
// inspect action.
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

    Muted {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        text: page.device ? page.device.subtitle : ""
        visible: text !== ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        spacing: 10

        PrimaryButton {
            text: App.texts.get("actionInspect")
            onClicked: page.device.inspect()
        }

        Button {
            visible: page.device !== null && page.device.hasReport
            text: App.texts.get("actionViewReport")
            onClicked: page.device.showReport()
        }
    }
}
