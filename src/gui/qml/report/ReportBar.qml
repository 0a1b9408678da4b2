import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The bar above the report: back to the overview, the phone's model line, the hide-serials switch, and
// the history, inspect-again, copy and export actions. When the bar is too narrow for every button's
// text, the action buttons show their icons alone and say their texts as tooltips; the way back keeps
// its words.
Item {
    id: bar

    property var device: null
    property var report: null
    // Asked to copy and to export; the page carries them out.
    signal copyRequested()
    signal exportRequested()

    readonly property real horizontalPadding: 28
    readonly property real minimumTitleWidth: 120
    readonly property real neededWithTexts: overviewButton.fullWidth + hide.implicitWidth + history.fullWidth
                                            + again.fullWidth + copy.fullWidth + exportButton.fullWidth
                                            + minimumTitleWidth + 6 * row.spacing
    // The history button gives up its text first, then the others.
    readonly property bool historyCompact: neededWithTexts > width - 2 * horizontalPadding
    readonly property bool compact: neededWithTexts - history.fullWidth + history.iconOnlyWidth
                                    > width - 2 * horizontalPadding

    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: bar.horizontalPadding
        anchors.rightMargin: bar.horizontalPadding
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        BarButton {
            id: overviewButton
            objectName: "overviewButton"
            iconName: "back"
            text: App.texts.get("actionBackToOverview")
            onClicked: bar.device.showOverview()
        }

        Label {
            objectName: "reportTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bar.report ? bar.report.title : ""
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        CheckBox {
            id: hide
            objectName: "hideIdentifiers"
            text: App.texts.get("actionHideIdentifiers")
            checked: App.hideIDs
            onToggled: App.hideIDs = checked
            Accessible.name: text
        }

        BarButton {
            id: history
            objectName: "historyButton"
            iconName: "history"
            text: App.texts.get("actionHistory")
            showText: !bar.historyCompact
            onClicked: App.historyOpen = true
        }

        BarButton {
            id: again
            objectName: "inspectAgainButton"
            iconName: "refresh"
            text: App.texts.get("actionInspectAgain")
            tip: text
            showText: !bar.compact
            enabled: bar.device !== null && bar.device.connected
            onClicked: bar.device.inspect()
        }

        BarButton {
            id: copy
            objectName: "copyButton"
            iconName: "copy"
            text: App.texts.get("actionCopy")
            showText: !bar.compact
            onClicked: bar.copyRequested()
        }

        BarButton {
            id: exportButton
            objectName: "exportButton"
            iconName: "download"
            primary: true
            text: App.texts.get("actionExport")
            showText: !bar.compact
            onClicked: bar.exportRequested()
        }
    }
}
