import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A modal dialog shown while `wanted` holds and its screen is on show: its title with a Close button, and
// below it its content, which scrolls when the window is too low for it. Dismissing it (Escape, a click
// beside it, Close) asks for its switch to be turned off through dismissed(); turning the switch off
// closes it.
Popup {
    id: dialog

    property bool wanted: false
    // False while the screen the dialog belongs to is not on show (still being made, or giving way to the
    // next one): the dialog then stays closed and its switch stays as it is.
    property bool screenShown: true
    readonly property bool showing: wanted && screenShown
    property string title
    property real bodyWidth: 460
    property real gap: 12
    default property alias body: column.data
    // The width the content has.
    readonly property real contentAreaWidth: column.width
    signal dismissed()

    readonly property real maxBodyHeight: Math.max(0, (parent ? parent.height : 0) - 80)

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: Math.round(((parent ? parent.width : 0) - width) / 2)
    y: Math.round(((parent ? parent.height : 0) - height) / 2)
    width: bodyWidth + leftPadding + rightPadding
    height: Math.min(implicitHeight, maxBodyHeight + topPadding + bottomPadding)

    onShowingChanged: showing ? open() : close()
    Component.onCompleted: if (showing) open()
    // Closed by the user while still wanted: the switch goes off.
    onClosed: if (showing) dismissed()

    background: Item {
        Rectangle {
            x: -1
            y: 1
            width: parent.width + 2
            height: parent.height + 3
            radius: 13
            color: Qt.rgba(0, 0, 0, 0.06)
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.background
            border.width: 1
            border.color: Theme.border
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
    }

    contentItem: ColumnLayout {
        objectName: dialog.objectName + "Body"
        spacing: dialog.gap

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 12

            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: dialog.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
            }

            CardButton {
                objectName: "closeButton"
                text: App.texts.get("actionClose")
                onClicked: dialog.dismissed()
            }
        }

        Flickable {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: column.implicitHeight
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // In the padding beside the content, so it covers nothing; always drawn while there is more
            // below, so that it shows the content goes on.
            ScrollBar.vertical: ScrollBar {
                parent: dialog.contentItem.parent
                x: dialog.leftPadding + dialog.availableWidth + 4
                y: dialog.topPadding + scroll.y
                height: scroll.height
                // A pixel of slack: the popup rounds its size, which may leave the view a fraction short.
                policy: scroll.contentHeight > scroll.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            ColumnLayout {
                id: column
                width: scroll.width
                spacing: dialog.gap
            }
        }
    }
}
