#include "inspect/collect/open_device.h"

#include <cstdio>
#include <set>
#include <thread>

#include "device/device.h"
#include "inspect/collect/error_text.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "lockdown/errors.h"

namespace inspect {

const base::Error ErrNoDevice = base::Error::Sentinel("no device found");
const base::Error ErrPairingTimedOut = base::Error::Sentinel("pairing: the user did not answer in time");

namespace {

void sayOnStderr(const std::string& line) {
  const std::string text = TerminalSafe(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// UDIDs are hexadecimal digits and hyphens: letter case carries no meaning.
bool sameUDID(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The attached UDIDs, each once (a phone reached by cable and over Wi-Fi
// is listed twice), in list order.
std::vector<std::string> distinctUDIDs(const std::vector<usbmux::Device>& devices) {
  std::vector<std::string> udids;
  std::set<std::string> seen;
  for (const usbmux::Device& dev : devices) {
    if (seen.insert(dev.UDID).second) udids.push_back(dev.UDID);
  }
  return udids;
}

base::Error notAttached(std::string_view lang, const std::string& udid, const std::vector<std::string>& attached) {
  if (udid.empty() || attached.empty()) {
    return base::Error::WithCauses(locales::Format(lang, "errorNoDevice"), {ErrNoDevice});
  }
  std::string list;
  for (const std::string& other : attached) list += (list.empty() ? "" : ", ") + other;
  return base::Error::WithCauses(locales::Format(lang, "errorUnknownUDID", {{"udid", udid}, {"udids", list}}),
                                 {ErrNoDevice});
}

base::Result<OpenedDevice> open(const usbmux::Device& dev) {
  // TRY stays out of the braced initializer: leaving a statement expression
  // half way through one skips the destructors of the members already made.
  auto client = TRY(device::Open(dev));
  return OpenedDevice{dev, std::move(client)};
}

bool waitingForUser(const base::Error& err) {
  return base::Is(err, lockdown::ErrPairingPending) || base::Is(err, lockdown::ErrDeviceLocked);
}

// The error that ends a pairing loop nobody answered: what to do, in the
// user's language, for the state the phone was last in.
base::Error timedOut(std::string_view lang, const base::Error& last) {
  const base::Error both = base::Error::WithCauses("", {ErrPairingTimedOut, last});
  return base::Error::WithCauses(ErrorText(lang, both), {ErrPairingTimedOut, last});
}

// Pairs until the user answers or the time limit passes: a pending dialog
// or a locked screen is said (each prompt once, when it first applies) and
// waited out; anything else, a refusal included, ends the loop.
base::Status pairAsked(std::string_view lang, const usbmux::Device& dev, const PairingHooks& hooks) {
  const auto say = hooks.say ? hooks.say : sayOnStderr;
  const auto pause = hooks.pause ? hooks.pause : [] { std::this_thread::sleep_for(kPairingRetry); };
  const auto deadline = std::chrono::steady_clock::now() + hooks.limit;
  say(locales::Format(lang, "cliPairing"));
  lockdown::Pairing pairing;
  std::string said;
  for (;;) {
    base::Status paired = device::Pair(dev, pairing);
    if (paired.ok()) return base::Ok();
    const base::Error& err = paired.error();
    if (!waitingForUser(err)) return err;
    if (const std::string prompt = ErrorText(lang, err); prompt != said) {
      say(prompt);
      said = prompt;
    }
    if (std::chrono::steady_clock::now() >= deadline) return timedOut(lang, err);
    pause();
  }
}

}  // namespace

base::Result<ChosenDevice> ChooseDevice(std::string_view lang, const std::string& udid) {
  const std::vector<usbmux::Device> devices = TRY(usbmux::ListDevices());
  const std::vector<std::string> attached = distinctUDIDs(devices);
  for (const usbmux::Device& dev : devices) {
    if (udid.empty() || sameUDID(dev.UDID, udid)) return ChosenDevice{dev, attached.size() - 1};
  }
  return notAttached(lang, udid, attached);
}

base::Result<OpenedDevice> openDevice(std::string_view lang, const std::string& udid, const PairingHooks& hooks) {
  const ChosenDevice chosen = TRY(ChooseDevice(lang, udid));
  if (hooks.chosen) hooks.chosen(chosen);
  const usbmux::Device& dev = chosen.device;
  auto opened = open(dev);
  if (opened.ok() || !base::Is(opened.error(), device::ErrNotTrusted)) return opened;
  TRY(pairAsked(lang, dev, hooks));
  return open(dev);
}

}  // namespace inspect
