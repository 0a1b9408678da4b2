// One request and its answer on a service stream that speaks framed
// property lists (diagnostics relay, profile service).
#pragma once

#include <chrono>

#include "base/result.h"
#include "base/stream.h"
#include "plistx/value.h"

namespace services {

// Writes request and reads one answer, both within timeout; the deadline is
// cleared again on every way out. Returns the answer unchecked (no status
// test) or the stream's error (a time-out is one).
base::Result<plistx::Dictionary> callTimeout(base::Stream& stream, const plistx::Dictionary& request,
                                             std::chrono::milliseconds timeout);

}  // namespace services
