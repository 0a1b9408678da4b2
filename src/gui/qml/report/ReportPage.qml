import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tarnwick

// The report of the current device's last inspection: the bar with its actions, then, scrolling, the
// verdict and key facts on the left and the issues, every check, the checks to do by hand and what
// could not be read on the right. While "Hide serial numbers" is on, every value shown from the
// device passes through the report's masking, so no identifier of the report is on screen.
Item {
    id: page
    objectName: "reportPage"

    property var device: null
    // The report this screen was made for (the main pane makes a new screen for a new report).
    property var report: null

    // The text as the screen shows it: with the report's identifiers masked while they are hidden.
    function shown(text) {
        return page.report ? page.report.mask(text, App.hideIDs) : text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ReportBar {
            Layout.fillWidth: true
            device: page.device
            report: page.report
            onCopyRequested: App.showToast(exporter.copy(App.hideIDs))
            onExportRequested: exporter.start(App.hideIDs)
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }

        DisconnectedBanner {
            Layout.fillWidth: true
            visible: page.device !== null && !page.device.connected
            onCloseRequested: App.close(page.device.udid)
        }

        Flickable {
            id: scroll
            objectName: "reportScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: columns.implicitHeight + 20 + 28
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            // Side by side: the verdict and key facts on the left, the rest on the right. Where the
            // checks table's value columns would be too narrow for a part's serial number beside the
            // left column, everything stands in one column.
            GridLayout {
                id: columns
                readonly property real available: scroll.width - 56
                // Wide enough for the facts' labels and a serial number or IMEI beside them.
                readonly property real sideWidth: 36 + facts.labelWidth + 10 + 108
                // The table's value columns beside the left column: the card's and the line's padding,
                // the check and result columns and three gaps go first.
                readonly property real valueColumnBeside:
                    (available - sideWidth - 16 - 24 - 24 - 140 - checks.resultWidth - 36) / 2
                readonly property bool stacked: valueColumnBeside < 150

                x: 28
                y: 20
                width: available
                columns: stacked ? 1 : 2
                columnSpacing: 16
                rowSpacing: 16

                ColumnLayout {
                    Layout.fillWidth: columns.stacked
                    Layout.preferredWidth: columns.stacked ? columns.available : columns.sideWidth
                    Layout.minimumWidth: Layout.preferredWidth
                    Layout.maximumWidth: Layout.preferredWidth
                    Layout.alignment: Qt.AlignTop
                    spacing: 16

                    VerdictCard {
                        Layout.fillWidth: true
                        report: page.report
                    }

                    FactsCard {
                        id: facts
                        Layout.fillWidth: true
                        report: page.report
                        mask: page.shown
                        columns: columns.stacked ? 2 : 1
                    }
                }

                ColumnLayout {
                    // Takes what the left column leaves, whatever its content would like.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: 0
                    Layout.alignment: Qt.AlignTop
                    spacing: 16

                    IssuesBanner {
                        Layout.fillWidth: true
                        report: page.report
                        mask: page.shown
                    }

                    SinceLastCard {
                        Layout.fillWidth: true
                        section: page.report ? page.report.sinceLast : ({})
                        mask: page.shown
                    }

                    ChecksTable {
                        id: checks
                        Layout.fillWidth: true
                        report: page.report
                        mask: page.shown
                    }

                    ManualCard {
                        Layout.fillWidth: true
                        items: page.report ? page.report.manual : []
                        mask: page.shown
                    }

                    ErrorsCard {
                        Layout.fillWidth: true
                        items: page.report ? page.report.errors : []
                        mask: page.shown
                    }
                }
            }
        }
    }

    ReportExporter {
        id: exporter
        objectName: "reportExporter"
        report: page.report

        onDialogRequested: (title, folder, file, filters, suffixes, acceptLabel) => {
            saveDialog.title = title
            saveDialog.acceptLabel = acceptLabel
            saveDialog.rejectLabel = App.texts.get("actionCancel")
            saveDialog.suffixes = suffixes
            saveDialog.nameFilters = filters
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = file
            saveDialog.open()
        }
        onReplaceRequested: (title, text) => {
            replaceDialog.title = title
            replaceDialog.text = text
            replaceDialog.open()
        }
        onFinished: message => App.showToast(message)
    }

    // The save dialog: the desktop's own, or Qt Quick's where the desktop offers none. Its default
    // suffix follows the chosen filter, so that the name it shows is the name the file gets; the
    // exporter adds the chosen format's suffix itself and asks before replacing a file.
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"

        property var suffixes: []

        fileMode: FileDialog.SaveFile
        options: FileDialog.DontConfirmOverwrite
        defaultSuffix: suffixes[selectedNameFilter.index] || ""
        onCurrentFolderChanged: if (visible) exporter.folderShown(currentFolder)
        onAccepted: exporter.answer(selectedFile, currentFolder, selectedNameFilter.index)
        onRejected: exporter.answer("", "", 0)
    }

    ReplaceDialog {
        id: replaceDialog
        onAnswered: agreed => exporter.replace(agreed)
    }

    // The keys of the report: export, and copy while no text is selected. Only the screen on show takes
    // them (the next one may be growing beside it, unseen).
    Shortcut {
        sequence: "Ctrl+E"
        enabled: page.report !== null && page.visible
        onActivated: exporter.start(App.hideIDs)
    }

    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: page.report !== null && page.visible
        onActivated: {
            const focused = page.Window.activeFocusItem
            if (focused && focused.selectedText)
                focused.copy()
            else
                App.showToast(exporter.copy(App.hideIDs))
        }
    }
}
