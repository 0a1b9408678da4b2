import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The main issues under the verdict's colour: the first three failed or warned checks (and how many
// there are in all), or the verdict when there are none, and when the inspection finished. The
// headlines carry check values, such as the serial number, so they pass through mask() too.
Rectangle {
    id: banner

    property var report: null
    // Words in the report's language.
    readonly property var words: report ? report.texts : App.texts
    property var mask: text => text
    readonly property string status: report ? report.verdictStatus : "unknown"
    readonly property color tone: Theme.statusColor(StatusLook.tone(status))
    readonly property var issues: report ? report.issues : []

    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.alpha(tone, 0.12)
    border.width: 1
    border.color: Theme.alpha(tone, 0.3)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignTop
            name: StatusLook.icon(banner.status)
            color: banner.tone
            size: 18
        }

        // The headlines take their width from the flow's, so the flow's own implicit width must not reach
        // the layouts around it (they would resize each other, as in the facts card's grid).
        Flow {
            id: flow
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            spacing: 6

            Repeater {
                model: banner.issues.slice(0, 3)

                Row {
                    required property var modelData
                    required property int index
                    spacing: 6

                    Label {
                        visible: index > 0
                        text: "·"
                        font.pixelSize: 13
                        color: Theme.mutedText
                    }

                    TextMetrics {
                        id: natural
                        font: headline.font
                        text: headline.text
                    }

                    Label {
                        id: headline
                        objectName: "issue"
                        // A long headline wraps within the banner instead of running past it.
                        width: Math.min(Math.ceil(natural.advanceWidth) + 1, flow.width - (index > 0 ? 12 : 0))
                        text: banner.mask(modelData.headline)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Theme.semiBoldFor(banner.report ? banner.report.lang : App.lang)
                        color: Theme.statusColor(StatusLook.tone(modelData.status))
                        wrapMode: Text.Wrap
                    }
                }
            }

            Label {
                objectName: "issuesTotal"
                visible: banner.issues.length > 3
                text: banner.words.get("issuesTotal", {count: banner.issues.length})
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.mutedText
            }

            TextMetrics {
                id: verdictNatural
                font: verdictLine.font
                text: verdictLine.text
            }

            Label {
                id: verdictLine
                visible: banner.issues.length === 0
                width: Math.min(Math.ceil(verdictNatural.advanceWidth) + 1, flow.width)
                text: banner.report ? banner.report.verdictText : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Theme.semiBoldFor(banner.report ? banner.report.lang : App.lang)
                color: banner.tone
                wrapMode: Text.Wrap
            }
        }

        Muted {
            objectName: "reportTime"
            Layout.alignment: Qt.AlignTop
            visible: text !== ""
            text: banner.report ? banner.report.time : ""
            maximumLineCount: 1
        }
    }
}
