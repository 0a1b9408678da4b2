#include "gui/device/device_tasks.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <optional>

#include "device/device.h"
#include "gui/device/device_state.h"
#include "inspect/collect/collect.h"
#include "inspect/collect/error_text.h"
#include "lockdown/basic.h"
#include "lockdown/errors.h"

namespace gui {
namespace {

using ClientPtr = std::unique_ptr<lockdown::Client>;

// Opens a new session on every call, until the task is stopped.
inspect::Opener openerFor(const TaskLink& link, const usbmux::Device& device) {
  return [stop = link.Stop(), device]() -> base::Result<ClientPtr> {
    if (stop.stop_requested()) return ErrCancelled;
    return device::Open(device);
  };
}

// As openerFor, but once the phone is unplugged every further session
// fails at once rather than waiting for a phone that is gone.
inspect::Opener inspectOpener(const TaskLink& link, const usbmux::Device& device, const Unplugged& unplugged) {
  return [opener = openerFor(link, device), unplugged]() -> base::Result<ClientPtr> {
    if (unplugged->load()) return inspect::ErrDisconnected;
    return opener();
  };
}

// Whether usbmuxd still lists the connection: a collection that failed
// may have been cut short by an unplugging the window has not heard of yet.
bool stillAttached(const usbmux::Device& device) {
  base::Result<std::vector<usbmux::Device>> devices = usbmux::ListDevices();
  if (!devices.ok()) return false;
  return std::any_of(devices->begin(), devices->end(), [&](const usbmux::Device& d) { return d.DeviceID == device.DeviceID; });
}

void fail(const TaskLink& link, const base::Error& err) {
  link.Post([err](DeviceState& d) { d.Failed(err); });
}

bool waitingForUser(const base::Error& err) {
  return base::Is(err, lockdown::ErrPairingPending) || base::Is(err, lockdown::ErrDeviceLocked);
}

// One pairing series: asks the device to trust this computer until the user
// answers, with one Pairing throughout so that the keys and certificates
// made by the first attempt are offered again. Nothing when the task was
// stopped; otherwise the outcome of the last attempt.
std::optional<base::Status> pairSeries(const TaskLink& link, const usbmux::Device& device, const Timings& timings) {
  link.Post([](DeviceState& d) { d.AwaitTrust(StepLine::OfError(lockdown::ErrPairingPending)); });
  lockdown::Pairing pairing;
  for (;;) {
    if (link.Stopped()) return std::nullopt;
    base::Status paired = device::Pair(device, pairing);
    if (link.Stopped()) return std::nullopt;
    if (paired.ok() || !waitingForUser(paired.error())) return paired;
    link.Post([err = paired.error()](DeviceState& d) { d.AwaitTrust(StepLine::OfError(err)); });
    if (!SleepFor(link.Stop(), timings.pairingRetry)) return std::nullopt;
  }
}

// A session on the device, pairing first while it does not trust this
// computer. Nothing when the task was stopped.
std::optional<base::Result<ClientPtr>> openTrusted(const TaskLink& link, const usbmux::Device& device,
                                                   const Timings& timings) {
  bool paired = false;
  for (;;) {
    if (link.Stopped()) return std::nullopt;
    base::Result<ClientPtr> client = device::Open(device);
    if (link.Stopped()) return std::nullopt;
    // A device that still refuses us right after accepting a pairing would
    // otherwise be paired again and again without a pause.
    if (client.ok() || !base::Is(client.error(), device::ErrNotTrusted) || paired) return client;
    std::optional<base::Status> outcome = pairSeries(link, device, timings);
    if (!outcome) return std::nullopt;
    if (!outcome->ok()) return outcome->error();
    paired = true;
  }
}

// A phone whose answers exhaust the memory fails its own task: the exception
// would otherwise end the program, and with it every other phone's work.
template <typename Read>
base::Result<inspect::RawData> memoryFailureAsError(Read&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return base::Error("out of memory while reading the phone");
  }
}

}  // namespace

void ConnectTask(const TaskLink& link, const usbmux::Device& device, const Timings& timings) {
  if (link.Stopped()) return;
  // Without these the device shows the fallback name until a summary names it.
  if (auto basic = lockdown::ReadBasic(device); basic.ok()) {
    link.Post([basic = *basic](DeviceState& d) { d.SetBasic(basic); });
  }
  std::optional<base::Result<ClientPtr>> client = openTrusted(link, device, timings);
  if (!client) return;
  if (!client->ok()) return fail(link, client->error());
  link.Post([](DeviceState& d) { d.ReadingInfo(); });

  if (link.Stopped()) return;
  base::Result<inspect::RawData> raw = memoryFailureAsError(
      [&] { return inspect::CollectInfo(inspect::Reuse(std::move(**client), openerFor(link, device))); });
  const inspect::Time now = std::chrono::system_clock::now();
  if (!raw.ok()) return fail(link, raw.error());
  auto shared = std::make_shared<const inspect::RawData>(std::move(*raw));
  link.Post([shared, now](DeviceState& d) { d.InfoRead(shared, now); });
}

void InspectTask(const TaskLink& link, const usbmux::Device& device, Unplugged unplugged) {
  if (link.Stopped()) return;
  base::Result<ClientPtr> client = device::Open(device);
  if (link.Stopped()) return;
  const auto isGone = [&] { return unplugged->load() || !stillAttached(device); };
  const auto gone = [&](const base::Error& err) {
    return isGone() ? base::Error::WithCauses(err.Text(), {inspect::ErrDisconnectedUnread, err}) : err;
  };
  if (!client.ok()) return fail(link, gone(client.error()));

  const auto progress = [&link](inspect::Step step) {
    link.Post([step](DeviceState& d) { d.Progress(StepLine::OfStep(step)); });
  };
  base::Result<inspect::RawData> raw = memoryFailureAsError([&] {
    return inspect::Collect(inspect::Reuse(std::move(*client), inspectOpener(link, device, unplugged)), progress);
  });
  const inspect::Time now = std::chrono::system_clock::now();
  if (!raw.ok()) return fail(link, gone(raw.error()));
  // What was read before the phone went is kept, first saying that the
  // rest is missing.
  // The steps that found no session after that say nothing more.
  if (unplugged->load() || (!raw->Errors.empty() && !stillAttached(device))) {
    std::erase_if(raw->Errors, [](const base::Error& err) { return base::Is(err, inspect::ErrDisconnected); });
    raw->Errors.insert(raw->Errors.begin(), inspect::ErrDisconnected);
  }
  auto shared = std::make_shared<const inspect::RawData>(std::move(*raw));
  link.Post([shared, now](DeviceState& d) { d.Inspected(shared, now); });
}

}  // namespace gui
