import QtQuick
import QtQuick.Layouts
import Tarnwick

// A card: a column on the background colour with a 1-unit border, corner radius 10 and a soft shadow
// one unit below. The shadow is two offset translucent rectangles, which every renderer draws.
Item {
    id: card

    default property alias content: column.data
    property real padding: 14
    // Cards whose padding differs by side give these.
    property real horizontalPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth + 2 * horizontalPadding
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    Rectangle {
        // The blurred fringe of the shadow.
        x: -1
        y: 0
        width: card.width + 2
        height: card.height + 2
        radius: 11
        color: Qt.rgba(0, 0, 0, 5 / 255)
    }

    Rectangle {
        y: 1
        width: card.width
        height: card.height
        radius: 10
        color: Qt.rgba(0, 0, 0, 10 / 255)
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.background
        border.width: 1
        border.color: Theme.border
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: card.horizontalPadding
        anchors.rightMargin: card.horizontalPadding
        anchors.topMargin: card.topPadding
        anchors.bottomMargin: card.bottomPadding
        spacing: 6
    }
}
