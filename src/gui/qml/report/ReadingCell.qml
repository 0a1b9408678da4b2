import QtQuick
import QtQuick.Controls
import Tarnwick

// One reading of a comparison: its value (through mask()) and, below it, the date that goes with it;
// "--" without a value. The line gives its width.
Column {
    id: cell

    property string value
    property string date
    property var mask: text => text

    spacing: 2

    SelectableText {
        objectName: "reading"
        width: cell.width
        text: cell.value !== "" ? cell.mask(cell.value) : "--"
        color: cell.value !== "" ? Theme.text : Theme.mutedText
        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
    }

    Label {
        width: cell.width
        visible: cell.value !== "" && cell.date !== ""
        text: cell.date
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.mutedText
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
