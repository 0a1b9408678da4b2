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
    readonly property var fields: section.fields || []

    objectName: "sinceLastCard"
    visible: fields.length > 0
    topPadding: 14
    bottomPadding: 14
    horizontalPadding: 16
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "history"
            size: 16
            color: Theme.accent
        }

        Label {
            Layout.fillWidth: true
            text: card.section.title || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
            wrapMode: Text.Wrap
        }
    }

    Muted {
        visible: text !== ""
        Layout.fillWidth: true
        text: card.section.note || ""
        wrapMode: Text.Wrap
    }

    // A plain column whose rows place their two texts themselves: its rows come and go with the report,
    // and a grid of them was left unplaced when a language switch also stacked the page's columns.
    Column {
        id: list
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: card.fields

            Item {
                id: field
                required property var modelData
                readonly property real labelWidth: Math.min(210, list.width / 3)
                width: list.width
                height: Math.max(label.implicitHeight, value.implicitHeight)

                Muted {
                    id: label
                    width: field.labelWidth
                    text: field.modelData.label
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                SelectableText {
                    id: value
                    objectName: "sinceLastValue"
                    x: field.labelWidth + 16
                    width: Math.max(0, field.width - x)
                    text: card.mask(field.modelData.value)
                }
            }
        }
    }
}
