// The iCloud state of the overview: which kinds of data sync with iCloud,
// and the iCloud backup.
#include <algorithm>

#include "inspect/overview/overview.h"
#include "inspect/text/time_text.h"
#include "inspect/checks/view.h"
#include "locales/format.h"

namespace inspect {
namespace {

struct syncKey {
  const char* key;
  const char* message;
};
// The sync class keys of the data_sync domain, each paired with the message key of its localised
// name. This order is the order of ICloud::Classes.
constexpr syncKey kSyncClasses[] = {
    {"Contacts", "iCloudContacts"}, {"Calendars", "iCloudCalendars"}, {"Bookmarks", "iCloudSafari"},
    {"Notes", "iCloudNotes"}};

bool syncsWithICloud(const plistx::Dictionary& entry) {
  const plistx::Value* sources = plistx::Get(entry, "Sources");
  const plistx::Array* list = sources ? sources->AsArray() : nullptr;
  if (!list) return false;
  // A class counts as synced when any element of Sources is exactly the string "iCloud".
  // Non-string elements are skipped, and a missing or non-array Sources means not synced.
  return std::any_of(list->begin(), list->end(), [](const plistx::Value& s) {
    const std::string* text = s.AsString();
    return text && *text == "iCloud";
  });
}

// A date value as it is; a positive number as seconds since 2001-01-01 UTC;
// anything else the zero time.
Time lastBackup(const plistx::Value* v) {
  // A date that TimeFromPlist cannot convert also gives the zero time.
  if (v && v->IsDate()) return TimeFromPlist(v->AsDate()->seconds).value_or(Time{});
  std::optional<int64_t> seconds = NumberOf(v);
  if (!seconds || *seconds <= 0) return Time{};
  return TimeFromPlist(static_cast<double>(*seconds)).value_or(Time{});
}

}  // namespace

bool ICloud::On() const {
  // A class that is reported but not synced does not count, and neither does a backup flag that
  // was read as false.
  return Backup || std::any_of(Classes.begin(), Classes.end(), [](const SyncClass& c) { return c.On; });
}

std::optional<ICloud> parseICloud(std::string_view lang, const RawData& raw) {
  view v(raw);
  ICloud ic;
  bool anyKnown = false;
  for (const syncKey& sk : kSyncClasses) {
    const plistx::Dictionary* entry = plistx::Dict(v.domainValue("com.apple.mobile.data_sync", sk.key));
    // On needs the class to be present and synced. Known is set whenever the class dictionary
    // exists, even with no iCloud source.
    SyncClass c{locales::Format(lang, sk.message), entry && syncsWithICloud(*entry), entry != nullptr};
    anyKnown = anyKnown || c.Known;
    ic.Classes.push_back(std::move(c));
  }
  if (std::optional<bool> backup = v.domainBool("com.apple.mobile.backup", "CloudBackupEnabled")) {
    ic.Backup = *backup;
    ic.HasBackup = true;
  }
  ic.LastBackup = lastBackup(v.domainValue("com.apple.mobile.backup", "LastCloudBackupDate"));
  // A backup date alone never keeps the result: with no class and no backup flag read, nothing is
  // returned.
  if (anyKnown || ic.HasBackup) return ic;
  return std::nullopt;
}

}  // namespace inspect
