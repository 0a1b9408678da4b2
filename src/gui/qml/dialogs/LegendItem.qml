import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One entry of the storage legend: a dot and the name, the amount below it.
ColumnLayout {
    id: item

    property string label
    property string text
    property color dotColor

    spacing: 2
    Accessible.name: label

    RowLayout {
        spacing: 6

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: item.dotColor
        }

        Muted {
            text: item.label
        }
    }

    Label {
        objectName: "legendAmount"
        Layout.leftMargin: 14
        text: item.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text
    }
}
