#include "inspect/collect/open_device.h"

#include <cstdio>
#include <thread>

#include "device/device.h"
#include "inspect/collect/error_text.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "lockdown/errors.h"

namespace inspect {

const base::Error ErrNoDevice = base::Error::Sentinel("no device found");

namespace {

void sayOnStderr(const std::string& line) {
  const std::string text = TerminalSafe(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

base::Result<usbmux::Device> choose(std::string_view lang, const std::string& udid) {
  for (const usbmux::Device& dev : TRY(usbmux::ListDevices())) {
    if (udid.empty() || dev.UDID == udid) return dev;
  }
  return base::Error::WithCauses(locales::Format(lang, "errorNoDevice"), {ErrNoDevice});
}

base::Result<OpenedDevice> open(const usbmux::Device& dev) {
  // TRY stays out of the braced initializer: leaving a statement expression
  // half way through one skips the destructors of the members already made.
  auto client = TRY(device::Open(dev));
  return OpenedDevice{dev, std::move(client)};
}

// Pairs until the user answers: a pending dialog or a locked screen is
// said and waited out; anything else, a refusal included, ends the loop.
base::Status pairAsked(std::string_view lang, const usbmux::Device& dev, const PairingHooks& hooks) {
  const auto say = hooks.say ? hooks.say : sayOnStderr;
  const auto pause = hooks.pause ? hooks.pause : [] { std::this_thread::sleep_for(kPairingRetry); };
  say(locales::Format(lang, "cliPairing"));
  lockdown::Pairing pairing;
  for (;;) {
    base::Status paired = device::Pair(dev, pairing);
    if (paired.ok()) return base::Ok();
    const base::Error& err = paired.error();
    if (!base::Is(err, lockdown::ErrPairingPending) && !base::Is(err, lockdown::ErrDeviceLocked)) return err;
    say(ErrorText(lang, err));
    pause();
  }
}

}  // namespace

base::Result<OpenedDevice> openDevice(std::string_view lang, const std::string& udid, const PairingHooks& hooks) {
  const usbmux::Device dev = TRY(choose(lang, udid));
  auto opened = open(dev);
  if (opened.ok() || !base::Is(opened.error(), device::ErrNotTrusted)) return opened;
  TRY(pairAsked(lang, dev, hooks));
  return open(dev);
}

}  // namespace inspect
