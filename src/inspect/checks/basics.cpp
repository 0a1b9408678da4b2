// The Basics checks: model, kind of unit, sales region, production fusing,
// internal and beta builds, and storage.
#include <fmt/format.h>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

constexpr std::string_view kSoftwareBehavior = "com.apple.mobile.software_behavior";
constexpr std::string_view kInternalDomain = "com.apple.mobile.internal";
constexpr std::string_view kDiskUsage = "com.apple.disk_usage";

// It tests ASCII digits only, independent of locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A beta build number: digits, one capital letter, digits, and one
// lower-case letter at the end ("21A5248v").
bool isBetaBuild(std::string_view build) {
  // For example, "21A5248v" passes: the digits "21", the capital 'A', the digits "5248", then 'v'
  // as the last character. "21A5248" fails because no letter follows, and "21A5248ab" fails
  // because 'a' is not last.
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < build.size() && isDigit(build[i])) ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i >= build.size() || build[i] < 'A' || build[i] > 'Z') return false;
  ++i;
  if (!digits()) return false;
  // The lower-case letter must be exactly the final character.
  return i + 1 == build.size() && build[i] >= 'a' && build[i] <= 'z';
}

// Matches a "CH/" prefix in any letter case: "CH/A" and "ch/a" match, while "CHA" and "CN/A" do
// not.
bool startsWithChina(std::string_view region) {
  return region.size() >= 3 && (region[0] == 'C' || region[0] == 'c') && (region[1] == 'H' || region[1] == 'h') &&
         region[2] == '/';
}

}  // namespace

void analysis::basics() {
  auto check = [&](std::string_view titleKey, Status status, std::string value = {}, std::string detail = {}) {
    add(KeyedCheck(lang, "categoryBasic", titleKey, status, std::move(value), std::move(detail)));
  };

  if (productType.empty()) {
    check("checkModel", Status::Unknown, {}, m.KeyNotRead("ProductType"));
  } else {
    // This reads r.Summary.Marketing, so summary() must already have run.
    std::string value = m.ValueWithCode(r.Summary.Marketing, productType);
    if (known) {
      check("checkModel", Status::Pass, std::move(value));
    } else {
      check("checkModel", Status::Info, std::move(value), m.ModelNotInTable());
    }
  }

  UnitKind unit = UnitKindOf(modelNumber, lang);
  // Only the label is shown when no model number was read. Otherwise the label, model number and
  // region are shown, e.g. "label · MQ8N3" followed by the region code.
  std::string unitValue = modelNumber.empty() ? unit.Label : unit.Label + " · " + modelNumber + regionInfo;
  check("checkUnitType", unit.Status, std::move(unitValue), std::move(unit.Detail));

  if (regionInfo.empty()) {
    check("checkRegion", Status::Unknown, {}, m.KeyNotRead("RegionInfo"));
  } else if (std::optional<std::string> name = RegionName(regionInfo, lang)) {
    check("checkRegion", Status::Pass, m.ValueWithCode(*name, regionInfo));
  } else {
    check("checkRegion", Status::Info, regionInfo, m.RegionNotInTable());
  }

  std::optional<bool> chinaBrick = v.domainBool(kSoftwareBehavior, "ChinaBrick");
  // Runs only when both the flag and the region were read. It passes when ChinaBrick is true
  // exactly for a "CH/" region, so "CH/A" with ChinaBrick false gives a warning.
  if (chinaBrick && !regionInfo.empty()) {
    std::string flag = *chinaBrick ? "true" : "false";
    if (*chinaBrick == startsWithChina(regionInfo)) {
      check("checkRegionConsistency", Status::Pass, m.ValueConsistent(), m.RegionChinaBrick(regionInfo, flag));
    } else {
      check("checkRegionConsistency", Status::Warn, m.ValueInconsistent(),
            m.RegionChinaBrickMismatch(regionInfo, flag));
    }
  }

  std::optional<bool> production = v.boolean("ProductionSOC");
  if (!production) {
    check("checkProductionChip", Status::Unknown, {}, m.KeyNotRead("ProductionSOC"));
  } else if (*production) {
    check("checkProductionChip", Status::Pass, m.ProductionChipYes(), "ProductionSOC = true");
  } else {
    check("checkProductionChip", Status::Fail, m.ProductionChipNo(), m.ProductionChipNoDetail());
  }

  // When IsInternal is absent, no internal check is added at all.
  if (std::optional<bool> internal = v.domainBool(kInternalDomain, "IsInternal")) {
    if (*internal) {
      check("checkInternal", Status::Fail, m.InternalApple(), "com.apple.mobile.internal IsInternal = true");
    } else {
      check("checkInternal", Status::Pass, m.ValueNo());
    }
  }

  std::string version = v.str("ProductVersion");
  std::string build = v.str("BuildVersion");
  if (version.empty()) {
    check("checkSystemVersion", Status::Unknown);
  } else if (isBetaBuild(build)) {
    check("checkSystemVersion", Status::Info, fmt::format("iOS {} ({})", version, build), m.BetaBuildDetail());
  } else {
    check("checkSystemVersion", Status::Pass, fmt::format("iOS {} ({})", version, build));
  }

  std::string release = v.str("ReleaseType");
  // An empty ReleaseType adds no check. "Internal" and "NonUI" fail, "Beta" and any other value
  // give Info.
  if (release == "Beta") {
    check("checkReleaseType", Status::Info, release, m.ReleaseBetaDetail());
  } else if (release == "Internal" || release == "NonUI") {
    check("checkReleaseType", Status::Fail, release, m.ReleaseInternalDetail(release));
  } else if (!release.empty()) {
    check("checkReleaseType", Status::Info, release, m.ReleaseOtherDetail(release));
  }

  std::optional<int64_t> bytes = v.domainNum(kDiskUsage, "TotalDiskCapacity");
  if (bytes && *bytes > 0) {
    // Decimal gigabytes are shown beside the nominal size: 128,000,000,000 bytes give a gb value
    // of 128.0.
    double gb = static_cast<double>(*bytes) / 1e9;
    check("checkStorage", Status::Pass,
          m.Format("storageValue", {{"nominal", NominalCapacity(*bytes)}, {"gb", gb}}));
  } else {
    check("checkStorage", Status::Unknown, {}, m.KeyNotRead("TotalDiskCapacity"));
  }
}

}  // namespace inspect
