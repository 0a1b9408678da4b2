// "Since the last inspection": what changed on a phone between two of its
// inspections. A shop that sold a phone and gets it back sees whether a
// part or the battery was swapped, the battery's count reset, Activation
// Lock or management turned on, or iOS put back to an older version.
#pragma once

#include "history/inspection.h"
#include "inspect/checks/report.h"

namespace history {

// Adds to report (made in report.Lang) the section and checks that compare
// this inspection with the newest earlier one of the same device.
void AddSinceLast(inspect::Report& report, const Inspection& now, const Inspection& before);

}  // namespace history
