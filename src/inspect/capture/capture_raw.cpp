/*
 * Turns RawData into the "Raw" dictionary of a capture and back. EncodeRaw writes each field
 * through small writers that put texts through TextValue, times as nanosecond counts and errors
 * through EncodeError, and it leaves out optional fields that are unset. DecodeRaw reads the
 * fields back in a fixed order through readers that carry a path such as "Raw.Apps[2].Name". The
 * first missing or wrong-kind field stops the decode with a Damaged error naming that path. An
 * absent key restores an optional field as unset, while an absent required key is damaged.
 */
#include "inspect/capture/capture_raw.h"

#include "inspect/capture/capture_codec.h"

namespace inspect::capture {
namespace {

using plistx::Array;
using plistx::Dictionary;
using plistx::Value;

// Nanoseconds since 1970 as a signed 64-bit count, which covers about 292 years either side of
// 1970.
int64_t nanoseconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// duration_cast to the clock's own tick truncates toward zero when that tick is coarser than a
// nanosecond: with microsecond ticks, 1999 ns reads back as 1 µs.
std::chrono::system_clock::time_point fromNanoseconds(int64_t ns) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
}

// Takes any container of std::string, so both vectors and the PartsFailed collection use it. Each
// item may become a string or data.
Array texts(const auto& items) {
  Array out;
  for (const std::string& item : items) out.push_back(TextValue(item));
  return out;
}

// Copies name-to-dictionary pairs into one dictionary under the same names, and DecodeRaw's
// dictMap reverses it.
Dictionary dictionaries(const std::map<std::string, Dictionary>& map) {
  Dictionary out;
  for (const auto& [name, d] : map) out[name] = d;
  return out;
}

// All five fields are always written, and readApps treats each of them as required.
Value app(const services::App& a) {
  return Dictionary{{"BundleID", TextValue(a.BundleID)}, {"Name", TextValue(a.Name)},
                    {"Version", TextValue(a.Version)},   {"Type", TextValue(a.Type)},
                    {"DiskUsage", a.DiskUsage}};
}

// Cloud and CloudErr get entries only when set, so the reader restores their absence. Profiles and
// RawProfiles are always written.
Value mc(const services::MCInfo& info) {
  Array profiles;
  for (const services::Profile& p : info.Profiles) {
    profiles.push_back(Dictionary{{"Identifier", TextValue(p.Identifier)},
                                  {"DisplayName", TextValue(p.DisplayName)},
                                  {"Organization", TextValue(p.Organization)},
                                  {"IsMDM", p.IsMDM},
                                  {"RemovalDisallowed", p.RemovalDisallowed}});
  }
  Dictionary out{{"Profiles", std::move(profiles)}, {"RawProfiles", info.RawProfiles}};
  if (info.Cloud) out["Cloud"] = *info.Cloud;
  // An unread cloud configuration must stay unread when loaded again, or it
  // would read as "none sent".
  if (info.CloudErr) out["CloudErr"] = EncodeError(*info.CloudErr);
  return out;
}

// Date goes in as a nanosecond count, and readAnalytics turns it back with fromNanoseconds.
Value analytics(const services::AnalyticsBattery& a) {
  Dictionary values;
  for (const auto& [name, number] : a.Values) values[name] = number;
  return Dictionary{{"File", TextValue(a.File)}, {"Date", nanoseconds(a.Date)}, {"Values", std::move(values)}};
}

// Listing and Total are written as lists of {Dir, …} entries instead of dictionaries keyed by
// directory. Property-list keys are strings, while TextValue may need to store a directory name as
// data.
Value scan(const services::AnalyticsScan& s) {
  Array listing, total;
  for (const auto& [dir, names] : s.Listing) listing.push_back(Dictionary{{"Dir", TextValue(dir)}, {"Names", texts(names)}});
  for (const auto& [dir, count] : s.Total) total.push_back(Dictionary{{"Dir", TextValue(dir)}, {"Count", count}});
  return Dictionary{{"MoveErr", TextValue(s.MoveErr)},
                    {"Listing", std::move(listing)},
                    {"Total", std::move(total)},
                    {"Read", texts(s.Read)}};
}

// Each tag gets its own entry for the same reason, with its bytes written as data.
Value sysCfg(const syscfg::Entries& entries) {
  Array out;
  for (const auto& [tag, bytes] : entries) out.push_back(Dictionary{{"Tag", TextValue(tag)}, {"Value", bytes}});
  return out;
}

// Unset optional errors and dictionaries get no entry at all, and DecodeRaw reads an absent key
// back as unset.
void putError(Dictionary& out, const char* key, const std::optional<base::Error>& err) {
  if (err) out[key] = EncodeError(*err);
}

void putDict(Dictionary& out, const char* key, const std::optional<Dictionary>& d) {
  if (d) out[key] = *d;
}

// ---- Reading. Each reader names the field it looks at, so that a damaged
// capture says where.

std::string at(std::string_view where, std::string_view key) { return std::string(where) + "." + std::string(key); }
// Path of a list element: at("Raw.Apps", 2) gives "Raw.Apps[2]", while the string overload adds
// ".key".
std::string at(std::string_view where, size_t index) { return std::string(where) + "[" + std::to_string(index) + "]"; }

// Fetches a required entry. The typed readers below go through it, so their "missing" and "not a
// …" errors name the same path.
base::Result<const Value*> need(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = plistx::Get(d, key);
  if (!v) return Damaged(at(where, key), "missing");
  return v;
}

base::Result<const Dictionary*> dictAt(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = TRY(need(d, key, where));
  if (!v->IsDict()) return Damaged(at(where, key), "not a dictionary");
  return v->AsDict();
}

base::Result<const Array*> arrayAt(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = TRY(need(d, key, where));
  if (!v->IsArray()) return Damaged(at(where, key), "not a list");
  return v->AsArray();
}

// Callers loop i below items.size(), so the index is in range, and only the element's kind is
// checked here.
base::Result<const Dictionary*> entryAt(const Array& items, size_t i, std::string_view where) {
  if (!items[i].IsDict()) return Damaged(at(where, i), "not a dictionary");
  return items[i].AsDict();
}

// Missing values are left to ReadText, which accepts a string or data and reports a missing entry
// itself.
base::Result<std::string> textAt(const Dictionary& d, std::string_view key, std::string_view where) {
  return ReadText(plistx::Get(d, key), at(where, key));
}

base::Result<int64_t> intAt(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = TRY(need(d, key, where));
  if (!v->IsInteger()) return Damaged(at(where, key), "not a number");
  return plistx::Int(*v);
}

base::Result<bool> boolAt(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = TRY(need(d, key, where));
  if (!v->IsBool()) return Damaged(at(where, key), "not a boolean");
  return plistx::Bool(*v);
}

// Each element is reported under its own path, e.g. "Raw.PartsFailed[3]".
base::Result<std::vector<std::string>> textsAt(const Dictionary& d, std::string_view key, std::string_view where) {
  const Array* items = TRY(arrayAt(d, key, where));
  std::vector<std::string> out;
  for (size_t i = 0; i < items->size(); ++i) out.push_back(TRY(ReadText(&(*items)[i], at(at(where, key), i))));
  return out;
}

// An absent key gives an unset optional, and a present key that is not a dictionary is damaged,
// not ignored.
base::Result<std::optional<Dictionary>> optDict(const Dictionary& d, std::string_view key, std::string_view where) {
  if (!plistx::Get(d, key)) return std::optional<Dictionary>();
  return std::optional<Dictionary>(*TRY(dictAt(d, key, where)));
}

base::Result<std::optional<base::Error>> optError(const Dictionary& d, std::string_view key, std::string_view where) {
  const Value* v = plistx::Get(d, key);
  if (!v) return std::optional<base::Error>();
  return std::optional<base::Error>(TRY(DecodeError(*v, at(where, key))).error);
}

// Every value of the named dictionary must itself be a dictionary, and a bad one is reported as
// where.key.name.
base::Result<std::map<std::string, Dictionary>> dictMap(const Dictionary& d, std::string_view key,
                                                        std::string_view where) {
  const Dictionary* map = TRY(dictAt(d, key, where));
  std::map<std::string, Dictionary> out;
  for (const auto& [name, value] : *map) {
    if (!value.IsDict()) return Damaged(at(at(where, key), name.view()), "not a dictionary");
    out[name.str()] = *value.AsDict();
  }
  return out;
}

// Fields are read one TRY at a time in a fixed order, so the error names the first bad field of
// the first bad app.
base::Result<std::vector<services::App>> readApps(const Dictionary& d, std::string_view where) {
  const Array* items = TRY(arrayAt(d, "Apps", where));
  std::vector<services::App> out;
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string w = at(at(where, "Apps"), i);
    const Dictionary* e = TRY(entryAt(*items, i, at(where, "Apps")));
    // One TRY per statement: leaving a braced initializer half made would
    // skip the destructors of the members already built.
    services::App app;
    app.BundleID = TRY(textAt(*e, "BundleID", w));
    app.Name = TRY(textAt(*e, "Name", w));
    app.Version = TRY(textAt(*e, "Version", w));
    app.Type = TRY(textAt(*e, "Type", w));
    app.DiskUsage = TRY(intAt(*e, "DiskUsage", w));
    out.push_back(std::move(app));
  }
  return out;
}

