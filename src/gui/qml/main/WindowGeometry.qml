import QtQuick
import QtQuick.Window

// Saving and restoring the main window's geometry. A restored window is clamped onto a screen, so a
// monitor that has gone since the last run never leaves the window out of sight.
QtObject {
    function save(window, settings) {
        const maximized = window.visibility === Window.Maximized
        settings.maximized = maximized
        if (!maximized) {
            settings.x = window.x
            settings.y = window.y
            settings.width = window.width
            settings.height = window.height
        }
        settings.saved = true
    }

    function restore(window, settings, screens) {
        if (!settings.saved || screens.length === 0)
            return
        const rect = clamp(Qt.rect(settings.x, settings.y, settings.width, settings.height),
                           screenFor(settings, screens), window.minimumWidth, window.minimumHeight)
        window.width = rect.width
        window.height = rect.height
        window.x = rect.x
        window.y = rect.y
    }

    // The screen that shows most of the saved window, else the first one.
    function screenFor(settings, screens) {
        let best = screens[0]
        let bestArea = 0
        for (let i = 0; i < screens.length; ++i) {
            const s = screens[i]
            const w = Math.min(settings.x + settings.width, s.virtualX + s.width) - Math.max(settings.x, s.virtualX)
            const h = Math.min(settings.y + settings.height, s.virtualY + s.height) - Math.max(settings.y, s.virtualY)
            if (w > 0 && h > 0 && w * h > bestArea) {
                best = s
                bestArea = w * h
            }
        }
        return best
    }

    // The rectangle r moved and shrunk to lie inside screen s, but never below the minimum size.
    function clamp(r, s, minWidth, minHeight) {
        const width = Math.max(minWidth, Math.min(r.width, s.width))
        const height = Math.max(minHeight, Math.min(r.height, s.height))
        const x = Math.max(s.virtualX, Math.min(r.x, s.virtualX + s.width - width))
        const y = Math.max(s.virtualY, Math.min(r.y, s.virtualY + s.height - height))
        return Qt.rect(x, y, width, height)
    }
}
