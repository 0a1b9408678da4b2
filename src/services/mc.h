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
  // The cloud configuration; unset when the device sent none or an empty one,
  // and when it could not be read.
  std::optional<plistx::Dictionary> Cloud;
  // Why the cloud configuration could not be read: the request failed, the
  // device answered with an error, or sent something other than a
  // dictionary. Unset when it was read, also when it held nothing, so that
  // "none sent" (not enrolled) stays apart from "not read" (unknown).
  std::optional<base::Error> CloudErr;
  // The whole answer to the profile-list request, for the raw report.
  plistx::Dictionary RawProfiles;
};

// Returns the profiles and cloud configuration. Fails with the lockdown
// error when the service cannot be opened, or the stream's error when the
// profile list cannot be read; a failed cloud-configuration request is kept
// in CloudErr and leaves Cloud unset.
base::Result<MCInfo> ReadMC(lockdown::Client& client);

// The conversation on an open profile-service stream.
base::Result<MCInfo> readMC(base::Stream& stream);

// The cloud configuration of a GetCloudConfiguration answer: none when the
// answer holds none or an empty one; an error when its Status is not
// "Acknowledged" or CloudConfiguration is not a dictionary.
base::Result<std::optional<plistx::Dictionary>> cloudFrom(const plistx::Dictionary& answer);

// Builds the profile list out of a GetProfileList answer.
std::vector<Profile> profilesFrom(const plistx::Dictionary& answer);

}  // namespace services
