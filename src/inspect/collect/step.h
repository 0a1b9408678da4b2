// The steps of a collection: progress steps shown while a phone is read, and
// the labels of failures recorded along the way (StepError).
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace inspect {

enum class Step : int {
  DeviceInfo = 0,       // progress; also labels the one fatal error
  Diagnostics = 1,      // progress
  Analytics = 2,        // progress
  Apps = 3,             // progress
  Jailbreak = 4,        // progress
  Profiles = 5,         // progress
  ReadDomain = 6,       // error label, with the domain as target
  ReadBattery = 7,      // error label
  StartDiagnostics = 8, // error label
  ReadApps = 9,         // error label
  ReadProfiles = 10,    // error label
  Reconnect = 11,       // error label: a new session could not be opened
};

// The step's text in lang ("Reading {domain}" takes target); any value
// outside the table reads "step %d".
std::string StepText(Step step, std::string_view lang, std::string_view target = {});

// A failure tagged with its step. Carried as the payload of a base::Error
// whose cause is Err, so sentinel tests see through it.
struct StepError {
  Step step = Step::DeviceInfo;
  std::string Target;
  base::Error Err;
};

// The error for a failed step: its text is the English step text, ": " and
// the cause's text, whatever language the user reads.
base::Error MakeStepError(Step step, std::string target, base::Error cause);

}  // namespace inspect
