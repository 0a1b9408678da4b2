import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The language select: the offered languages by their own names; picking one switches every text.
RowLayout {
    spacing: 8

    Icon {
        name: "globe"
        size: 16
        color: Theme.mutedText
    }

    ComboBox {
        id: select
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        model: App.languageNames
        currentIndex: App.languageIndex
        Accessible.name: App.texts.get("fieldLanguage")

        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 32
            radius: Theme.radius
            color: Theme.background
            border.width: 1
            border.color: select.visualFocus || select.hovered ? Theme.accent : Theme.border
        }

        onActivated: index => {
            App.chooseLanguage(App.languages[index])
            // A pick writes currentIndex itself; keep following the language afterwards.
            currentIndex = Qt.binding(() => App.languageIndex)
        }
    }
}
