import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One row of the device list: phone icon, name, model line and a status dot. Clicking it selects
// the device.
Rectangle {
    id: item

    required property string udid
    required property string title
    required property string subtitle
    required property string statusColor
    required property bool isCurrent
    required property var device

    // The model line as the device gives it, and what the list adds to it (" · Wi-Fi"). The addition
    // is drawn apart so that eliding a long model line never hides it.
    readonly property string modelLine: device ? device.subtitle : subtitle
    readonly property string addition: subtitle.startsWith(modelLine) ? subtitle.substring(modelLine.length) : ""

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 18
    radius: 8
    border.width: activeFocus ? 2 : 0
    border.color: Theme.accent
    activeFocusOnTab: true
    Keys.onReturnPressed: App.select(udid)
    Keys.onDeletePressed: if (device && !device.connected) App.close(udid)
    Keys.onEnterPressed: App.select(udid)
    Keys.onSpacePressed: App.select(udid)
    color: isCurrent ? Theme.alpha(Theme.accent, 0.14)
                     : mouse.containsMouse ? Theme.alpha(Theme.text, 0.05) : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: App.select(udid)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 10

        Icon {
            name: "phone"
            size: 20
            color: Theme.mutedText
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 1

            Label {
                id: titleLabel
                Layout.fillWidth: true
                text: item.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Theme.semiBoldFor(App.lang)
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: subtitleLabel.implicitHeight
                visible: item.subtitle !== ""

                Muted {
                    id: subtitleLabel
                    width: Math.min(implicitWidth, parent.width - additionLabel.width)
                    text: item.addition === "" ? item.subtitle : item.modelLine
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Muted {
                    id: additionLabel
                    x: subtitleLabel.width
                    width: item.addition === "" ? 0 : implicitWidth
                    visible: item.addition !== ""
                    text: item.addition
                    maximumLineCount: 1
                }
            }
        }

        // A phone plugged in while another was shown, until it is looked at.
        Label {
            objectName: "newBadge"
            visible: item.device !== null && item.device.isNew
            text: App.texts.get("deviceNew")
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.bold: true
            color: Theme.accentText
            leftPadding: 6
            rightPadding: 6
            topPadding: 1
            bottomPadding: 1
            background: Rectangle {
                radius: 7
                color: Theme.accent
            }
        }

        Rectangle {
            visible: item.device === null || item.device.connected
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: Theme.statusColor(item.statusColor)
        }

        // An unplugged phone's report stays until it is closed here.
        ToolButton {
            id: closeButton
            objectName: "closeDeviceButton"
            visible: item.device !== null && !item.device.connected
            z: 1
            implicitWidth: 22
            implicitHeight: 22
            padding: 4
            Accessible.name: App.texts.get("actionCloseDevice", {name: item.title})
            contentItem: Icon {
                name: "cross"
                size: 14
                color: Theme.mutedText
            }
            onClicked: App.close(item.udid)
        }
    }

    MouseArea {
        id: mouse
        z: -1
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: App.select(item.udid)
    }

    // The full name and model line when either is cut short.
    ToolTip {
        visible: mouse.containsMouse && (titleLabel.truncated || subtitleLabel.truncated)
        delay: 600
        contentItem: Label {
            text: item.subtitle === "" ? item.title : item.title + "\n" + item.subtitle
            textFormat: Text.PlainText
            color: Theme.text
        }
    }
}
