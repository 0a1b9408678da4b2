// The faults a device's profile or a test asks for, as they hit the replies
// of the simulated services: a delay before each reply, and a request type
// whose reply never comes, is cut off in the middle or answers another
// request. Each fault fires on every matching request, or only as many
// times as its count says; the count is kept per device.
#pragma once

#include <string_view>

#include "base/stream.h"
#include "service.h"

namespace devicesim {

enum class ReplyFault { kNone, kHang, kCloseMidFrame, kWrongReply };

// The fault that hits the reply to a request of this type, if any; counts
// the firing. A hang wins over a cut, a cut over a wrong reply.
ReplyFault TakeReplyFault(ServiceContext& context, std::string_view requestType);

// Waits the profile's reply delay.
void DelayReply(const ServiceContext& context);

// Stands still as a hung device does: reads and drops whatever the client
// sends until it goes away.
void HangUntilClosed(base::Stream& stream);

}  // namespace devicesim
