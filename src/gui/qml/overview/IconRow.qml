import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A figure with a muted icon and label; not shown without a value.
RowLayout {
    id: row

    property string iconName
    property string label
    property string value

    visible: value !== ""
    spacing: 8
    Layout.topMargin: 6
    Layout.bottomMargin: 6
    Accessible.name: label

    Icon {
        Layout.alignment: Qt.AlignVCenter
        name: row.iconName
        size: 15
        color: Theme.mutedText
    }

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
        objectName: "iconRowValue"
        text: row.value
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text
    }
}