base::Result<services::MCInfo> readMC(const Dictionary& d, std::string_view where) {
  services::MCInfo info;
  const Array* items = TRY(arrayAt(d, "Profiles", where));
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string w = at(at(where, "Profiles"), i);
    const Dictionary* e = TRY(entryAt(*items, i, at(where, "Profiles")));
    services::Profile profile;
    profile.Identifier = TRY(textAt(*e, "Identifier", w));
    profile.DisplayName = TRY(textAt(*e, "DisplayName", w));
    profile.Organization = TRY(textAt(*e, "Organization", w));
    profile.IsMDM = TRY(boolAt(*e, "IsMDM", w));
    profile.RemovalDisallowed = TRY(boolAt(*e, "RemovalDisallowed", w));
    info.Profiles.push_back(std::move(profile));
  }
  // Cloud and CloudErr may be absent. RawProfiles is required, because mc always writes it.
  info.Cloud = TRY(optDict(d, "Cloud", where));
  info.CloudErr = TRY(optError(d, "CloudErr", where));
  info.RawProfiles = *TRY(dictAt(d, "RawProfiles", where));
  return info;
}

base::Result<services::AnalyticsBattery> readAnalytics(const Dictionary& d, std::string_view where) {
  services::AnalyticsBattery out;
  out.File = TRY(textAt(d, "File", where));
  out.Date = fromNanoseconds(TRY(intAt(d, "Date", where)));
  const Dictionary* values = TRY(dictAt(d, "Values", where));
  // Every value must be an integer, and one that is not is reported under Values.name.
  for (const auto& [name, number] : *values) {
    if (!number.IsInteger()) return Damaged(at(at(where, "Values"), name.view()), "not a number");
    out.Values[name.str()] = plistx::Int(number);
  }
  return out;
}

