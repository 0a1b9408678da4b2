import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Every check, grouped by category (in the order of each category's first check), under a header of
// column titles. The factory and read columns share what the check and result columns leave.
Card {
    id: table

    property var report: null
    property var mask: text => text
    // Words in the report's language.
    readonly property var words: report ? report.texts : App.texts

    readonly property real innerWidth: width - 2 * horizontalPadding
    // The result column: 84, or wider where a status label needs it ("Unbekannt").
    readonly property real resultWidth: {
        let widest = 0
        for (const status of ["pass", "info", "warn", "fail", "unknown"])
            widest = Math.max(widest, Math.ceil(metrics.advanceWidth(table.words.get(StatusLook.labelKey(status)))) + 1)
        return Math.max(84, 14 + 6 + widest)
    }
    // Check (140) and result columns, three gaps of 12 and the line's own padding of 12 a side.
    readonly property real columnWidth: Math.max(0, (innerWidth - 24 - 140 - resultWidth - 3 * 12) / 2)

    topPadding: 8

    FontMetrics {
        id: metrics
        font.family: Theme.familyFor(App.lang) || Qt.application.font.family
        font.pixelSize: 13
    }

    bottomPadding: 12
    horizontalPadding: 12
    spacing: 0

    Row {
        id: header
        Layout.leftMargin: 12
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 12

        Repeater {
            model: [
                {key: "reportColumnItem", width: 140},
                {key: "reportColumnFactory", width: table.columnWidth},
                {key: "reportColumnRead", width: table.columnWidth},
                {key: "reportColumnResult", width: table.resultWidth}
            ]

            Label {
                required property var modelData
                width: modelData.width
                text: table.words.get(modelData.key)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    // The lines stand in a plain column: its children come and go with the report (a language
    // switch brings a new one), which positioners take in their stride.
    Column {
        id: body
        Layout.fillWidth: true

        Repeater {
            model: table.report ? table.report.categories : []

            Column {
                id: category
                required property var modelData
                width: body.width

                Label {
                    objectName: "cat/" + category.modelData.name
                    x: 12
                    width: category.width - 24
                    topPadding: 12
                    bottomPadding: 4
                    text: category.modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: category.modelData.checks

                    CheckLine {
                        required property var modelData
                        required property int index
                        objectName: category.modelData.name + "/" + modelData.title
                        words: table.words
                        width: category.width
                        check: modelData
                        striped: index % 2 === 0
                        mask: table.mask
                        columnWidth: table.columnWidth
                        resultWidth: table.resultWidth
                    }
                }
            }
        }
    }
}
