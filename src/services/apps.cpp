/*
 * Lists installed apps through the installation proxy. ListApps opens the service and hands the
 * stream to browseApps. browseApps sends one Browse request built by browseRequest and then reads
 * framed answers. It turns each CurrentList dictionary into an App with appFrom, and stops when an
 * answer reports Status Complete or carries an Error.
 */
#include "services/apps.h"

#include <limits>

#include "plistx/framed.h"
#include "services/plist_text.h"

namespace services {

namespace {

plistx::Dictionary browseRequest() {
  plistx::Array attributes = {"CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName",
                              "CFBundleShortVersionString", "ApplicationType", "StaticDiskUsage",
                              "DynamicDiskUsage"};
  plistx::Dictionary options{{"ApplicationType", "Any"}, {"ReturnAttributes", std::move(attributes)}};
  return {{"Command", "Browse"}, {"ClientOptions", std::move(options)}};
}

// Static and dynamic size together, held at the largest or smallest size
// instead of overflowing: the phone chooses both numbers.
int64_t diskUsage(const plistx::Dictionary& entry) {
  const int64_t staticSize = plistx::Int(plistx::Get(entry, "StaticDiskUsage"));
  const int64_t dynamicSize = plistx::Int(plistx::Get(entry, "DynamicDiskUsage"));
  int64_t total;
  // A sum can only overflow in the direction of its signs. Positive sizes are held at the maximum,
  // so the maximum plus 1 stays at the maximum; negative sizes are held at the minimum.
  if (!__builtin_add_overflow(staticSize, dynamicSize, &total)) return total;
  return staticSize > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

App appFrom(const plistx::Dictionary& entry) {
  App app;
  app.BundleID = textAt(entry, "CFBundleIdentifier");
  app.Name = textAt(entry, "CFBundleDisplayName");
  if (app.Name.empty()) app.Name = textAt(entry, "CFBundleName");
  app.Version = textAt(entry, "CFBundleShortVersionString");
  app.Type = textAt(entry, "ApplicationType");
  app.DiskUsage = diskUsage(entry);
  return app;
}

base::Status browseApps(base::Stream& stream, std::vector<App>& apps) {
  // One deadline covers the request and every answer that follows, not each read separately.
  base::DeadlineGuard deadline(stream, kListAppsTimeout);
  TRY(plistx::WriteFramed(stream, plistx::Value(browseRequest())));
  for (;;) {
    plistx::Dictionary answer = TRY(plistx::ReadFramed(stream));
    if (std::string error = textAt(answer, "Error"); !error.empty()) {
      return base::Error("installation_proxy: " + error);
    }
    if (const plistx::Value* list = plistx::Get(answer, "CurrentList"); list != nullptr && list->AsArray()) {
      for (const plistx::Value& entry : *list->AsArray()) {
        // Elements that are not dictionaries are skipped, and the listing goes on.
        if (const plistx::Dictionary* dict = plistx::Dict(entry)) apps.push_back(appFrom(*dict));
      }
    }
    if (textAt(answer, "Status") == "Complete") return base::Ok();
  }
}

base::Status ListApps(lockdown::Client& client, std::vector<App>& apps) {
  std::unique_ptr<base::Stream> stream = TRY(client.OpenService(kInstallationProxyService));
  base::Status listed = browseApps(*stream, apps);
  // The stream is closed whether or not the listing succeeded; apps keeps whatever arrived before
  // a failure.
  stream->Close();
  return listed;
}

}  // namespace services
