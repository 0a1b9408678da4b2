import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A link-like action: its text (and an icon after it) in the accent colour, fainter while hovered, with a
// pointer cursor; muted and inert when not enabled.
RowLayout {
    id: link

    property string text
    property string iconName
    signal clicked()

    readonly property color tint: enabled ? Theme.accent : Theme.mutedText

    spacing: 3
    opacity: enabled ? (hover.hovered ? 0.75 : 1) : 0.6
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: if (enabled) link.clicked()

    Label {
        text: link.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: link.tint
        maximumLineCount: 1
    }

    Icon {
        visible: link.iconName !== ""
        Layout.alignment: Qt.AlignVCenter
        name: link.iconName
        size: 12
        color: link.tint
    }

    HoverHandler {
        id: hover
        enabled: link.enabled
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        enabled: link.enabled
        onTapped: link.clicked()
    }
}
