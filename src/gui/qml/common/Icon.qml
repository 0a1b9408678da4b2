import QtQuick
import Tarnwick

// One of the window's line icons (icons/<name>.svg), drawn in a colour. The image provider "icon"
// renders the SVG with that colour, so recolouring needs no shader effect.
Image {
    id: icon

    property string name
    property color color: Theme.text
    property real size: 20

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    fillMode: Image.PreserveAspectFit
    source: name === "" ? "" : "image://icon/" + name + "/" + icon.color.toString().substring(1)
    Accessible.ignored: true
}
