import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// What could not be read during the inspection, one muted line each, selectable so that it can be
// passed on. Not shown without items.
Card {
    id: card

    property var items: []
    property var mask: text => text

    visible: items.length > 0
    topPadding: 14
    bottomPadding: 14
    horizontalPadding: 16
    spacing: 6

    Label {
        Layout.fillWidth: true
        text: App.texts.get("errorsTitle")
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: Theme.warning
        wrapMode: Text.Wrap
    }

    // A plain column: its lines come and go with the report.
    Column {
        id: list
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: card.items

            SelectableText {
                required property string modelData
                objectName: "errorItem"
                width: list.width
                text: card.mask(modelData)
                color: Theme.mutedText
                font.pixelSize: 12
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            }
        }
    }
}
