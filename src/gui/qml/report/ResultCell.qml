import QtQuick
import QtQuick.Controls
import Tarnwick

// A check's result: the status icon and label in the status colour, 84 wide.
Row {
    id: cell

    property string status: "unknown"
    property var words: App.texts

    width: 84
    spacing: 6

    Icon {
        y: (label.height - height) / 2
        name: StatusLook.icon(cell.status)
        color: Theme.statusColor(StatusLook.tone(cell.status))
        size: 14
    }

    Label {
        id: label
        objectName: "result"
        width: cell.width - 14 - cell.spacing
        text: cell.words.get(StatusLook.labelKey(cell.status))
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.statusColor(StatusLook.tone(cell.status))
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