base::Result<services::AnalyticsScan> readScan(const Dictionary& d, std::string_view where) {
  services::AnalyticsScan out;
  out.MoveErr = TRY(textAt(d, "MoveErr", where));
  const Array* listing = TRY(arrayAt(d, "Listing", where));
  for (size_t i = 0; i < listing->size(); ++i) {
    const std::string w = at(at(where, "Listing"), i);
    const Dictionary* e = TRY(entryAt(*listing, i, at(where, "Listing")));
    // A Dir that appears twice keeps the entry read last, because assignment into the map replaces
    // the earlier one. The same holds for Total below.
    out.Listing[TRY(textAt(*e, "Dir", w))] = TRY(textsAt(*e, "Names", w));
  }
  const Array* total = TRY(arrayAt(d, "Total", where));
  for (size_t i = 0; i < total->size(); ++i) {
    const std::string w = at(at(where, "Total"), i);
    const Dictionary* e = TRY(entryAt(*total, i, at(where, "Total")));
    out.Total[TRY(textAt(*e, "Dir", w))] = TRY(intAt(*e, "Count", w));
  }
  out.Read = TRY(textsAt(d, "Read", where));
  return out;
}

base::Result<syscfg::Entries> readSysCfg(const Dictionary& d, std::string_view where) {
  const Array* items = TRY(arrayAt(d, "SysCfg", where));
  syscfg::Entries out;
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string w = at(at(where, "SysCfg"), i);
    const Dictionary* e = TRY(entryAt(*items, i, at(where, "SysCfg")));
    // Value must be data, as sysCfg writes it, so a text or number there is damaged. A repeated
    // Tag keeps the last value.
    const Value* bytes = TRY(need(*e, "Value", w));
    if (!bytes->IsData()) return Damaged(at(w, "Value"), "not data");
    out[TRY(textAt(*e, "Tag", w))] = *bytes->AsData();
  }
  return out;
}

// Shared reader for optional sub-records: an absent key gives unset and a non-dictionary is
// damaged. Otherwise read gets the entry's dictionary and the path where.key.
template <typename T, typename Read>
base::Result<std::optional<T>> optional(const Dictionary& d, std::string_view key, std::string_view where, Read read) {
  const Value* v = plistx::Get(d, key);
  if (!v) return std::optional<T>();
  if (!v->IsDict()) return Damaged(at(where, key), "not a dictionary");
  return std::optional<T>(TRY(read(*v->AsDict(), at(where, key))));
}

}  // namespace

