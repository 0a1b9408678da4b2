import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Every section of the overview, as cards in two columns (three in a wide window).
DialogFrame {
    id: dialog

    property OverviewObject overview
    readonly property real viewWidth: parent ? parent.width : 0
    readonly property int columns: bodyWidth < 1000 ? 2 : 3
    readonly property real cardWidth: Math.floor((contentAreaWidth - 16 * (columns - 1)) / columns)

    objectName: "detailsDialog"
    wanted: App.detailsOpen && overview !== null
    onDismissed: App.detailsOpen = false
    title: App.texts.get("actionDetails")
    bodyWidth: Math.max(0, Math.min(viewWidth - 80, 1280))

    GridLayout {
        id: grid
        Layout.fillWidth: true
        columns: dialog.columns
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: dialog.overview ? dialog.overview.sections : []

            SectionCard {
                required property var modelData
                objectName: "sectionCard"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: dialog.cardWidth
                Layout.maximumWidth: dialog.cardWidth
                section: modelData
            }
        }
    }
}
