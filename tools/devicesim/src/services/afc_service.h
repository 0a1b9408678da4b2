// An AFC file server for reading: directory listings, file information,
// open, read and close, one packet answered by one packet. The crash-report
// copy service serves the "CrashReports" files, afc2 the "AFC2" files.
#pragma once

#include <string>

#include "base/stream.h"
#include "service.h"

namespace devicesim {

// The runtime entry that says the crash-report mover has run, which brings
// the pending reports into view.
inline constexpr char kCrashReportsMovedKey[] = "CrashReportsMoved";

void ServeAFC(base::Stream& stream, ServiceContext& context, const std::string& section);

}  // namespace devicesim
