import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A label and its value at the end, on one line; not shown without a value.
RowLayout {
    id: row

    property string label
    property string value
    property color valueColor: Theme.text
    property bool strong: false
    property bool monospace: false
    property real vertical: 6

    visible: value !== ""
    spacing: 12
    Layout.fillWidth: true
    Layout.topMargin: vertical
    Layout.bottomMargin: vertical
    Accessible.name: label

    Label {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.mutedText
        elide: Text.ElideRight
    }

    SelectableText {
        objectName: "kvValue"
        text: row.value
        wrapMode: TextEdit.NoWrap
        color: row.valueColor
        font.weight: row.strong ? Font.DemiBold : Font.Normal
        font.family: row.monospace ? "monospace" : (Theme.familyFor(App.lang) || Qt.application.font.family)
    }
}
