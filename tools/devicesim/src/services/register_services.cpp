/*
 * Fills the registry from service name to handler. Both diagnostics relay names share one handler.
 * The crash-report copy and AFC2 names both run ServeAFC, each with its own root argument.
 * Assigning replaces any handler already stored under these names.
 */
#include "service.h"
#include "services/afc_service.h"
#include "services/crash_report_mover.h"
#include "services/diagnostics_relay.h"
#include "services/installation_proxy.h"
#include "services/profile_service.h"
#include "services/service_names.h"

namespace devicesim {

void RegisterBuiltinServices(std::map<std::string, ServiceHandler>& registry) {
  registry[kDiagnosticsRelay] = ServeDiagnosticsRelay;
  registry[kDiagnosticsRelayOld] = ServeDiagnosticsRelay;
  registry[kCrashReportMover] = ServeCrashReportMover;
  registry[kCrashReportCopy] = [](base::Stream& s, ServiceContext& c) { ServeAFC(s, c, "CrashReports"); };
  registry[kAFC2] = [](base::Stream& s, ServiceContext& c) { ServeAFC(s, c, "AFC2"); };
  registry[kInstallationProxy] = ServeInstallationProxy;
  registry[kProfileService] = ServeProfileService;
}

}  // namespace devicesim
