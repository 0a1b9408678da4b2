import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// An amount of storage beside a dot of its colour; what it is (used, free) is its tooltip.
RowLayout {
    id: amount

    property string label
    property string text
    property color dotColor

    spacing: 6
    Accessible.name: label

    Rectangle {
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 8
        implicitHeight: 8
        radius: 4
        color: amount.dotColor
    }

    Label {
        text: amount.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text
    }

    HoverHandler {
        id: hover
    }

    PlainToolTip {
        visible: hover.hovered
        plainText: amount.label
    }
}
