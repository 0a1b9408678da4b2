/*
 * Reads the profile service and turns its two answers into an MCInfo. readMC sends GetProfileList
 * and then GetCloudConfiguration on one stream, in that order. The profile list is required, while
 * a failure of the second call is set aside in CloudErr. profilesFrom merges the ordered
 * identifiers with the metadata, and cloudFrom keeps "none sent" apart from "could not be read".
 * ReadMC opens the stream around readMC.
 */
#include "services/mc.h"

#include <set>

#include "services/plist_text.h"
#include "services/service_call.h"

namespace services {

namespace {

// When there is no metadata, or the metadata holds no dictionary under this identifier, the
// profile carries only its Identifier; a missing text field becomes the empty string.
Profile profileFrom(const std::string& identifier, const plistx::Dictionary* metadata) {
  Profile profile;
  profile.Identifier = identifier;
  const plistx::Dictionary* fields = metadata ? plistx::Dict(plistx::Get(*metadata, identifier)) : nullptr;
  if (fields == nullptr) return profile;
  profile.DisplayName = textAt(*fields, "PayloadDisplayName");
  profile.Organization = textAt(*fields, "PayloadOrganization");
  profile.IsMDM = plistx::Bool(plistx::Get(*fields, "IsMDMProfile"));
  profile.RemovalDisallowed = plistx::Bool(plistx::Get(*fields, "PayloadRemovalDisallowed"));
  return profile;
}

}  // namespace

std::vector<Profile> profilesFrom(const plistx::Dictionary& answer) {
  const plistx::Dictionary* metadata = plistx::Dict(plistx::Get(answer, "ProfileMetadata"));
  std::vector<Profile> profiles;
  // seen keeps each identifier once: a duplicate in OrderedIdentifiers, or a metadata key already
  // listed, adds no second profile.
  std::set<std::string, std::less<>> seen;
  if (const plistx::Value* ordered = plistx::Get(answer, "OrderedIdentifiers"); ordered && ordered->AsArray()) {
    for (const plistx::Value& id : *ordered->AsArray()) {
      // Array items that are not strings are skipped.
      if (id.AsString() != nullptr && seen.insert(*id.AsString()).second) {
        profiles.push_back(profileFrom(*id.AsString(), metadata));
      }
    }
  }
  if (metadata != nullptr) {
    // Metadata keys missing from OrderedIdentifiers are appended in the metadata's own iteration
    // order.
    for (const auto& [id, fields] : *metadata) {
      if (seen.insert(id.str()).second) profiles.push_back(profileFrom(id.str(), metadata));
    }
  }
  return profiles;
}

// An answer without any Status passes this check; only a Status present and different from
// "Acknowledged" fails.
base::Result<std::optional<plistx::Dictionary>> cloudFrom(const plistx::Dictionary& answer) {
  // An error answer carries no configuration: reading it as "none sent"
  // would pass an enrolled phone as not enrolled.
  if (const auto status = plistx::String(plistx::Get(answer, "Status")); status && *status != "Acknowledged") {
    return base::Error("status " + *status);
  }
  const plistx::Value* value = plistx::Get(answer, "CloudConfiguration");
  if (value == nullptr) return std::optional<plistx::Dictionary>{};
  const plistx::Dictionary* config = plistx::Dict(value);
  if (config == nullptr) return base::Error("CloudConfiguration is not a dictionary");
  if (config->empty()) return std::optional<plistx::Dictionary>{};
  return std::optional<plistx::Dictionary>{*config};
}

base::Result<MCInfo> readMC(base::Stream& stream) {
  MCInfo info;
  info.RawProfiles = TRY(callTimeout(stream, {{"RequestType", "GetProfileList"}}, kProfileTimeout));
  info.Profiles = profilesFrom(info.RawProfiles);
  auto answer = callTimeout(stream, {{"RequestType", "GetCloudConfiguration"}}, kProfileTimeout);
  // A failed request and an error answer take the same path, so both end up wrapped in CloudErr
  // with Cloud left unset.
  auto cloud = answer.ok() ? cloudFrom(*answer) : base::Result<std::optional<plistx::Dictionary>>(answer.error());
  if (cloud.ok()) {
    info.Cloud = std::move(*cloud);
  } else {
    info.CloudErr = base::Wrap(cloud.error(), "GetCloudConfiguration");
  }
  return info;
}

base::Result<MCInfo> ReadMC(lockdown::Client& client) {
  std::unique_ptr<base::Stream> stream = TRY(client.OpenService(kProfileService));
  auto info = readMC(*stream);
  // The stream is closed whether readMC succeeded or failed, before its result is handed back.
  stream->Close();
  return info;
}

}  // namespace services
