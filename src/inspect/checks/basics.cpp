// The Basics checks: model, kind of unit, sales region, production fusing,
// internal and beta builds, and storage.
#include <fmt/format.h>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

constexpr std::string_view kSoftwareBehavior = "com.apple.mobile.software_behavior";
constexpr std::string_view kInternalDomain = "com.apple.mobile.internal";
constexpr std::string_view kDiskUsage = "com.apple.disk_usage";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A beta build number: digits, one capital letter, digits, and one
// lower-case letter at the end ("21A5248v").
bool isBetaBuild(std::string_view build) {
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
  return i + 1 == build.size() && build[i] >= 'a' && build[i] <= 'z';
}

bool startsWithChina(std::string_view region) {
  return region.size() >= 3 && (region[0] == 'C' || region[0] == 'c') && (region[1] == 'H' || region[1] == 'h') &&
         region[2] == '/';
}

}  // namespace

void analysis::basics() {
  const std::string category = m.CategoryBasic();
  auto check = [&](std::string title, Status status, std::string value = {}, std::string detail = {}) {
    add(MakeCheck(category, std::move(title), status, std::move(value), std::move(detail)));
  };

  if (productType.empty()) {
    check(m.CheckModel(), Status::Unknown, {}, m.KeyNotRead("ProductType"));
  } else {
    std::string value = m.ValueWithCode(r.Summary.Marketing, productType);
    if (known) {
      check(m.CheckModel(), Status::Pass, std::move(value));
    } else {
      check(m.CheckModel(), Status::Info, std::move(value), m.ModelNotInTable());
    }
  }

  UnitKind unit = UnitKindOf(modelNumber, lang);
  std::string unitValue = modelNumber.empty() ? unit.Label : unit.Label + " · " + modelNumber + regionInfo;
  check(m.CheckUnitType(), unit.Status, std::move(unitValue), std::move(unit.Detail));

  if (regionInfo.empty()) {
    check(m.CheckRegion(), Status::Unknown, {}, m.KeyNotRead("RegionInfo"));
  } else if (std::optional<std::string> name = RegionName(regionInfo, lang)) {
    check(m.CheckRegion(), Status::Pass, m.ValueWithCode(*name, regionInfo));
  } else {
    check(m.CheckRegion(), Status::Info, regionInfo, m.RegionNotInTable());
  }

  std::optional<bool> chinaBrick = v.domainBool(kSoftwareBehavior, "ChinaBrick");
  if (chinaBrick && !regionInfo.empty()) {
    std::string flag = *chinaBrick ? "true" : "false";
    if (*chinaBrick == startsWithChina(regionInfo)) {
      check(m.CheckRegionConsistency(), Status::Pass, m.ValueConsistent(), m.RegionChinaBrick(regionInfo, flag));
    } else {
      check(m.CheckRegionConsistency(), Status::Warn, m.ValueInconsistent(),
            m.RegionChinaBrickMismatch(regionInfo, flag));
    }
  }

  std::optional<bool> production = v.boolean("ProductionSOC");
  if (!production) {
    check(m.CheckProductionChip(), Status::Unknown, {}, m.KeyNotRead("ProductionSOC"));
  } else if (*production) {
    check(m.CheckProductionChip(), Status::Pass, m.ProductionChipYes(), "ProductionSOC = true");
  } else {
    check(m.CheckProductionChip(), Status::Fail, m.ProductionChipNo(), m.ProductionChipNoDetail());
  }

  if (std::optional<bool> internal = v.domainBool(kInternalDomain, "IsInternal")) {
    if (*internal) {
      check(m.CheckInternal(), Status::Fail, m.InternalApple(), "com.apple.mobile.internal IsInternal = true");
    } else {
      check(m.CheckInternal(), Status::Pass, m.ValueNo());
    }
  }

  std::string version = v.str("ProductVersion");
  std::string build = v.str("BuildVersion");
  if (version.empty()) {
    check(m.CheckSystemVersion(), Status::Unknown);
  } else if (isBetaBuild(build)) {
    check(m.CheckSystemVersion(), Status::Info, fmt::format("iOS {} ({})", version, build), m.BetaBuildDetail());
  } else {
    check(m.CheckSystemVersion(), Status::Pass, fmt::format("iOS {} ({})", version, build));
  }

  std::string release = v.str("ReleaseType");
  if (release == "Beta") {
    check(m.CheckReleaseType(), Status::Info, release, m.ReleaseBetaDetail());
  } else if (release == "Internal" || release == "NonUI") {
    check(m.CheckReleaseType(), Status::Fail, release, m.ReleaseInternalDetail(release));
  } else if (!release.empty()) {
    check(m.CheckReleaseType(), Status::Info, release, m.ReleaseOtherDetail(release));
  }

  std::optional<int64_t> bytes = v.domainNum(kDiskUsage, "TotalDiskCapacity");
  if (bytes && *bytes > 0) {
    double gb = static_cast<double>(*bytes) / 1e9;
    check(m.CheckStorage(), Status::Pass,
          m.Format("storageValue", {{"nominal", NominalCapacity(*bytes)}, {"gb", gb}}));
  } else {
    check(m.CheckStorage(), Status::Unknown, {}, m.KeyNotRead("TotalDiskCapacity"));
  }
}

}  // namespace inspect
