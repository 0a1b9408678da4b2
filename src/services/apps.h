// The installation proxy's list of installed apps.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/stream.h"
#include "lockdown/client.h"
#include "plistx/value.h"

namespace services {

inline constexpr const char* kInstallationProxyService = "com.apple.mobile.installation_proxy";
// The whole listing must arrive within this time: sizes make answers slow.
inline constexpr std::chrono::seconds kListAppsTimeout{60};

// One installed app; text fields are empty when the device sent no text.
struct App {
  std::string BundleID;  // CFBundleIdentifier
  std::string Name;      // CFBundleDisplayName when non-empty, else CFBundleName
  std::string Version;   // CFBundleShortVersionString
  std::string Type;      // ApplicationType: "User", "System", …
  int64_t DiskUsage = 0;  // StaticDiskUsage + DynamicDiskUsage, bytes (held at the int64 limits)
};

// Reads one app out of a CurrentList element.
App appFrom(const plistx::Dictionary& entry);

// Lists every installed app into apps, in the order the device sends them.
// On failure apps holds those received before it. Fails with the lockdown
// error when the service cannot be opened, "installation_proxy: %s" when
// the device answers with an error, or the stream's error (a time-out is
// one).
base::Status ListApps(lockdown::Client& client, std::vector<App>& apps);

// The Browse conversation on an open installation-proxy stream.
base::Status browseApps(base::Stream& stream, std::vector<App>& apps);

}  // namespace services
