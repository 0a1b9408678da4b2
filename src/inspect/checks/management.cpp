// Supervision and management: the chaperone domain, the configuration
// profiles and the cloud (enrolment) configuration.
#include <vector>

#include "inspect/checks/security_checks.h"

namespace inspect::sec {

namespace {

// The cloud configuration when it was read and holds one.
const plistx::Dictionary* cloudOf(const analysis& a) {
  return a.raw.MC && a.raw.MC->Cloud ? &*a.raw.MC->Cloud : nullptr;
}

// Whether the cloud configuration could not be read: the profile service
// failed altogether, or only its cloud-configuration request did. Only a
// configuration that was read (also as none or empty) can say "not
// enrolled".
bool cloudUnread(const analysis& a) { return !a.raw.MC || a.raw.MC->CloudErr.has_value(); }

std::optional<bool> cloudBool(const plistx::Dictionary* cloud, std::string_view key) {
  const plistx::Value* v = cloud ? plistx::Get(*cloud, key) : nullptr;
  if (v == nullptr || !v->IsBool()) return std::nullopt;
  return plistx::Bool(*v);
}

std::string cloudText(const plistx::Dictionary* cloud, std::string_view key) {
  return cloud ? TrimmedText(plistx::Get(*cloud, key)) : std::string();
}

// The organisation enrolled the device through Automated Device Enrollment.
bool enrolled(const plistx::Dictionary* cloud) {
  return !cloudText(cloud, "OrganizationName").empty() || !cloudText(cloud, "ConfigurationURL").empty() ||
         cloudBool(cloud, "IsMDMUnremovable") == true || cloudBool(cloud, "IsMandatory") == true;
}

// "{value} · {organisation}", or the value alone without an organisation.
std::string withOrganization(std::string value, const std::string& organization) {
  return organization.empty() ? value : value + " · " + organization;
}

void mdmCheck(analysis& a, const std::vector<ProfileEntry>& mdm) {
  const plistx::Dictionary* cloud = cloudOf(a);
  constexpr std::string_view title = "checkMDM";
  if (enrolled(cloud)) {
    a.add(Make(a, title, Status::Fail, withOrganization(a.m.MdmEnrolled(), cloudText(cloud, "OrganizationName")),
               a.m.MdmEnrolledDetail()));
  } else if (!mdm.empty()) {
    // An unread cloud configuration could still hide an enrolment, which
    // would make this a failure: say so.
    std::string detail = a.m.MdmProfileDetail();
    if (cloudUnread(a)) detail = a.m.JoinSentences(detail, a.m.MdmCloudUnreadNote());
    a.add(Make(a, title, Status::Warn, withOrganization(a.m.MdmProfile(mdm.front().Name), mdm.front().Organization),
               detail));
  } else if (cloudUnread(a)) {
    a.add(Make(a, title, Status::Unknown, a.m.ValueNotFoundIncomplete(), a.m.MdmCloudUnread()));
  } else {
    a.add(Make(a, title, Status::Pass, a.m.ValueNotFound()));
  }
}

void profilesCheck(analysis& a) {
  const std::vector<ProfileEntry>& profiles = a.r.Profiles;
  if (profiles.empty()) {
    a.add(Make(a, "checkProfiles", Status::Pass, a.m.ValueNone()));
    return;
  }
  std::vector<std::string> names;
  for (const ProfileEntry& p : profiles) names.push_back(p.Name.empty() ? p.Identifier : p.Name);
  a.add(Make(a, "checkProfiles", Status::Info, a.m.ProfileCount(static_cast<int64_t>(profiles.size())),
             a.m.JoinEnumeration(names)));
}

}  // namespace

void supervision(analysis& a) {
  std::optional<bool> supervised = a.v.domainBool("com.apple.mobile.chaperone", "DeviceIsChaperoned");
  // The cloud configuration's word counts when it says supervised, or when
  // the device itself said nothing.
  if (std::optional<bool> cloud = cloudBool(cloudOf(a), "IsSupervised"); cloud && (*cloud || !supervised)) {
    supervised = cloud;
  }
  constexpr std::string_view title = "checkSupervision";
  if (supervised == true) {
    a.add(Make(a, title, Status::Warn, a.m.Supervised(), a.m.SupervisedDetail()));
  } else if (cloudUnread(a)) {
    // An unread cloud configuration may hold IsSupervised true, which
    // outweighs the device's false (an erased phone of an organisation
    // reports it so): neither answer alone says "not supervised".
    a.add(Make(a, title, Status::Unknown, {},
               supervised ? a.m.SupervisionCloudUnreadNot() : a.m.SupervisionCloudUnread()));
  } else if (!supervised) {
    a.add(Make(a, title, Status::Unknown));
  } else {
    a.add(Make(a, title, Status::Pass, a.m.NotSupervised()));
  }
}

void management(analysis& a) {
  if (!a.raw.MC) {
    a.add(Make(a, "checkMDM", Status::Unknown, {}, a.m.ProfilesUnread()));
    return;
  }
  std::vector<ProfileEntry> mdm;
  for (const services::Profile& p : a.raw.MC->Profiles) {
    a.r.Profiles.push_back({p.Identifier, p.DisplayName, p.Organization, p.IsMDM});
    if (p.IsMDM) mdm.push_back(a.r.Profiles.back());
  }
  mdmCheck(a, mdm);
  profilesCheck(a);
}

}  // namespace inspect::sec
