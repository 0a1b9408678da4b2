/*
 * Opens the diagnostics relay and talks to it in plist requests. openRelay retries the main
 * service only while usbmuxd reports that the device refused the port, and then falls back to a
 * second service. DiagnosticsClient sends every request through send, which marks the client
 * broken on any call failure so that later requests fail at once with ErrServiceBroken.
 * requestTimeout checks Status and unwraps Diagnostics, and the typed queries then unwrap their
 * own sub-dictionary from that.
 */
#include "services/diagnostics.h"

#include <thread>

#include "base/quote.h"
#include "services/plist_text.h"
#include "services/service_call.h"
#include "usbmux/usbmux.h"

namespace services {

namespace {

constexpr int kOpenTries = 3;
constexpr std::chrono::seconds kRetryWait{1};
// usbmuxd's code when the device refused the connection to the port.
constexpr int64_t kConnectionRefused = 3;

bool refusedByDevice(const base::Error& err) {
  const usbmux::ResultError* result = base::As<usbmux::ResultError>(err);
  return result != nullptr && result->Code == kConnectionRefused;
}

// The relay refuses connections for a moment after it was started; only
// that refusal is worth waiting for.
base::Result<std::unique_ptr<base::Stream>> openRelay(lockdown::Client& client) {
  auto stream = client.OpenService(kDiagnosticsService);
  // With three tries this opens the service at most three times, sleeping one second before each
  // retry. Any error other than a refusal ends the loop at once.
  for (int attempt = 1; attempt < kOpenTries && !stream.ok() && refusedByDevice(stream.error()); ++attempt) {
    std::this_thread::sleep_for(kRetryWait);
    stream = client.OpenService(kDiagnosticsService);
  }
  if (stream.ok()) return stream;
  // The fallback is tried after any failure, not only after a refusal. If it fails too, the main
  // service's error is returned, not the fallback's.
  auto fallback = client.OpenService(kDiagnosticsFallbackService);
  if (fallback.ok()) return fallback;
  return stream.error();
}

}  // namespace

base::Result<std::unique_ptr<DiagnosticsClient>> OpenDiagnostics(lockdown::Client& client) {
  std::unique_ptr<base::Stream> stream = TRY(openRelay(client));
  return std::make_unique<DiagnosticsClient>(std::move(stream));
}

base::Result<plistx::Dictionary> DiagnosticsClient::send(const plistx::Dictionary& request,
                                                         std::chrono::milliseconds timeout) {
  if (m_broken) return ErrServiceBroken;
  auto answer = callTimeout(*m_c, request, timeout);
  // Any failure, a time-out included, breaks the client for good, and Close then skips its
  // farewell.
  if (!answer.ok()) m_broken = true;
  return answer;
}

base::Result<plistx::Dictionary> DiagnosticsClient::requestTimeout(const plistx::Dictionary& request,
                                                                   std::chrono::milliseconds timeout) {
  plistx::Dictionary answer = TRY(send(request, timeout));
  const std::string status = textAt(answer, "Status");
  // The request's own Request name goes into the error. An All request answered with another
  // status therefore reads "diagnostics All: status" followed by the quoted status.
  if (status != "Success") {
    return base::Error("diagnostics " + textAt(request, "Request") + ": status " + base::Quote(status));
  }
  const plistx::Dictionary* diagnostics = plistx::Dict(plistx::Get(answer, "Diagnostics"));
  if (diagnostics == nullptr) return base::Error("diagnostics: response without Diagnostics");
  return *diagnostics;
}

base::Result<plistx::Dictionary> DiagnosticsClient::IORegistry(const std::string& plane, const std::string& name,
                                                               const std::string& entryClass) {
  plistx::Dictionary query{{"Request", "IORegistry"}};
  // Empty arguments are left out of the query rather than sent as empty strings.
  if (!plane.empty()) query["CurrentPlane"] = plane;
  if (!name.empty()) query["EntryName"] = name;
  if (!entryClass.empty()) query["EntryClass"] = entryClass;
  plistx::Dictionary diagnostics = TRY(request(query));
  const plistx::Dictionary* registry = plistx::Dict(plistx::Get(diagnostics, "IORegistry"));
  if (registry == nullptr) return base::Error("diagnostics: no IORegistry in response");
  return *registry;
}

base::Result<plistx::Dictionary> DiagnosticsClient::All() { return request({{"Request", "All"}}); }

base::Result<plistx::Dictionary> DiagnosticsClient::MobileGestalt(const std::vector<std::string>& keys) {
  plistx::Array names(keys.begin(), keys.end());
  plistx::Dictionary diagnostics = TRY(request({{"Request", "MobileGestalt"}, {"MobileGestaltKeys", names}}));
  const plistx::Dictionary* gestalt = plistx::Dict(plistx::Get(diagnostics, "MobileGestalt"));
  if (gestalt == nullptr) return base::Error("diagnostics: no MobileGestalt in response");
  if (textAt(*gestalt, "Status") == "MobileGestaltDeprecated") return ErrGestaltDisabled;
  // The copy drops the Status entry, so the result holds only the gestalt values.
  plistx::Dictionary values = *gestalt;
  values.erase("Status");
  return values;
}

base::Result<plistx::Dictionary> DiagnosticsClient::Query(const plistx::Dictionary& request) {
  return send(request, kQueryTimeout);
}

void DiagnosticsClient::Close() {
  // Close runs once; any later call returns at once.
  if (m_closed) return;
  m_closed = true;
  // The Goodbye is sent only when the client is not broken, and its failure is ignored. The stream
  // is closed either way.
  if (!m_broken) {
    base::IgnoreErrorBecause(callTimeout(*m_c, {{"Request", "Goodbye"}}, kTimeout),
                             "the relay is being left; its farewell changes nothing");
  }
  m_c->Close();
}

}  // namespace services
