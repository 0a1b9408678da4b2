// The diagnostics relay: IORegistry entries, the "All" summary and
// MobileGestalt values, one framed request and reply at a time, until the
// client says Goodbye or goes away.
#pragma once

#include "base/stream.h"
#include "service.h"

namespace devicesim {

void ServeDiagnosticsRelay(base::Stream& stream, ServiceContext& context);

}  // namespace devicesim
