// Where the command line writes: reports to standard output, progress and
// errors to standard error. A report that could not be written whole (a full
// disk, a closed pipe) is an error, never a silent success. Both may be
// called from several threads: each text is written whole, never mixed
// with another.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace cli {

// Writes text to standard output, all of it; fails with the system's reason
// ("Broken pipe", "No space left on device").
base::Status WriteStdout(std::string_view text);

// Writes text to standard error as it is.
void PrintErr(std::string_view text);

}  // namespace cli
