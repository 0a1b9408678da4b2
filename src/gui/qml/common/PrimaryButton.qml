import QtQuick
import QtQuick.Controls
import Tarnwick

// The main action of a screen: a button filled with the accent colour.
Button {
    id: button

    padding: 8
    leftPadding: 16
    rightPadding: 16
    Accessible.name: text

    contentItem: Label {
        text: button.text
        font: button.font
        color: Theme.accentText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: 34
        radius: Theme.radius
        color: button.down ? Qt.darker(Theme.accent, 1.15)
                           : button.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent
        opacity: button.enabled ? 1 : 0.5
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
