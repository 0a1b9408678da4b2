/*
 * Matches a lockdown request against a fault pattern, comparing the pattern's name part with the
 * request's Request entry.
 */
#include "fault_match.h"

namespace devicesim {

bool FaultMatches(const std::string& pattern, const plistx::Dictionary& request) {
  if (pattern.empty()) return false;
  const std::string name = plistx::String(plistx::Get(request, "Request")).value_or("");
  const auto colon = pattern.find(':');
  if (colon == std::string::npos) return pattern == name;
  // The name must equal the part before the colon exactly, so "Get:x" does not match GetValue.
  if (pattern.compare(0, colon, name) != 0 || colon != name.size()) return false;
  const std::string target = pattern.substr(colon + 1);
  // The target may match any of the three entries; "StartService:com.apple.afc2" matches through
  // Service.
  for (const char* key : {"Domain", "Key", "Service"}) {
    if (plistx::String(plistx::Get(request, key)).value_or("") == target) return true;
  }
  return false;
}

}  // namespace devicesim
