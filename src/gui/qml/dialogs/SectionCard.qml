import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One section of the device details: its title, its note, and its facts in two columns.
PaddedCard {
    id: card

    property var section: ({})

    topPadding: 14
    bottomPadding: 14
    sidePadding: 16
    gap: 10

    Label {
        Layout.fillWidth: true
        text: card.section.title || ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Muted {
        visible: text !== ""
        Layout.fillWidth: true
        text: card.section.note || ""
        wrapMode: Text.Wrap
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 12
        rowSpacing: 8

        Repeater {
            model: card.section.fields || []

            Label {
                required property var modelData
                Layout.row: index
                Layout.column: 0
                Layout.preferredWidth: 150
                Layout.maximumWidth: 150
                Layout.alignment: Qt.AlignTop
                required property int index
                text: modelData.label
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }

        Repeater {
            model: card.section.fields || []

            SelectableText {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignTop
                text: modelData.value
                font.family: Theme.familyFor(App.lang) || Qt.application.font.family
            }
        }
    }
}
