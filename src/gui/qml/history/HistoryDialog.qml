import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The current device's recorded inspections: a chart of its battery health and charge cycles over them,
// then one row per inspection, newest first, and where the history is kept. Shown while App.historyOpen
// holds; App reads the inspections when it opens and again when one of this device is recorded.
DialogFrame {
    id: dialog

    readonly property var history: App.history
    readonly property var rows: history.rows
    // Health or cycles of at least one inspection: something to draw.
    readonly property bool charted: history.health.some(h => !isNaN(h)) || history.cycles.some(c => c >= 0)

    objectName: "historyDialog"
    wanted: App.historyOpen
    onDismissed: App.historyOpen = false
    title: App.texts.get("historyTitle")
    bodyWidth: 760

    Muted {
        objectName: "historyState"
        visible: text !== ""
        Layout.fillWidth: true
        text: dialog.history.state === HistoryList.Loading && dialog.rows.length === 0
              ? App.texts.get("historyLoading")
              : dialog.history.state === HistoryList.Failed ? dialog.history.errorText
              : dialog.history.state === HistoryList.Ready && dialog.rows.length === 0 ? App.texts.get("historyEmpty")
              : ""
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }

    PaddedCard {
        objectName: "historyChartCard"
        visible: dialog.charted
        Layout.fillWidth: true
        topPadding: 14
        bottomPadding: 12
        sidePadding: 16
        gap: 10

        RowLayout {
            spacing: 20

            LegendItem {
                label: App.texts.get("checkBatteryHealth")
                dotColor: Theme.success
            }

            LegendItem {
                label: App.texts.get("checkCycles")
                dotColor: Theme.accent
            }
        }

        HistoryChart {
            objectName: "historyChart"
            Layout.fillWidth: true
            implicitHeight: 190
            health: dialog.history.health
            cycles: dialog.history.cycles
            labels: dialog.history.days
            percentPattern: App.texts.get("chartPercent", {value: "%1"})
            font.pixelSize: 11
            font.family: Theme.familyFor(App.lang) || Qt.application.font.family
            healthColor: Theme.success
            cyclesColor: Theme.accent
            gridColor: Theme.border
            textColor: Theme.mutedText
            Accessible.role: Accessible.Graphic
            Accessible.name: App.texts.get("historyChartName", {count: dialog.rows.length})
        }
    }

    PaddedCard {
        objectName: "historyTable"
        visible: dialog.rows.length > 0
        Layout.fillWidth: true
        topPadding: 8
        bottomPadding: 8
        sidePadding: 16
        gap: 0

        HistoryRow {
            Layout.fillWidth: true
            heading: true
            time: App.texts.get("historyColumnTime")
            station: App.texts.get("historyColumnStation")
            verdict: App.texts.get("historyColumnVerdict")
            health: App.texts.get("checkBatteryHealth")
            cycles: App.texts.get("checkCycles")
        }

        Repeater {
            model: dialog.rows

            HistoryRow {
                required property var modelData
                objectName: "historyRow"
                Layout.fillWidth: true
                time: modelData.time
                station: modelData.station
                verdict: modelData.verdict
                verdictStatus: modelData.verdictStatus
                health: modelData.health
                cycles: modelData.cycles
            }
        }
    }

    Muted {
        objectName: "historyRecordingOff"
        visible: !App.recording.on
        Layout.fillWidth: true
        text: App.texts.get("historyRecordingOff")
        wrapMode: Text.Wrap
    }

    Muted {
        objectName: "historyWhere"
        visible: App.recording.where !== ""
        Layout.fillWidth: true
        text: App.texts.get("historyWhere", {store: App.recording.where})
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
}
