import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One category of the inspect card: its name and, after an inspection, its result's icon.
Item {
    id: cell

    property string name
    property string status: "unknown"
    property string statusLabel
    property bool inspected: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 10
    Accessible.name: name

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 6

        Label {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: cell.name
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.text
            elide: Text.ElideRight
        }

        Icon {
            objectName: "categoryStatus"
            visible: cell.inspected
            Layout.alignment: Qt.AlignVCenter
            name: StatusLook.icon(cell.status)
            color: Theme.statusColor(StatusLook.tone(cell.status))
            size: 15
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: cell.statusLabel

            HoverHandler {
                id: hover
            }

            PlainToolTip {
                visible: hover.hovered
                plainText: cell.statusLabel
            }
        }

        Label {
            objectName: "categoryUnread"
            visible: !cell.inspected
            text: "--"
            font.pixelSize: 13
            color: Theme.mutedText
        }
    }
}
