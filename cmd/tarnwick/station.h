// Station mode (-all): a shop's desk that inspects every attached phone at
// once, at most kAtOnce at a time, and keeps each one's text report, JSON
// report and capture in a folder. With -watch it keeps running and inspects
// each phone as it is connected, until Ctrl-C.
#pragma once

#include <string>

#include "base/result.h"
#include "inspection.h"

namespace cli {

// How many phones are read at the same time: a USB hub of a shop's desk
// holds a few, and each inspection keeps its phone busy for seconds.
inline constexpr int kAtOnce = 4;

struct StationOptions {
  InspectOptions inspect;  // the language and the history; the device options are unused
  std::string folder;      // -out
  bool watch = false;      // -watch
};

// Runs station mode until every phone attached at the start is done, or
// with watch until SIGINT or SIGTERM (a second one stops at once). Prints
// a line per phone as it finishes and a summary at the end on standard
// output; progress, pairing prompts and warnings go to standard error.
// Fails, before any phone is read, when the folder cannot be used or
// usbmuxd cannot be reached; otherwise returns the exit status: 1 when a
// phone could not be inspected or its reports not written, else 0.
base::Result<int> RunStation(const StationOptions& options);

}  // namespace cli
