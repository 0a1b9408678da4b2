import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt.labs.settings
import Tarnwick

// The main window: the sidebar beside the main pane. Its position and size are kept between runs.
ApplicationWindow {
    id: window

    width: 1180
    height: 780
    minimumWidth: 940
    minimumHeight: 620
    title: App.windowTitle
    color: Theme.background
    font.family: Theme.familyFor(App.lang) || Qt.application.font.family

    // A screen that goes (the report, after "Back to overview") takes the focus with it: the keys
    // come back to the window.
    onActiveFocusItemChanged: if (!activeFocusItem) windowRoot.forceActiveFocus()

    RowLayout {
        id: windowRoot
        objectName: "windowRoot"
        anchors.fill: parent
        spacing: 0
        // The arrow keys that nothing focused takes move through the device list.
        focus: true
        Keys.onUpPressed: App.selectOffset(-1)
        Keys.onDownPressed: App.selectOffset(1)

        Sidebar {
            Layout.fillHeight: true
            Layout.preferredWidth: 248
        }

        MainPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
        }
    }

    Toast {
        id: toast
    }

    // Inspect the shown phone (again), or retry what failed.
    Shortcut {
        sequence: "F5"
        onActivated: if (App.current) App.current.inspectOrRetry()
    }

    Shortcut {
        sequence: "Ctrl+R"
        onActivated: if (App.current) App.current.inspectOrRetry()
    }

    Connections {
        target: App
        function onToast(text) {
            toast.show(text)
        }
    }

    WindowGeometry {
        id: geometryRules
    }

    Settings {
        id: geometry
        category: "main"
        property bool saved: false
        property int x
        property int y
        property int width
        property int height
        property bool maximized: false
    }

    Component.onCompleted: {
        geometryRules.restore(window, geometry, Qt.application.screens)
        if (geometry.saved && geometry.maximized)
            window.showMaximized()
        else
            window.show()
    }

    onClosing: geometryRules.save(window, geometry)
}
