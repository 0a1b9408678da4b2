/*
 * Serves the configuration-profile service. It reads framed requests and dispatches on
 * RequestType: GetProfileList and GetCloudConfiguration are answered from the profile, and
 * anything else gets an Error with a one-item ErrorChain. Every reply goes through the replier
 * with the request type. The loop ends when a read or a reply fails.
 */
#include "services/profile_service.h"

#include "plistx/framed.h"
#include "services/framed_replier.h"

namespace devicesim {

namespace {

// Each listed profile: its identifier in the order, its metadata (every
// other key) and its manifest entry.
plistx::Dictionary profileList(const plistx::Dictionary& profile) {
  plistx::Array order;
  plistx::Dictionary metadata, manifest;
  if (const auto* list = plistx::Get(profile, "Profiles"); list && list->AsArray()) {
    for (const auto& value : *list->AsArray()) {
      const auto* entry = plistx::Dict(value);
      if (!entry) continue;
      // A missing Identifier becomes the empty string. Duplicate identifiers appear twice in the
      // order, while metadata and manifest keep the later entry.
      std::string id = plistx::String(plistx::Get(*entry, "Identifier")).value_or("");
      plistx::Dictionary meta = *entry;
      meta.erase("Identifier");
      order.push_back(id);
      // Description falls back to the identifier when there is no PayloadDisplayName, and every
      // listed profile is reported active.
      manifest[id] = plistx::Dictionary{
          {"Description", plistx::String(plistx::Get(meta, "PayloadDisplayName")).value_or(id)}, {"IsActive", true}};
      metadata[id] = std::move(meta);
    }
  }
  return {{"Status", "Acknowledged"},
          {"OrderedIdentifiers", std::move(order)},
          {"ProfileMetadata", std::move(metadata)},
          {"ProfileManifest", std::move(manifest)}};
}

plistx::Dictionary cloudConfiguration(const plistx::Dictionary& profile) {
  const auto* cloud = plistx::Dict(plistx::Get(profile, "CloudConfiguration"));
  // A missing or non-dictionary CloudConfiguration is answered as an empty dictionary.
  return {{"Status", "Acknowledged"}, {"CloudConfiguration", cloud ? *cloud : plistx::Dictionary{}}};
}

}  // namespace

void ServeProfileService(base::Stream& stream, ServiceContext& context) {
  FramedReplier replier(stream, context, {{"Status", "Acknowledged"}});
  for (;;) {
    auto request = plistx::ReadFramed(stream);
    if (!request.ok()) return;
    std::string type = plistx::String(plistx::Get(*request, "RequestType")).value_or("");
    plistx::Dictionary reply;
    if (type == "GetProfileList") {
      reply = profileList(context.profile);
    } else if (type == "GetCloudConfiguration") {
      reply = cloudConfiguration(context.profile);
    } else {
      reply = {{"Status", "Error"},
               {"ErrorChain", plistx::Array{plistx::Dictionary{{"ErrorCode", int64_t(9000)},
                                                               {"LocalizedDescription", "Unknown request type"}}}}};
    }
    // The request type goes to Reply even when it is unknown or empty.
    if (!replier.Reply(type, reply)) return;
  }
}

}  // namespace devicesim
