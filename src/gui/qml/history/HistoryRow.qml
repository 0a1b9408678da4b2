import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One line of the history table: when, where, the verdict in its colour, the battery's health and
// charge cycles; or, as the heading, the columns' names. The station comes from whichever computer
// recorded the inspection, so every cell is plain text.
Item {
    id: row

    property bool heading: false
    property string time
    property string station
    property string verdict
    property string verdictStatus
    property string health
    property string cycles

    implicitHeight: cells.implicitHeight + 14

    Rectangle {
        visible: !row.heading
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.border
    }

    RowLayout {
        id: cells
        anchors.fill: parent
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 12

        Cell {
            heading: row.heading
            objectName: "historyTime"
            Layout.preferredWidth: 124
            text: row.time
        }

        Cell {
            heading: row.heading
            objectName: "historyStation"
            Layout.preferredWidth: 110
            text: row.station
        }

        Cell {
            heading: row.heading
            objectName: "historyVerdict"
            Layout.fillWidth: true
            text: row.verdict
            color: row.heading ? Theme.mutedText : Theme.statusColor(StatusLook.tone(row.verdictStatus))
            font.weight: row.heading ? Font.Normal : Theme.semiBoldFor(App.lang)
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }

        Cell {
            heading: row.heading
            objectName: "historyHealth"
            Layout.preferredWidth: 108
            horizontalAlignment: Text.AlignRight
            text: row.health || (row.heading ? "" : "–")
        }

        Cell {
            heading: row.heading
            objectName: "historyCycles"
            Layout.preferredWidth: 108
            horizontalAlignment: Text.AlignRight
            text: row.cycles || (row.heading ? "" : "–")
        }
    }

    component Cell: Label {
        property bool heading: false
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignVCenter
        textFormat: Text.PlainText
        font.pixelSize: heading ? 12 : 13
        color: heading ? Theme.mutedText : Theme.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
