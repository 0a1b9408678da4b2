import QtQuick
import Tarnwick

// A filled circle with an icon in its centre: the badge at the top of the empty, pairing and error
// screens.
Rectangle {
    property alias icon: glyph.name
    property alias iconColor: glyph.color
    property alias iconSize: glyph.size
    property real diameter: 72

    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2

    Icon {
        id: glyph
        anchors.centerIn: parent
    }
}
