/*
 * Turns a Status into its report string, its localised label and a severity rank; Worse compares
 * statuses by that rank, not by the enum's numeric values.
 */
#include "inspect/checks/status.h"

#include "locales/format.h"

namespace inspect {

std::string StatusString(Status s) {
  switch (s) {
    case Status::Pass: return "pass";
    case Status::Info: return "info";
    case Status::Warn: return "warn";
    case Status::Fail: return "fail";
    default: return "unknown";
  }
}

std::string StatusLabel(Status s, std::string_view lang) {
  switch (s) {
    case Status::Pass: return locales::Format(lang, "statusPass");
    case Status::Info: return locales::Format(lang, "statusInfo");
    case Status::Warn: return locales::Format(lang, "statusWarn");
    case Status::Fail: return locales::Format(lang, "statusFail");
    default: return locales::Format(lang, "statusUnknown");
  }
}

int SeverityRank(Status s) {
  switch (s) {
    case Status::Pass: return 0;
    case Status::Info: return 1;
    // Unknown ranks 2 although its enum value is 0, so a check that could not be read outranks
    // pass and info but not warn.
    case Status::Warn: return 3;
    case Status::Fail: return 4;
    default: return 2;
  }
}

Status Worse(Status held, Status next) { return SeverityRank(next) > SeverityRank(held) ? next : held; }

}  // namespace inspect
