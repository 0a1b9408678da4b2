#include "inspect/collect/error_text.h"

#include <cerrno>

#include "base/socket_stream.h"

#include "inspect/collect/open_device.h"
#include "inspect/collect/step.h"
#include "inspect/collect/step_budget.h"
#include "locales/format.h"
#include "lockdown/errors.h"
#include "services/errors.h"
#include "syscfg/syscfg.h"
#include "usbmux/usbmux.h"

namespace inspect {

const base::Error ErrDisconnected = base::Error::Sentinel("the iPhone was disconnected; the report is incomplete");
const base::Error ErrDisconnectedUnread = base::Error::Sentinel("the iPhone was disconnected before it could be read");

namespace {

struct KnownError {
  const base::Error* sentinel;
  const char* key;
};

// Conditions with a message of their own, in the order they are tried
// (after collection steps and an unreachable usbmuxd).
const KnownError kKnownErrors[] = {
    {&lockdown::ErrPairingPending, "errorPairingPending"},
    {&lockdown::ErrDeviceLocked, "errorPasswordLocked"},
    {&lockdown::ErrUserDenied, "errorUserDenied"},
    {&services::ErrNoAnalyticsLogs, "noAnalytics"},
    {&services::ErrNoBatteryRecords, "noBatteryInAnalytics"},
    {&services::ErrGestaltDisabled, "errorGestaltDisabled"},
    {&syscfg::ErrNotSysCfg, "errorNotSysCfg"},
    {&ErrDisconnected, "errorDisconnected"},
};

// Why usbmuxd could not be reached, short and in the user's words where the
// system's reason is a common one; otherwise the address and the system's
// own text.
std::string usbmuxdCause(std::string_view lang, const base::Error& err) {
  const auto* where = base::As<usbmux::DaemonAddress>(err);
  if (where == nullptr) return err.Text();
  const locales::Args at{{"address", where->address}};
  if (base::IsTimeout(err)) return locales::Format(lang, "usbmuxdNoAnswer", at);
  if (const auto* sys = base::As<base::SystemError>(err)) {
    switch (sys->code) {
      case ENOENT: return locales::Format(lang, "usbmuxdMissing", at);
      case ECONNREFUSED: return locales::Format(lang, "usbmuxdRefused", at);
      case EACCES:
      case EPERM: return locales::Format(lang, "usbmuxdDenied", at);
      default: break;
    }
  }
  const std::string& text = err.Text();
  const size_t colon = text.rfind(": ");
  return where->address + ": " + (colon == std::string::npos ? text : text.substr(colon + 2));
}

}  // namespace

std::string ErrorText(std::string_view lang, const base::Error& err) {
  // An unplugged phone explains the failed step it ended.
  if (base::Is(err, ErrDisconnectedUnread)) return locales::Format(lang, "errorDisconnectedUnread");
  // A pairing nobody answered says what to do for the state it ended in.
  if (base::Is(err, ErrPairingTimedOut)) {
    return locales::Format(lang, base::Is(err, lockdown::ErrDeviceLocked) ? "errorPairingLockedTooLong"
                                                                          : "errorPairingPendingTooLong");
  }
  // A failed collection step names the step in the user's language and
  // explains its cause by these same rules.
  if (const StepError* step = base::As<StepError>(err)) {
    return locales::Format(lang, "stepFailed",
                           {{"step", StepText(step->step, lang, step->Target)}, {"error", ErrorText(lang, step->Err)}});
  }
  if (const TimeBudgetSpent* budget = base::As<TimeBudgetSpent>(err)) {
    return locales::Format(lang, "errorTimeBudget", {{"seconds", budget->Seconds}});
  }
  if (base::Is(err, usbmux::ErrUsbmuxdUnreachable)) {
    return locales::Format(lang, "withNote",
                           {{"text", locales::Format(lang, "errorNoUsbmuxd")}, {"note", usbmuxdCause(lang, err)}});
  }
  for (const KnownError& known : kKnownErrors) {
    if (base::Is(err, *known.sentinel)) return locales::Format(lang, known.key);
  }
  return err.Text();
}

}  // namespace inspect
