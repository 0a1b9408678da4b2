import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One key fact of the information card: the label, and at the end the value (selectable, wrapped, in its
// colour) or a muted "--" when it is empty.
RowLayout {
    id: row

    property string label
    property string value
    // A theme colour name ("warning", "success", "accent", "muted") or empty for the text colour.
    property string colorName

    spacing: 12
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    Accessible.name: label

    Label {
        Layout.alignment: Qt.AlignTop
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.mutedText
        maximumLineCount: 1
    }

    SelectableText {
        objectName: "factValue"
        visible: row.value !== ""
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: row.value
        horizontalAlignment: TextEdit.AlignRight
        color: row.colorName === "" ? Theme.text : Theme.statusColor(row.colorName)
        font.family: Theme.familyFor(App.lang) || Qt.application.font.family
    }

    Label {
        visible: row.value === ""
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        text: "--"
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 13
        color: Theme.mutedText
    }
}
