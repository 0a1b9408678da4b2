// Placeholder until the main window's screens arrive.
import QtQuick
import QtQuick.Window
import Tarnwick

Window {
    width: 1180
    height: 780
    minimumWidth: 940
    minimumHeight: 620
    visible: true
    title: App.windowTitle

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: App.current ? App.current.title + " · " + App.current.step : App.texts.get("emptyTitle")
    }
}
