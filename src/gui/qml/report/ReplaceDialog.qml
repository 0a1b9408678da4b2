import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// "Replace …?" before an export overwrites a file: Replace or Cancel, in the window's language.
Dialog {
    id: dialog
    objectName: "replaceDialog"

    property alias text: message.text
    signal answered(bool agreed)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    closePolicy: Popup.CloseOnEscape

    contentItem: Label {
        id: message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.text
    }

    footer: DialogButtonBox {
        Button {
            objectName: "keepButton"
            text: App.texts.get("actionCancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "replaceButton"
            text: App.texts.get("actionReplace")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: answered(true)
    onRejected: answered(false)
}
