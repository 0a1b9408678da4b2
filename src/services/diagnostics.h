// The diagnostics relay: IORegistry entries, MobileGestalt keys and the
// general diagnostics summary of a device. A transport failure or time-out
// breaks the client for good; a status other than "Success" does not.
// A DiagnosticsClient is used by one task at a time.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/stream.h"
#include "lockdown/client.h"
#include "plistx/value.h"
#include "services/errors.h"

namespace services {

inline constexpr const char* kDiagnosticsService = "com.apple.mobile.diagnostics_relay";
inline constexpr const char* kDiagnosticsFallbackService = "com.apple.iosdiagnostics.relay";

class DiagnosticsClient {
 public:
  static constexpr std::chrono::seconds kTimeout{30};
  static constexpr std::chrono::seconds kQueryTimeout{60};

  explicit DiagnosticsClient(std::unique_ptr<base::Stream> stream) : m_c(std::move(stream)) {}
  DiagnosticsClient(const DiagnosticsClient&) = delete;
  DiagnosticsClient& operator=(const DiagnosticsClient&) = delete;

  // Returns the IORegistry dictionary for the entry chosen by plane, name
  // and class (each left out of the request when empty). Fails with
  // "diagnostics IORegistry: status %q", "diagnostics: response without
  // Diagnostics", "diagnostics: no IORegistry in response", ErrServiceBroken
  // or the stream's error.
  base::Result<plistx::Dictionary> IORegistry(const std::string& plane, const std::string& name,
                                              const std::string& entryClass);

  // Returns the Diagnostics dictionary of the "All" request; fails as
  // IORegistry does.
  base::Result<plistx::Dictionary> All();

  // Returns the asked keys that the device answered, each with its value.
  // Fails with ErrGestaltDisabled when the device refuses MobileGestalt
  // ("MobileGestaltDeprecated"), "diagnostics: no MobileGestalt in response",
  // or as IORegistry does.
  base::Result<plistx::Dictionary> MobileGestalt(const std::vector<std::string>& keys);

  // Sends the caller's request unchanged (60 s) and returns the whole
  // answer without looking at its status. Fails with ErrServiceBroken or
  // the stream's error.
  base::Result<plistx::Dictionary> Query(const plistx::Dictionary& request);

  // Says goodbye when the connection is sound (ignoring the answer) and
  // closes the stream. Idempotent.
  void Close();

  bool Broken() const { return m_broken; }

 private:
  // Sends a request and returns its Diagnostics dictionary when the status
  // is "Success".
  base::Result<plistx::Dictionary> requestTimeout(const plistx::Dictionary& request,
                                                  std::chrono::milliseconds timeout);
  base::Result<plistx::Dictionary> request(const plistx::Dictionary& request) {
    return requestTimeout(request, kTimeout);
  }
  // callTimeout that breaks the client when it fails.
  base::Result<plistx::Dictionary> send(const plistx::Dictionary& request, std::chrono::milliseconds timeout);

  std::unique_ptr<base::Stream> m_c;
  bool m_broken = false;
  bool m_closed = false;
};

// Opens the relay on a client with a session. While usbmuxd reports the
// device refusing the connection (code 3) it tries up to three times, one
// second apart; when the last try fails it tries the fallback name once.
// Returns the error of the main name when both fail.
base::Result<std::unique_ptr<DiagnosticsClient>> OpenDiagnostics(lockdown::Client& client);

}  // namespace services
