// What the phone's lockdownd answers to GetValue. Without a session it tells
// only a few identity keys, as a phone does to a host it does not trust yet;
// in a session it answers the root domain and the named domains of the
// profile. Some keys are answered only when asked for by name.
#pragma once

#include <optional>
#include <string>

#include "device_state.h"

namespace devicesim {

struct ValueAnswer {
  std::optional<plistx::Value> value;
  std::string error;  // a lockdown error code when there is no value
};

ValueAnswer LookupValue(const DeviceState& device, bool inSession, const std::string& domain, const std::string& key);

}  // namespace devicesim
