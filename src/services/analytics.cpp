/*
 * Reads battery values from analytics logs in two steps. moveCrashReports first pings the
 * crash-report mover. ReadAnalyticsBattery then opens the copy service, wraps it in an AFC client,
 * runs searchAnalytics over it and closes the client.
 */
#include "services/analytics.h"

#include <array>
#include <optional>

#include "base/quote.h"
#include "services/afc.h"

namespace services {

base::Status moveCrashReports(lockdown::Client& client) {
  std::unique_ptr<base::Stream> stream = TRY(client.OpenService(kCrashReportMoverService));
  std::array<uint8_t, 4> reply;
  base::Status read;
  {
    base::DeadlineGuard deadline(*stream, kMoverTimeout);
    read = base::ReadFull(*stream, reply);
  }
  stream->Close();
  if (!read.ok()) return base::Wrap(read.error(), "crashreportmover");
  const std::string text(reply.begin(), reply.end());
  if (text != "ping") return base::Error("crashreportmover: unexpected reply " + base::Quote(text));
  return base::Ok();
}

base::Result<AnalyticsBattery> ReadAnalyticsBattery(lockdown::Client& client, AnalyticsScan& scan) {
  scan = AnalyticsScan();
  std::optional<base::Error> moveErr;
  // A failed move does not stop the search. Its error surfaces only if the copy service cannot be
  // opened as well.
  if (base::Status moved = moveCrashReports(client); !moved.ok()) {
    moveErr = moved.error();
    scan.MoveErr = moved.error().Text();
  }
  auto stream = client.OpenService(kCrashReportCopyService);
  if (!stream.ok()) {
    if (!moveErr) return stream.error();
    return base::Error::WithCauses(moveErr->Text() + "; " + stream.error().Text(), {*moveErr, stream.error()});
  }
  AFC afc(std::move(*stream));
  auto found = searchAnalytics(afc, scan);
  afc.Close();
  return found;
}

}  // namespace services
