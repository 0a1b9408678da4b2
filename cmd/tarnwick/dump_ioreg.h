// The -dump-ioreg mode: the IORegistry probe of one device written to a
// file, with its summary beside it.
#pragma once

#include <string>

#include "base/result.h"

namespace cli {

// Opens the device (pairing first when needed), probes it into path and
// writes the summary to path + ".txt".
base::Status dumpIORegistry(const std::string& lang, const std::string& udid, const std::string& path);

}  // namespace cli
