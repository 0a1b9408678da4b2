import QtQuick
import Tarnwick

// The main pane: the current device's screen for its phase, or the empty state without a device.
Rectangle {
    id: pane

    readonly property var device: App.current
    readonly property int phase: device ? device.phase : -1

    color: Theme.background

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (pane.phase) {
            case -1: return empty
            case 1: return pairing
            case 2: return overview
            case 4: return report
            case 5: return error
            default: return progress
            }
        }
    }

    // Opened from the overview and the report alike; it belongs to the current device.
    HistoryDialog {}

    Component {
        id: empty
        EmptyState {}
    }

    Component {
        id: progress
        ProgressPage { device: pane.device }
    }

    Component {
        id: pairing
        PairingPage { device: pane.device }
    }

    Component {
        id: error
        ErrorPage { device: pane.device }
    }

    Component {
        id: overview
        OverviewPage { device: pane.device }
    }

    Component {
        id: report
        ReportPage { device: pane.device }
    }
}
