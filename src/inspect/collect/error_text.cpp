#include "inspect/collect/error_text.h"

#include "inspect/collect/step.h"
#include "locales/format.h"
#include "lockdown/errors.h"
#include "services/errors.h"
#include "syscfg/syscfg.h"
#include "usbmux/usbmux.h"

namespace inspect {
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
};

}  // namespace

std::string ErrorText(std::string_view lang, const base::Error& err) {
  // A failed collection step names the step in the user's language and
  // explains its cause by these same rules.
  if (const StepError* step = base::As<StepError>(err)) {
    return locales::Format(lang, "stepFailed",
                           {{"step", StepText(step->step, lang, step->Target)}, {"error", ErrorText(lang, step->Err)}});
  }
  if (base::Is(err, usbmux::ErrUsbmuxdUnreachable)) {
    return locales::Format(lang, "withNote",
                           {{"text", locales::Format(lang, "errorNoUsbmuxd")}, {"note", err.Text()}});
  }
  for (const KnownError& known : kKnownErrors) {
    if (base::Is(err, *known.sentinel)) return locales::Format(lang, known.key);
  }
  return err.Text();
}

}  // namespace inspect
