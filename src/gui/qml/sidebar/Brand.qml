import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The brand row at the top of the sidebar: logo, name and tagline.
RowLayout {
    spacing: 10

    Logo {
        size: 34
        radius: 9
        iconSize: 20
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        spacing: 1

        Label {
            Layout.fillWidth: true
            text: "Tarnwick"
            font.pixelSize: 15
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
        }

        Muted {
            Layout.fillWidth: true
            text: App.texts.get("appTagline")
            elide: Text.ElideRight
        }
    }
}
