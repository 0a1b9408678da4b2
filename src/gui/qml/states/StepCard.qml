import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A numbered step of the empty state: the number in an accent circle above the step's text.
Card {
    id: step

    property int number
    property string text

    padding: 14
    spacing: 6

    Rectangle {
        implicitWidth: 24
        implicitHeight: 24
        radius: 12
        color: Theme.accent

        Label {
            anchors.centerIn: parent
            text: step.number
            font.pixelSize: 12
            font.bold: true
            color: Theme.accentText
        }
    }

    Label {
        Layout.fillWidth: true
        text: step.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Item {
        // Keeps number and text at the top when the card is stretched to its neighbours' height.
        Layout.fillHeight: true
    }
}
