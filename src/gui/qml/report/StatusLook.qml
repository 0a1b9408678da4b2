pragma Singleton
import QtQuick

// How a check status looks wherever the window shows one: its colour, its icon and the message key of
// its label. Statuses are named as the report objects give them; any other name looks unknown.
//
// A singleton of the module cannot import the module (the import would wait on itself), so Theme is
// out of reach here: color() repeats the theme's success, info, warning, danger and muted-text
// colours, and tone() names them for Theme.statusColor.
QtObject {
    function color(status) {
        switch (status) {
        case "pass": return "#16a34a"
        case "info": return "#3b82f6"
        case "warn": return "#d97706"
        case "fail": return "#dc2626"
        default: return "#6b6b76"
        }
    }

    function tone(status) {
        switch (status) {
        case "pass": return "success"
        case "info": return "info"
        case "warn": return "warning"
        case "fail": return "danger"
        default: return "muted"
        }
    }

    function icon(status) {
        switch (status) {
        case "pass": return "check"
        case "info": return "info"
        case "warn": return "warning"
        case "fail": return "cross"
        default: return "question"
        }
    }

    function labelKey(status) {
        switch (status) {
        case "pass": return "statusPass"
        case "info": return "statusInfo"
        case "warn": return "statusWarn"
        case "fail": return "statusFail"
        default: return "statusUnknown"
        }
    }
}
