import QtQuick
import QtQuick.Layouts
import Tarnwick

// A card whose padding differs above, below and at the sides; its content is a column with the given gap.
Card {
    id: card

    property real topPadding: 14
    property real bottomPadding: 14
    property real sidePadding: 16
    property real gap: 6
    default property alias body: inner.data

    padding: 0
    spacing: 0

    ColumnLayout {
        id: inner
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.topMargin: card.topPadding
        Layout.bottomMargin: card.bottomPadding
        Layout.leftMargin: card.sidePadding
        Layout.rightMargin: card.sidePadding
        spacing: card.gap
    }
}
