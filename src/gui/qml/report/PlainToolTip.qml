import QtQuick
import QtQuick.Controls
import Tarnwick

// A tooltip that shows its text as plain text (device values and details may look like markup),
// wrapped at a readable width.
ToolTip {
    id: tip

    property string plainText

    delay: 400
    contentWidth: Math.min(label.implicitWidth, 420)

    contentItem: Label {
        id: label
        text: tip.plainText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: tip.palette.toolTipText
    }
}