// Required fields, including the Apps and Errors lists, are written even when empty, since
// DecodeRaw requires them. Each optional field appears only when set.
Dictionary EncodeRaw(const RawData& raw) {
  Dictionary out{{"UDID", TextValue(raw.UDID)},
                 {"Root", raw.Root},
                 {"Domains", dictionaries(raw.Domains)},
                 {"Parts", dictionaries(raw.Parts)},
                 {"PartsFailed", texts(raw.PartsFailed)}};
  putDict(out, "BatteryReg", raw.BatteryReg);
  putDict(out, "PlatformReg", raw.PlatformReg);
  putDict(out, "Gestalt", raw.Gestalt);
  putError(out, "GestaltErr", raw.GestaltErr);
  if (raw.SysCfg) out["SysCfg"] = sysCfg(*raw.SysCfg);
  putError(out, "SysCfgErr", raw.SysCfgErr);
  putDict(out, "DiagAll", raw.DiagAll);
  Array apps;
  for (const services::App& a : raw.Apps) apps.push_back(app(a));
  out["Apps"] = std::move(apps);
  putError(out, "AppsErr", raw.AppsErr);
  if (raw.AFC2) out["AFC2"] = *raw.AFC2;
  putError(out, "AFC2Err", raw.AFC2Err);
  if (raw.MC) out["MC"] = mc(*raw.MC);
  putError(out, "MCErr", raw.MCErr);
  if (raw.Analytics) out["Analytics"] = analytics(*raw.Analytics);
  if (raw.AnalyticsScan) out["AnalyticsScan"] = scan(*raw.AnalyticsScan);
  putError(out, "AnalyticsErr", raw.AnalyticsErr);
  Array errors;
  for (const base::Error& err : raw.Errors) errors.push_back(EncodeError(err));
  out["Errors"] = std::move(errors);
  return out;
}

// Decoding follows a fixed order and stops at the first failing field, so the error names the
// earliest damaged entry in that order, not all of them.
base::Result<RawData> DecodeRaw(const Dictionary& d) {
  const std::string_view w = "Raw";
  RawData raw;
  raw.UDID = TRY(textAt(d, "UDID", w));
  raw.Root = *TRY(dictAt(d, "Root", w));
  raw.Domains = TRY(dictMap(d, "Domains", w));
  raw.BatteryReg = TRY(optDict(d, "BatteryReg", w));
  raw.PlatformReg = TRY(optDict(d, "PlatformReg", w));
  raw.Gestalt = TRY(optDict(d, "Gestalt", w));
  raw.GestaltErr = TRY(optError(d, "GestaltErr", w));
  // SysCfg and AFC2 are not read through the optional<> helper. Their presence is tested here, and
  // the reader then requires the right kind.
  if (plistx::Get(d, "SysCfg")) raw.SysCfg = TRY(readSysCfg(d, w));
  raw.SysCfgErr = TRY(optError(d, "SysCfgErr", w));
  raw.DiagAll = TRY(optDict(d, "DiagAll", w));
  raw.Parts = TRY(dictMap(d, "Parts", w));
  for (std::string& name : TRY(textsAt(d, "PartsFailed", w))) raw.PartsFailed.insert(std::move(name));
  raw.Apps = TRY(readApps(d, w));
  raw.AppsErr = TRY(optError(d, "AppsErr", w));
  if (plistx::Get(d, "AFC2")) raw.AFC2 = TRY(boolAt(d, "AFC2", w));
  raw.AFC2Err = TRY(optError(d, "AFC2Err", w));
  raw.MC = TRY(optional<services::MCInfo>(d, "MC", w, readMC));
  raw.MCErr = TRY(optError(d, "MCErr", w));
  raw.Analytics = TRY(optional<services::AnalyticsBattery>(d, "Analytics", w, readAnalytics));
  raw.AnalyticsScan = TRY(optional<services::AnalyticsScan>(d, "AnalyticsScan", w, readScan));
  raw.AnalyticsErr = TRY(optError(d, "AnalyticsErr", w));
  const plistx::Array* errors = TRY(arrayAt(d, "Errors", w));
  // Each error is decoded under "Raw.Errors[i]", and one damaged error fails the whole decode.
  for (size_t i = 0; i < errors->size(); ++i) raw.Errors.push_back(TRY(DecodeError((*errors)[i], at("Raw.Errors", i))).error);
  return raw;
}

}  // namespace inspect::capture
