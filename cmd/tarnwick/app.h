// The start-up sequence of the command line and the choice of one mode.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The reverse-domain application identifier sent to usbmuxd as BundleID.
inline constexpr const char* kBundleID = "app.tarnwick.Tarnwick";

// Runs the program with the arguments after its name; returns the exit
// status (0 done, 1 after a reported error, 2 after a flag error).
int Run(const std::vector<std::string>& args);

}  // namespace cli
