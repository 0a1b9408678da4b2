// The crash-report mover: moves the pending reports into the copy
// service's view and says "ping" when done. It reads nothing.
#pragma once

#include "base/stream.h"
#include "service.h"

namespace devicesim {

// With the moverFails fault the mover hangs up without a word.
void ServeCrashReportMover(base::Stream& stream, ServiceContext& context);

}  // namespace devicesim
