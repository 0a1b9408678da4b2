// The two background tasks of a device: connecting (open, pair while the
// user has to answer on the phone, the quick read) and inspecting (the full
// collection). Each runs on its own thread and reports only through its
// TaskLink; its stop token is checked before every Open, Pair and
// collection, and after each, so a stopped task changes nothing and never
// starts another pairing.
#pragma once

#include <atomic>
#include <memory>

#include "gui/device/task_link.h"
#include "gui/common/tasks.h"
#include "usbmux/usbmux.h"

namespace gui {

void ConnectTask(const TaskLink& link, const usbmux::Device& device, const Timings& timings);

// Set from the interface thread when the phone is unplugged during an
// inspection: the collection then opens no new session, and its report
// says it is incomplete.
using Unplugged = std::shared_ptr<std::atomic<bool>>;

void InspectTask(const TaskLink& link, const usbmux::Device& device, Unplugged unplugged);

}  // namespace gui
