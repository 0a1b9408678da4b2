// The configuration-profile service: installed profiles and the device's
// cloud (enrolment) configuration.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/stream.h"
#include "lockdown/client.h"
#include "plistx/value.h"

namespace services {

inline constexpr const char* kProfileService = "com.apple.mobile.MCInstall";
inline constexpr std::chrono::seconds kProfileTimeout{30};

// One installed configuration profile.
struct Profile {
  std::string Identifier;
  std::string DisplayName;   // PayloadDisplayName
  std::string Organization;  // PayloadOrganization
  bool IsMDM = false;        // IsMDMProfile
  bool RemovalDisallowed = false;  // PayloadRemovalDisallowed
};

struct MCInfo {
  // OrderedIdentifiers first, in their order; then profiles that only the
  // metadata names.
  std::vector<Profile> Profiles;
  // The cloud configuration; unset when the device sent none or an empty one.
  std::optional<plistx::Dictionary> Cloud;
  // The whole answer to the profile-list request, for the raw report.
  plistx::Dictionary RawProfiles;
};

// Returns the profiles and cloud configuration. Fails with the lockdown
// error when the service cannot be opened, or the stream's error when the
// profile list cannot be read; a failed cloud-configuration request only
// leaves Cloud unset.
base::Result<MCInfo> ReadMC(lockdown::Client& client);

// The conversation on an open profile-service stream.
base::Result<MCInfo> readMC(base::Stream& stream);

// Builds the profile list out of a GetProfileList answer.
std::vector<Profile> profilesFrom(const plistx::Dictionary& answer);

}  // namespace services
