import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Above a report whose phone was unplugged: that it was, that the report stays until closed, and the
// way to close it.
Rectangle {
    id: banner
    objectName: "disconnectedBanner"

    signal closeRequested()

    implicitHeight: row.implicitHeight + 20
    color: Theme.alpha(Theme.warning, 0.12)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Icon {
            name: "plug"
            size: 18
            color: Theme.warning
        }

        Label {
            objectName: "disconnectedText"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: App.texts.get("reportDisconnected")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.text
        }

        BarButton {
            objectName: "closeReportButton"
            iconName: "cross"
            text: App.texts.get("actionClose")
            onClicked: banner.closeRequested()
        }
    }
}
