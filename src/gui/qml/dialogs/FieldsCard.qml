import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A titled card of facts, each a label and its value at the end; not shown without facts.
PaddedCard {
    id: card

    property string title
    property var fields: []
    property bool monospace: false

    visible: fields.length > 0
    topPadding: 12
    bottomPadding: 12
    sidePadding: 18
    gap: 0

    Label {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        text: card.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: Theme.text
        elide: Text.ElideRight
    }

    Repeater {
        model: card.fields

        KvRow {
            required property var modelData
            label: modelData.label
            value: modelData.value
            monospace: card.monospace
            vertical: 5
        }
    }

    Item { Layout.fillHeight: true }
}
