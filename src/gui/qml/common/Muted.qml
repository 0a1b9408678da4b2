import QtQuick
import QtQuick.Controls
import Tarnwick

// A secondary text: size 12 in the muted colour. Always plain text, since it often shows device
// values and error texts.
Label {
    font.pixelSize: 12
    color: Theme.mutedText
    textFormat: Text.PlainText
}
