import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The verdict: its icon in a circle of its colour, its text, and how many checks ended in each status
// (pass always, the others when there are any).
Card {
    id: card

    property var report: null
    // Words in the report's language.
    readonly property var words: report ? report.texts : App.texts
    readonly property string status: report ? report.verdictStatus : "unknown"

    topPadding: 16
    bottomPadding: 16
    horizontalPadding: 18
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Circle {
            Layout.alignment: Qt.AlignTop
            diameter: 40
            color: Theme.statusColor(StatusLook.tone(card.status))
            icon: StatusLook.icon(card.status)
            iconSize: 22
            iconColor: "#ffffff"
        }

        Label {
            objectName: "verdictText"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            text: card.report ? card.report.verdictText : ""
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: true
            color: Theme.statusColor(StatusLook.tone(card.status))
            wrapMode: Text.Wrap
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 12

        Repeater {
            model: card.report ? card.report.counts : []

            Label {
                required property var modelData
                objectName: "count-" + modelData.status
                text: card.words.get("statusCount", {
                    status: card.words.get(StatusLook.labelKey(modelData.status)),
                    count: modelData.count
                })
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Theme.semiBoldFor(card.report ? card.report.lang : App.lang)
                color: Theme.statusColor(StatusLook.tone(modelData.status))
            }
        }
    }
}
