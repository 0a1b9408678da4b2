/*
 * Turns a Step into localised text through a key table indexed by the enum's value, and wraps
 * failures as StepError payloads.
 */
#include "inspect/collect/step.h"

#include <fmt/format.h>

#include "locales/format.h"

namespace inspect {
namespace {

const char* const kStepKeys[] = {
    "stepDeviceInfo", "stepDiagnostics",      "stepAnalytics", "stepApps",         "stepJailbreak", "stepProfiles",
    "stepReadDomain", "stepReadBattery",      "stepStartDiagnostics", "stepReadApps", "stepReadProfiles",
    "stepReconnect",
};

}  // namespace

std::string StepText(Step step, std::string_view lang, std::string_view target) {
  int index = static_cast<int>(step);
  // The table's order must follow Step's values: index 11 is Reconnect. Any value outside the
  // table gets a plain numbered label.
  if (index < 0 || index >= static_cast<int>(std::size(kStepKeys))) return fmt::format("step {}", index);
  return locales::Format(lang, kStepKeys[index], {{"domain", std::string(target)}});
}

base::Error MakeStepError(Step step, std::string target, base::Error cause) {
  // The text is always built in English. The payload keeps the step, the target and the cause, and
  // the cause is also passed as a wrapped error.
  std::string text = StepText(step, "en", target) + ": " + cause.Text();
  return base::Error::WithPayload(std::move(text), StepError{step, std::move(target), cause}, {cause});
}

}  // namespace inspect
