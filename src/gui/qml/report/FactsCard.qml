import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The key facts of the device: nine labelled values, "--" for those not known. Values pass through
// mask(), which hides identifiers while that is asked for. In a narrow column the facts stand one
// below the other; given the whole width of the screen they stand in two columns.
Card {
    id: card

    property var report: null
    // Words in the report's language.
    readonly property var words: report ? report.texts : App.texts
    property var mask: text => text
    property int columns: 1
    // The label column: 76, or as wide as the longest word of a label (up to 128), so that words such
    // as "Aktivierungssperre" are not broken inside.
    readonly property real labelWidth: {
        let widest = 0
        for (const fact of facts) {
            for (const word of card.words.get(fact.key).split(/\s+/))
                widest = Math.max(widest, Math.ceil(metrics.advanceWidth(word)) + 1)
        }
        return Math.min(128, Math.max(76, widest))
    }
    readonly property var facts: report ? report.facts : []
    readonly property real cellWidth: Math.max(0, (grid.width - (columns - 1) * grid.columnSpacing) / columns)

    topPadding: 14
    bottomPadding: 14
    horizontalPadding: 18
    spacing: 4

    FontMetrics {
        id: metrics
        font.family: title.font.family
        font.pixelSize: 12
    }

    Label {
        id: title
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        text: card.words.get("reportFactsTitle")
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
    }

    // The cells take their width from the grid's, so the grid's own implicit width must not reach the
    // layouts around it: the card's width would then follow the grid and the grid the card, without end.
    Grid {
        id: grid
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        columns: card.columns
        columnSpacing: 24
        rowSpacing: 4

        Repeater {
            model: card.facts

            Row {
                required property var modelData
                width: card.cellWidth
                topPadding: 4
                bottomPadding: 4
                spacing: 10

                Label {
                    width: card.labelWidth
                    text: card.words.get(modelData.key)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                }

                SelectableText {
                    objectName: "fact-" + modelData.key
                    width: card.cellWidth - card.labelWidth - 10
                    text: modelData.value !== "" ? card.mask(modelData.value) : "--"
                    color: modelData.value !== "" ? Theme.text : Theme.mutedText
                    font.pixelSize: 12
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                }
            }
        }
    }
}
