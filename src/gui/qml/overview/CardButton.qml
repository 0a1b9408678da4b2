import QtQuick
import QtQuick.Controls
import Tarnwick

// A quiet button for a card or dialog: a thin border that fills faintly while hovered.
Button {
    id: button

    padding: 5
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 13
    Accessible.name: text

    contentItem: Label {
        text: button.text
        font: button.font
        color: Theme.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 28
        radius: Theme.radius
        color: button.down ? Theme.alpha(Theme.text, 0.1) : button.hovered ? Theme.alpha(Theme.text, 0.05)
                                                                           : Theme.background
        border.width: 1
        border.color: button.visualFocus ? Theme.accent : Theme.border
        opacity: button.enabled ? 1 : 0.5
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
