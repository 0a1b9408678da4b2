// The groups of the security step, shared by the files that hold them
// (security.cpp, management.cpp, jailbreak.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "inspect/checks/analysis.h"

namespace inspect::sec {

// A check of the Security category, its title given by catalogue key.
inline Check Make(const analysis& a, std::string_view titleKey, Status status, std::string value = {},
                  std::string detail = {}) {
  return KeyedCheck(a.lang, "categorySecurity", titleKey, status, std::move(value), std::move(detail));
}

// An NVRAM variable (the root value NonVolatileRAM) as text, untrimmed;
// none when NVRAM was not read or the variable is not text.
std::optional<std::string> NVRAMText(const analysis& a, std::string_view name);

void activation(analysis& a);
void findMy(analysis& a);
// Supervision and management (management.cpp).
void supervision(analysis& a);
void management(analysis& a);
void systemFlags(analysis& a);

}  // namespace inspect::sec
