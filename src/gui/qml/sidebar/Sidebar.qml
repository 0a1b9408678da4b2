import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The sidebar: brand, the device list with its usbmuxd notice, the language picker, the switch that
// records inspections in the history and the privacy line. The list scrolls when more phones are attached than fit.
Rectangle {
    id: sidebar

    implicitWidth: 248
    color: Theme.sidebarFill

    Rectangle {
        // The border on the right side.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        anchors.leftMargin: 12
        anchors.rightMargin: 13
        spacing: 6

        Brand {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.bottomMargin: 14
        }

        Muted {
            Layout.fillWidth: true
            text: App.texts.get("sidebarDevices")
            font.weight: Theme.semiBoldFor(App.lang)
            elide: Text.ElideRight
        }

        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: entries.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: entries
                width: list.width
                spacing: 6

                Label {
                    Layout.fillWidth: true
                    visible: devices.count === 0
                    text: App.texts.get("sidebarNoDevice")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.text
                    wrapMode: Text.Wrap
                }

                Muted {
                    Layout.fillWidth: true
                    visible: devices.count === 0
                    text: App.texts.get("sidebarNoDeviceHint")
                    wrapMode: Text.Wrap
                }

                Repeater {
                    id: devices
                    model: App.devices
                    delegate: DeviceItem {
                        Layout.fillWidth: true
                    }
                }

                UsbmuxdNotice {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: App.muxError !== ""
                    reason: App.muxError
                }
            }
        }

        LanguagePicker {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
        }

        CheckBox {
            id: recordSwitch
            objectName: "recordSwitch"
            Layout.fillWidth: true
            Layout.leftMargin: 2
            text: App.texts.get("historyRecordSetting")
            checked: App.recording.on
            onToggled: App.recording.on = checked
            font.pixelSize: 12
            Accessible.name: text
            contentItem: Label {
                leftPadding: recordSwitch.indicator.width + recordSwitch.spacing
                text: recordSwitch.text
                textFormat: Text.PlainText
                font: recordSwitch.font
                color: Theme.text
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
            }
        }

        // Where inspections go: nowhere, this computer, or the shared server named here.
        Muted {
            objectName: "privacyLine"
            Layout.fillWidth: true
            text: App.recording.privacyText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }

        Muted {
            objectName: "aboutLine"
            Layout.fillWidth: true
            text: App.texts.get("aboutLine", {version: App.version})
            elide: Text.ElideRight
        }
    }
}
