import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The charge level as a small pill: green, or amber at 20 % or less, with a bolt while charging.
Rectangle {
    id: badge

    property string text
    property bool low: false
    property bool charging: false

    implicitWidth: content.implicitWidth + 12
    implicitHeight: content.implicitHeight + 2
    radius: 4
    color: low ? Theme.warning : Theme.success

    RowLayout {
        id: content
        anchors.centerIn: parent
        spacing: 2

        Icon {
            objectName: "bolt"
            visible: badge.charging
            Layout.alignment: Qt.AlignVCenter
            name: "bolt"
            size: 11
            color: "#ffffff"
        }

        Label {
            text: badge.text
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: "#ffffff"
        }
    }
}
