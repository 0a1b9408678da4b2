import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A column that fills the main pane and centres its content (gap 10, padding 32). When the content is
// taller than the pane it scrolls instead of being cut off.
Flickable {
    id: flick

    default property alias content: column.data
    readonly property real padding: 32
    // The width content may use at most: the pane less its padding.
    readonly property real available: Math.max(0, width - 2 * padding)

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * padding)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: Math.min(implicitWidth, flick.available)
        x: (flick.width - width) / 2
        y: Math.max(flick.padding, (flick.height - implicitHeight) / 2)
        spacing: 10
    }
}
