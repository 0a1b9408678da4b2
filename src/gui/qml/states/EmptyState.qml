import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Shown while no device is listed: what the program does and the three steps to start.
Centered {
    id: page

    // Width of each step card.
    readonly property real stepWidth: 180

    Circle {
        Layout.alignment: Qt.AlignHCenter
        diameter: 88
        color: Theme.alpha(Theme.accent, 0.10)
        icon: "plug"
        iconSize: 40
        iconColor: Theme.accent
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 560
        Layout.topMargin: 6
        text: App.texts.get("emptyTitle")
        textFormat: Text.PlainText
        font.pixelSize: 22
        font.bold: true
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Muted {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 560
        text: App.texts.get("emptySubtitle")
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8 // 18 below the subtitle, with the column's gap of 10
        spacing: 12

        Repeater {
            model: ["emptyStepConnect", "emptyStepTrust", "emptyStepDone"]

            delegate: StepCard {
                required property int index
                required property string modelData

                Layout.preferredWidth: page.stepWidth
                Layout.maximumWidth: page.stepWidth
                Layout.fillHeight: true
                number: index + 1
                text: App.texts.get(modelData)
            }
        }
    }
}
