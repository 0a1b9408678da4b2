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

    Repeater {
        model: card.items

        RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 7
                implicitWidth: 5
                implicitHeight: 5
                radius: 3
                color: Theme.mutedText
            }

            SelectableText {
                objectName: "manualItem"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: card.mask(modelData)
            }
        }
    }
}
