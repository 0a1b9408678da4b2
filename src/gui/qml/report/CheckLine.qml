import QtQuick
import QtQuick.Controls
import Tarnwick

// One check of the table: its name, its factory and read values (or its value alone in the read
// column), and its result. A failed, warned or unknown check's detail stands below the values; a
// passed check's detail is its tooltip. Every value and detail passes through mask(). The widths are
// computed here rather than by layouts, so that every line of the table keeps the same columns.
Rectangle {
    id: line

    property var check: ({})
    property bool striped: false
    property var mask: text => text
    property var words: App.texts
    // The width of each of the two value columns; the table computes it so that they are equal.
    property real columnWidth: 0
    property real resultWidth: 84

    readonly property bool passed: check.status === "pass"

    implicitHeight: content.height + 16
    radius: 6
    color: striped ? Theme.alpha(Theme.text, 0.03) : "transparent"

    HoverHandler {
        id: hover
    }

    PlainToolTip {
        visible: hover.hovered && line.passed && line.check.detail !== ""
        plainText: line.passed && line.check.detail !== "" ? line.mask(line.check.detail) : ""
    }

    Column {
        id: content
        x: 12
        y: 8
        width: line.width - 24
        spacing: 4

        Row {
            spacing: 12

            Label {
                objectName: "checkName"
                width: 140
                text: line.check.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.text
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }

            ReadingCell {
                visible: line.check.hasReadings
                width: line.columnWidth
                value: line.check.factoryValue
                date: line.check.factoryDate
                mask: line.mask
            }

            ReadingCell {
                visible: line.check.hasReadings
                width: line.columnWidth
                value: line.check.readValue
                date: line.check.readDate
                mask: line.mask
            }

            // Without readings the factory column stays empty and the value stands in the read column.
            Item {
                visible: !line.check.hasReadings
                width: line.columnWidth
                height: 1
            }

            SelectableText {
                objectName: "checkValue"
                visible: !line.check.hasReadings
                width: line.columnWidth
                text: line.check.value !== "" ? line.mask(line.check.value) : line.words.get("valueNotRead")
                color: line.check.value !== "" ? Theme.text : Theme.mutedText
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            }

            ResultCell {
                width: line.resultWidth
                status: line.check.status
                words: line.words
            }
        }

        // Under the two value columns: past the check column and its gap on the left, the result
        // column and its gap on the right.
        SelectableText {
            objectName: "checkDetail"
            visible: !line.passed && line.check.detail !== ""
            width: content.width
            leftPadding: 152
            rightPadding: line.resultWidth + 12
            text: visible ? line.mask(line.check.detail) : ""
            color: Theme.mutedText
            font.pixelSize: 12
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        }
    }
}
