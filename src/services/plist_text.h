// The text under a key of a decoded property list, as the service clients
// read it.
#pragma once

#include <string>
#include <string_view>

#include "plistx/value.h"

namespace services {

// Returns the text under key (through plistx::String), or the empty string
// when the key is missing or holds no text.
inline std::string textAt(const plistx::Dictionary& dict, std::string_view key) {
  return plistx::String(plistx::Get(dict, key)).value_or(std::string());
}

}  // namespace services
