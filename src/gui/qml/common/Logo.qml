import QtQuick
import QtQuick.Shapes
import Tarnwick

// The brand mark: a rounded square with a 135° violet gradient and the search-check icon in white.
Item {
    id: logo

    property real size: 34
    property real radius: 9
    property real iconSize: 20

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                // 135° runs from the top-left corner to the bottom-right one.
                x1: 0; y1: 0
                x2: logo.size; y2: logo.size
                GradientStop { position: 0; color: "#a855f7" }
                GradientStop { position: 1; color: "#6d28d9" }
            }
            PathSvg { path: logo.roundedSquare(logo.size, Math.min(logo.radius, logo.size / 2)) }
        }
    }

    Icon {
        anchors.centerIn: parent
        name: "search-check"
        color: "#ffffff"
        size: logo.iconSize
    }

    function roundedSquare(s, r) {
        return `M ${r} 0 H ${s - r} A ${r} ${r} 0 0 1 ${s} ${r} V ${s - r} A ${r} ${r} 0 0 1 ${s - r} ${s}`
            + ` H ${r} A ${r} ${r} 0 0 1 0 ${s - r} V ${r} A ${r} ${r} 0 0 1 ${r} 0 Z`
    }
}
