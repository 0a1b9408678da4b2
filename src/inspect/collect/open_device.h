// Finding the wanted device and opening a lockdown session on it, pairing
// first when it does not trust this computer yet. While the user has still
// to answer the trust dialog on the phone (or to unlock it), the pairing is
// tried again every two seconds, up to a time limit.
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
// or errorUnknownUDID in the caller's language.
extern const base::Error ErrNoDevice;
// The user did not answer on the phone within the time limit; the error's
// own text says what to do, and it wraps the last pairing error.
extern const base::Error ErrPairingTimedOut;

struct OpenedDevice {
  usbmux::Device device;
  std::unique_ptr<lockdown::Client> client;
};

// The device picked, and how many other devices (by UDID) are attached.
struct ChosenDevice {
  usbmux::Device device;
  size_t others = 0;
};

inline constexpr std::chrono::seconds kPairingRetry{2};
inline constexpr std::chrono::minutes kPairingLimit{2};

// What the pairing loop tells the user and how it waits; the defaults print
// a line on standard error, sleep kPairingRetry and give up after
// kPairingLimit. chosen, when set, is told the device before it is opened.
struct PairingHooks {
  std::function<void(const std::string& line)> say;
  std::function<void()> pause;
  std::function<void(const ChosenDevice&)> chosen;
  std::chrono::milliseconds limit = kPairingLimit;
};

// The device whose UDID is udid, in any letter case (the first listed, USB
// first, when udid is empty). Fails with the usbmuxd error or ErrNoDevice:
// when other devices are attached, the text lists their UDIDs.
base::Result<ChosenDevice> ChooseDevice(std::string_view lang, const std::string& udid);

// Opens the chosen device. Each prompt of the pairing loop is said once,
// when it first applies. Fails with the usbmuxd error, ErrNoDevice, the
// pairing error (lockdown::ErrUserDenied when the user refused),
// ErrPairingTimedOut, or Open's error.
base::Result<OpenedDevice> openDevice(std::string_view lang, const std::string& udid, const PairingHooks& hooks = {});

}  // namespace inspect
