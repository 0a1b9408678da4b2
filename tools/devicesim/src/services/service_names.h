// The names under which lockdownd starts the simulated services.
#pragma once

namespace devicesim {

// This name and kDiagnosticsRelayOld both lead to the same relay handler.
inline constexpr char kDiagnosticsRelay[] = "com.apple.mobile.diagnostics_relay";
inline constexpr char kDiagnosticsRelayOld[] = "com.apple.iosdiagnostics.relay";
// Served by the AFC handler rooted at "CrashReports", whereas kCrashReportMover has a handler of
// its own.
inline constexpr char kCrashReportCopy[] = "com.apple.crashreportcopymobile";
inline constexpr char kCrashReportMover[] = "com.apple.crashreportmover";
inline constexpr char kAFC2[] = "com.apple.afc2";
inline constexpr char kInstallationProxy[] = "com.apple.mobile.installation_proxy";
inline constexpr char kProfileService[] = "com.apple.mobile.MCInstall";

}  // namespace devicesim
