// Signs of a jailbreak: known jailbreak and system-modification tools among
// the installed apps, and the afc2 service that only a jailbreak registers.
#include <array>
#include <utility>
#include <vector>

#include "inspect/checks/security_checks.h"

namespace inspect {

namespace {

// Bundle identifier → tool name; matched exactly, letter case included.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kJailbreakApps{{
    {"com.saurik.Cydia", "Cydia"},
    {"org.coolstar.SileoStore", "Sileo"},
    {"org.coolstar.sileo", "Sileo"},
    {"xyz.willy.Zebra", "Zebra"},
    {"me.apptapp.installer", "Installer"},
    {"com.opa334.TrollStore", "TrollStore"},
    {"com.opa334.Dopamine", "Dopamine"},
    {"com.tigisoftware.Filza", "Filza"},
    {"science.xnu.undecimus", "unc0ver"},
    {"com.electrateam.chimera", "Chimera"},
    {"org.coolstar.electra1141", "Electra"},
    {"org.coolstar.odyssey", "Odyssey"},
    {"kjc.loader", "checkra1n Loader"},
    {"com.samiiau.loader", "palera1n Loader"},
}};

std::string_view toolName(std::string_view bundleID) {
  for (const auto& [id, name] : kJailbreakApps) {
    if (id == bundleID) return name;
  }
  return {};
}

}  // namespace

void analysis::jailbreak() {
  r.AppCount = static_cast<int64_t>(raw.Apps.size());
  std::vector<std::string> tools;
  // A list cut short still counts: every tool in it was really installed.
  for (const services::App& app : raw.Apps) {
    const std::string_view tool = toolName(app.BundleID);
    if (tool.empty()) continue;
    r.Apps.push_back({app.BundleID, app.Name, app.Version, app.Type, m.JailbreakApp(tool)});
    tools.emplace_back(tool);
  }
  const bool afc2 = raw.AFC2 == true;
  const bool appsRead = !raw.AppsErr.has_value();
  const bool afc2Probed = raw.AFC2.has_value();
  constexpr std::string_view title = "checkJailbreak";
  if (afc2 || !tools.empty()) {
    const std::string apps = tools.empty() ? std::string() : m.JailbreakApps(m.JoinEnumeration(tools));
    add(sec::Make(*this, title, Status::Fail, m.JailbreakFound(),
                  m.JoinSentences({afc2 ? m.JailbreakAFC2() : std::string(), apps})));
  } else if (!appsRead && !afc2Probed) {
    add(sec::Make(*this, title, Status::Unknown, {}, m.JailbreakUnread()));
  } else if (!appsRead) {
    add(sec::Make(*this, title, Status::Unknown, m.ValueNotFoundIncomplete(), m.JailbreakNoApps()));
  } else if (!afc2Probed) {
    add(sec::Make(*this, title, Status::Unknown, m.ValueNotFoundIncomplete(), m.JailbreakNoAFC2()));
  } else {
    add(sec::Make(*this, title, Status::Pass, m.ValueNotFound(), m.JailbreakNone()));
  }
}

}  // namespace inspect
