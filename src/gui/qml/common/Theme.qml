pragma Singleton
import QtQuick

// The window's light theme: the named colours every screen draws with, and the helpers that derive
// translucent and mixed shades from them.
QtObject {
    readonly property color background: "#ffffff"
    readonly property color border: "#e4e4e7"
    readonly property color text: "#18181b"
    readonly property color mutedText: "#6b6b76"
    readonly property color accent: "#7c3aed"
    readonly property color accentText: "#ffffff"
    readonly property color danger: "#dc2626"
    readonly property color warning: "#d97706"
    readonly property color success: "#16a34a"
    readonly property color infoColor: "#3b82f6"

    // Corner radius of controls (buttons, selects); cards and rows give their own.
    readonly property int radius: 7
    readonly property color sidebarFill: mix(background, text, 0.035)


    // The colour c with its alpha multiplied by p (0..1).
    function alpha(c, p) {
        return Qt.rgba(c.r, c.g, c.b, c.a * p)
    }

    // The colour a moved the fraction t toward b.
    function mix(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
    }

    // Maps a status name of the device list ("warning", "danger", "success", "info", "accent", "muted")
    // to its colour.
    function statusColor(name) {
        switch (name) {
        case "warning": return warning
        case "danger": return danger
        case "success": return success
        case "info": return infoColor
        case "accent": return accent
        default: return mutedText
        }
    }

    // The font family for a language tag. Every language keeps the system font, so Latin letters and
    // digits look the same in all three; Chinese characters fall back to an installed CJK font (a
    // CJK family first would draw the Latin text too, in its synthetic bold).
    function familyFor(lang) {
        return ""
    }

    // The weight that reads as semi-bold in a language. CJK fonts often come in regular and bold only,
    // where a 600 weight falls back to regular, so Chinese uses bold.
    function semiBoldFor(lang) {
        return String(lang).startsWith("zh") ? Font.Bold : Font.DemiBold
    }
}
