// The key facts of a report, shown beside its verdict on screen and on
// paper.
#pragma once

#include <string>
#include <vector>

#include "inspect/checks/report.h"

namespace gui {

struct KeyFact {
  const char* key;    // the label's message key
  std::string value;  // empty when not known
};

// Model identifier, iOS version, serial number and sales region from the
// summary; activation, Activation Lock, jailbreak, battery health and
// charge cycles as the value of the first check with that title.
std::vector<KeyFact> KeyFacts(const inspect::Report& report);

}  // namespace gui
