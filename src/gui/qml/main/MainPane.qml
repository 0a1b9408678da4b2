import QtQuick
import Tarnwick

// The main pane: the current device's screen for its phase, or the empty state without a device.
// A new screen is made in the background (incubated a little between frames) while the one before stays
// shown, so that making the overview or report screen never holds up the window. Each screen keeps the
// overview or report object it was made for: a new object (a new inspection, another language) makes a
// new screen, and the device keeps that object alive for as long as a screen made for it exists.
Rectangle {
    id: pane

    readonly property var device: App.current
    readonly property int phase: device ? device.phase : -1
    readonly property QtObject content: phase === 2 ? device.overview : phase === 4 ? device.report : null
    // The screen on show and what it was made for, and what the last screen asked for is made for.
    property Item shown: null
    property var shownFor: ({})
    property var wanted: ({})

    color: Theme.background

    function componentFor(phase) {
        switch (phase) {
        case -1: return empty
        case 1: return pairing
        case 2: return overview
        case 4: return report
        case 5: return error
        default: return progress
        }
    }

    function propertiesFor(phase) {
        const properties = { width: pane.width, height: pane.height }
        if (phase !== -1) properties.device = pane.device
        if (phase === 2) properties.overview = pane.content
        if (phase === 4) properties.report = pane.content
        return properties
    }

    // The device may keep the object a screen is made for from being deleted while it is replaced.
    function keep(made) {
        if (made.device && made.content)
            made.device.keep(made.content)
    }

    // A device closed in the meantime has let go of everything itself, and its methods went with it.
    function letGo(made) {
        if (made.device && made.content && typeof made.device.letGo === "function")
            made.device.letGo(made.content)
    }

    function show(screen, made) {
        screen.parent = pane
        screen.anchors.fill = pane
        if (pane.shown) {
            pane.shown.parent = null
            pane.shown.destroy()
            letGo(pane.shownFor)
        }
        pane.shown = screen
        pane.shownFor = made
    }

    function makeScreen() {
        const want = { device: pane.device, phase: pane.phase, content: pane.content }
        if (want.device === wanted.device && want.phase === wanted.phase && want.content === wanted.content)
            return
        wanted = want
        keep(want)
        // Made in the hidden nursery, it joins the pane once whole.
        const incubator = componentFor(want.phase).incubateObject(nursery, propertiesFor(want.phase), Qt.Asynchronous)
        const done = function () {
            if (incubator.status === Component.Error)
                letGo(want)
            if (incubator.status !== Component.Ready)
                return
            // A screen asked for after this one was started is shown instead.
            if (pane.wanted === want) {
                show(incubator.object, want)
            } else {
                incubator.object.destroy()
                letGo(want)
            }
        }
        if (incubator.status === Component.Loading)
            incubator.onStatusChanged = done
        else
            done()
    }

    onDeviceChanged: Qt.callLater(makeScreen)
    onPhaseChanged: Qt.callLater(makeScreen)
    onContentChanged: Qt.callLater(makeScreen)
    Component.onCompleted: makeScreen()

    // Where a screen grows until it is whole: in the scene, never drawn.
    Item {
        id: nursery
        anchors.fill: parent
        visible: false
    }

    // Opened from the overview and the report alike; it belongs to the current device.
    HistoryDialog {}

    Component {
        id: empty
        EmptyState {}
    }

    Component {
        id: progress
        ProgressPage {}
    }

    Component {
        id: pairing
        PairingPage {}
    }

    Component {
        id: error
        ErrorPage {}
    }

    Component {
        id: overview
        OverviewPage {}
    }

    Component {
        id: report
        ReportPage {}
    }
}
