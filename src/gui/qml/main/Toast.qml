import QtQuick
import QtQuick.Controls
import Tarnwick

// A short notification near the bottom of the window that goes away by itself.
Popup {
    id: toast

    property alias text: label.text

    function show(message) {
        text = message
        open()
        timer.restart()
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 28 : 0
    width: Math.min(implicitWidth, parent ? parent.width - 48 : 480)
    padding: 10
    leftPadding: 16
    rightPadding: 16
    // Not closed by Escape: a popup that is would block every shortcut of the window while it shows.
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false

    contentItem: Label {
        id: label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#ffffff"
    }

    background: Rectangle {
        radius: 8
        color: Theme.alpha(Theme.text, 0.92)
    }

    Timer {
        id: timer
        interval: 3500
        onTriggered: toast.close()
    }
}
