import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// What the buyer should check on the phone by hand, one dotted line each. Not shown without items.
Card {
    id: card

    property var items: []
    property var mask: text => text

    visible: items.length > 0
    topPadding: 14
    bottomPadding: 14
    horizontalPadding: 16
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignTop
            name: "hand"
            size: 16
            color: Theme.infoColor
        }

        Label {
            Layout.alignment: Qt.AlignTop
            text: App.texts.get("sectionManual")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }

        Muted {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            text: App.texts.get("manualHint")
            wrapMode: Text.Wrap
        }
    }

    // A plain column: its rows come and go with the report.
    Column {
        id: list
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: card.items

            Row {
                required property string modelData
                width: list.width
                spacing: 8

                Rectangle {
                    y: 7
                    width: 5
                    height: 5
                    radius: 3
                    color: Theme.mutedText
                }

                SelectableText {
                    objectName: "manualItem"
                    width: list.width - 5 - 8
                    text: card.mask(modelData)
                }
            }
        }
    }
}
