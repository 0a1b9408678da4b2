// Finding the wanted device and opening a lockdown session on it, pairing
// first when it does not trust this computer yet. While the user has still
// to answer the trust dialog on the phone (or to unlock it), the pairing is
// tried again every two seconds, for as long as it takes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lockdown/client.h"
#include "usbmux/usbmux.h"

namespace inspect {

// The wanted device is not attached; the error's own text is errorNoDevice
// in the caller's language.
extern const base::Error ErrNoDevice;

struct OpenedDevice {
  usbmux::Device device;
  std::unique_ptr<lockdown::Client> client;
};

// What the pairing loop tells the user and how it waits; the defaults print
// a line on standard error and sleep kPairingRetry.
struct PairingHooks {
  std::function<void(const std::string& line)> say;
  std::function<void()> pause;
};

inline constexpr std::chrono::seconds kPairingRetry{2};

// Opens the device whose UDID is udid (the first listed, USB first, when
// udid is empty). Fails with the usbmuxd error, ErrNoDevice, the pairing
// error (lockdown::ErrUserDenied when the user refused) or Open's error.
base::Result<OpenedDevice> openDevice(std::string_view lang, const std::string& udid, const PairingHooks& hooks = {});

}  // namespace inspect
