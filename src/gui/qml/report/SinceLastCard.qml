import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// "Since the last inspection": when this phone was inspected before, the date and station of that
// inspection and what changed since, as labelled values. The checks themselves stand in the table
// with the others. Values pass through mask(), which hides the serial numbers while that is asked
// for. Not shown when the report was not compared with an earlier inspection.
Card {
    id: card

    property var section: ({})
    property var mask: text => text
    readonly property var fields: section && section.fields ? section.fields : []

    visible: fields.length > 0
    topPadding: 14
    bottomPadding: 14
    horizontalPadding: 18
    spacing: 4

    Label {
        Layout.fillWidth: true
        text: card.section.title || ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Label {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        visible: text !== ""
        text: card.section.note || ""
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 10
        rowSpacing: 4

        Repeater {
            model: card.fields

            Label {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 0
                Layout.maximumWidth: 220
                text: modelData.label
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }

        Repeater {
            model: card.fields

            SelectableText {
                required property var modelData
                required property int index
                objectName: "sinceLastValue"
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                text: card.mask(modelData.value)
                color: Theme.text
                font.pixelSize: 12
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            }
        }
    }
}
