import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A button of the report bar: a line icon and a text, or the icon alone (with the text as its tooltip)
// when the bar is too narrow for every text. fullWidth is its width with the text, whichever is shown.
Button {
    id: button

    property string iconName
    property bool showText: true
    property bool primary: false
    // A tooltip shown even with the text (empty: a tooltip only while the text is hidden).
    property string tip
    // The paddings with the text, the icon, the gap and the text itself.
    readonly property real fullWidth: 12 + 14 + 16 + 6 + Math.ceil(metrics.advanceWidth)
    // Its width with the icon alone.
    readonly property real iconOnlyWidth: 9 + 16 + 9

    padding: 8
    leftPadding: showText ? 12 : 9
    rightPadding: showText ? 14 : 9
    Accessible.name: text
    focusPolicy: Qt.StrongFocus

    TextMetrics {
        id: metrics
        font: button.font
        text: button.text
    }

    contentItem: RowLayout {
        spacing: 6
        // A button that cannot be used now (inspecting again a phone that was unplugged) looks it.
        opacity: button.enabled ? 1 : 0.4

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: button.iconName
            size: 16
            color: button.primary ? Theme.accentText : Theme.text
        }

        Label {
            Layout.alignment: Qt.AlignVCenter
            visible: button.showText
            text: button.text
            font: button.font
            color: button.primary ? Theme.accentText : Theme.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitHeight: 34
        radius: Theme.radius
        color: button.primary
               ? (button.down ? Qt.darker(Theme.accent, 1.15) : button.hovered ? Qt.lighter(Theme.accent, 1.08)
                                                                                : Theme.accent)
               : (button.down ? Theme.alpha(Theme.text, 0.1) : button.hovered ? Theme.alpha(Theme.text, 0.05)
                                                                              : Theme.background)
        border.width: button.primary ? 0 : 1
        border.color: button.visualFocus ? Theme.accent : Theme.border
        opacity: button.enabled ? 1 : 0.5
    }

    HoverHandler {
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
    }

    PlainToolTip {
        visible: button.hovered && (button.tip !== "" || !button.showText)
        plainText: button.tip !== "" ? button.tip : button.text
    }
}
