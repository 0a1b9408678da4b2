import QtQuick
import Tarnwick

// A value the user may select and copy: always plain text, wrapped.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Theme.text
    selectionColor: Theme.alpha(Theme.accent, 0.3)
    selectedTextColor: Theme.text
    font.pixelSize: 13
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
