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

    RowLayout {
        anchors.fill: parent
        spacing: 0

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
