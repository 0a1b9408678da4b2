/*
 * Answers diagnostics relay requests from the profile. Each framed request is dispatched on its
 * "Request" string to an answer built from a profile section. FramedReplier sends the answer with
 * faults applied and uses a plain "Success" status as the stray reply. The loop ends when a read
 * fails, when a reply reports the conversation over, or once Goodbye has been answered.
 */
#include "services/diagnostics_relay.h"

#include "plistx/framed.h"
#include "services/framed_replier.h"
#include "services/ioregistry.h"
#include "services/mobile_gestalt.h"

namespace devicesim {

namespace {

// The status of an IORegistry query that finds nothing, unless the profile
// names another; "Success" there answers an empty IORegistry instead.
constexpr char kDefaultMissStatus[] = "Failure";

// A missing or non-string value reads as empty.
std::string text(const plistx::Dictionary& d, std::string_view key) {
  return plistx::String(plistx::Get(d, key)).value_or("");
}

plistx::Dictionary success(std::string_view key, plistx::Dictionary value) {
  return {{"Status", "Success"}, {"Diagnostics", plistx::Dictionary{{std::string(key), std::move(value)}}}};
}

plistx::Dictionary status(std::string_view s) { return {{"Status", std::string(s)}}; }

plistx::Dictionary answerIORegistry(const plistx::Dictionary& profile, const plistx::Dictionary& request) {
  const auto* section = plistx::Dict(plistx::Get(profile, "IORegistry"));
  plistx::Dictionary none;
  IORegistryQuery query{text(request, "CurrentPlane"), text(request, "EntryName"), text(request, "EntryClass")};
  if (auto found = LookUpIORegistry(section ? *section : none, query)) return success("IORegistry", std::move(*found));
  // Without a section, or with no MissStatus in it, a miss answers "Failure".
  std::string miss = section ? text(*section, "MissStatus") : "";
  if (miss.empty()) miss = kDefaultMissStatus;
  // "Success" here answers an IORegistry entry that is an empty dictionary.
  if (miss == "Success") return success("IORegistry", {});
  return status(miss);
}

plistx::Dictionary answerAll(const plistx::Dictionary& profile) {
  const auto* all = plistx::Dict(plistx::Get(profile, "DiagnosticsAll"));
  // A missing DiagnosticsAll section still answers Success, with empty diagnostics.
  return {{"Status", "Success"}, {"Diagnostics", all ? *all : plistx::Dictionary{}}};
}

plistx::Dictionary answerGestalt(const plistx::Dictionary& profile, const plistx::Dictionary& request) {
  const auto* keys = plistx::Get(request, "MobileGestaltKeys");
  // Missing or non-array keys fail the whole request, and so does a failed lookup.
  if (!keys || !keys->AsArray()) return status("Failure");
  auto answer = GestaltAnswer(profile, *keys->AsArray());
  if (!answer.ok()) return status("Failure");
  return success("MobileGestalt", std::move(*answer));
}

}  // namespace

void ServeDiagnosticsRelay(base::Stream& stream, ServiceContext& context) {
  FramedReplier replier(stream, context, status("Success"));
  for (;;) {
    auto request = plistx::ReadFramed(stream);
    if (!request.ok()) return;
    std::string type = text(*request, "Request");
    plistx::Dictionary reply;
    if (type == "IORegistry") {
      reply = answerIORegistry(context.profile, *request);
    } else if (type == "All") {
      reply = answerAll(context.profile);
    } else if (type == "MobileGestalt") {
      reply = answerGestalt(context.profile, *request);
    } else if (type == "Goodbye") {
      reply = status("Success");
    } else {
      reply = status("UnknownRequest");
    }
    // Goodbye's reply is sent before the loop ends.
    if (!replier.Reply(type, reply) || type == "Goodbye") return;
  }
}

}  // namespace devicesim
