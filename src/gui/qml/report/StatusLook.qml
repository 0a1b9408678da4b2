pragma Singleton
import QtQuick

// How a check status looks wherever the window shows one: its tone, its icon and the message key of
// its label. Statuses are named as the report objects give them; any other name looks unknown.
//
// The colours live in Theme alone: Theme.statusColor(StatusLook.tone(status)) draws a status. (A
// singleton of the module cannot import the module, so this one cannot ask Theme itself.)
QtObject {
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
