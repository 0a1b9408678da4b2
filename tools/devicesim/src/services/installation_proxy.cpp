/*
 * Serves the installation proxy on one stream. It reads framed requests until a read fails. A
 * Browse request is answered from the profile's "Apps": they are filtered by the client's
 * ApplicationType and cut down to its ReturnAttributes. They are then split into pages of
 * "AppsPageSize" entries and sent one message per page, followed by "Complete". Any other command
 * gets an UnknownCommand error. The loop ends as soon as a reply cannot be sent.
 */
#include "services/installation_proxy.h"

#include <algorithm>

#include "plistx/framed.h"
#include "services/framed_replier.h"

namespace devicesim {

namespace {

// Used when the profile has no "AppsPageSize" or gives zero or a negative number.
constexpr int64_t kDefaultPageSize = 10;

// The apps of the asked type ("Any", "User", "System"), each cut down to the
// asked attributes when the client named any.
plistx::Array selectApps(const plistx::Dictionary& profile, const plistx::Dictionary* options) {
  // No ClientOptions, or an ApplicationType that is missing or not a string, means every app is
  // selected.
  std::string type = options ? plistx::String(plistx::Get(*options, "ApplicationType")).value_or("Any") : "Any";
  const plistx::Value* wanted = options ? plistx::Get(*options, "ReturnAttributes") : nullptr;
  const auto* apps = plistx::Get(profile, "Apps");
  plistx::Array out;
  if (!apps || !apps->AsArray()) return out;
  for (const auto& value : *apps->AsArray()) {
    const auto* app = plistx::Dict(value);
    if (!app) continue;
    if (type != "Any" && plistx::String(plistx::Get(*app, "ApplicationType")) != type) continue;
    if (!wanted || !wanted->AsArray()) {
      out.push_back(*app);
      continue;
    }
    plistx::Dictionary cut;
    for (const auto& key : *wanted->AsArray()) {
      auto name = plistx::String(key);
      if (const auto* v = name ? plistx::Get(*app, *name) : nullptr) cut[*name] = *v;
    }
    out.push_back(std::move(cut));
  }
  return out;
}

// Example with 23 apps and pageSize 10: pages start at 0, 10 and 20 and carry 10, 10 and 3 apps,
// then comes "Complete". With no apps, only "Complete" is returned. pageSize must be positive, or
// `at` never advances.
std::vector<plistx::Dictionary> pagesOf(const plistx::Array& apps, int64_t pageSize) {
  std::vector<plistx::Dictionary> pages;
  for (size_t at = 0; at < apps.size(); at += size_t(pageSize)) {
    size_t end = std::min(apps.size(), at + size_t(pageSize));
    pages.push_back({{"Status", "BrowsingApplications"},
                     {"CurrentIndex", int64_t(at)},
                     {"CurrentAmount", int64_t(end - at)},
                     {"Total", int64_t(apps.size())},
                     {"CurrentList", plistx::Array(apps.begin() + at, apps.begin() + end)}});
  }
  pages.push_back({{"Status", "Complete"}});
  return pages;
}

// Sends every page; the device's faults hit the second message (or the
// only one), so a client sees a partial list first.
bool browse(FramedReplier& replier, const plistx::Dictionary& profile, const plistx::Dictionary& request) {
  int64_t pageSize = plistx::Int(plistx::Get(profile, "AppsPageSize"));
  if (pageSize <= 0) pageSize = kDefaultPageSize;
  auto pages = pagesOf(selectApps(profile, plistx::Dict(plistx::Get(request, "ClientOptions"))), pageSize);
  // pages always holds at least the closing "Complete" page. With no apps this picks index 0;
  // otherwise it picks index 1. Only that page goes through Reply with the "Browse" request type,
  // and every other page goes through Send.
  size_t faulty = std::min<size_t>(1, pages.size() - 1);
  for (size_t i = 0; i < pages.size(); ++i) {
    bool sent = i == faulty ? replier.Reply("Browse", pages[i]) : replier.Send(pages[i]);
    if (!sent) return false;
  }
  return true;
}

}  // namespace

void ServeInstallationProxy(base::Stream& stream, ServiceContext& context) {
  FramedReplier replier(stream, context, {{"Status", "Complete"}});
  for (;;) {
    auto request = plistx::ReadFramed(stream);
    if (!request.ok()) return;
    std::string command = plistx::String(plistx::Get(*request, "Command")).value_or("");
    if (command == "Browse") {
      if (!browse(replier, context.profile, *request)) return;
    } else if (!replier.Reply(command, {{"Error", "UnknownCommand"}})) {
      return;
    }
  }
}

}  // namespace devicesim
