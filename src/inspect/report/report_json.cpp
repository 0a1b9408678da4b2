// The JSON report: the command line's -json and the window's export.
#include <nlohmann/json.hpp>

#include "base/version.h"
#include "inspect/checks/report.h"
#include "inspect/text/time_text.h"

namespace inspect {
namespace {

using json = nlohmann::ordered_json;

// A list as an array, or null when it has no entries: nothing was filled in.
template <typename T, typename F>
json listOf(const std::vector<T>& items, F each) {
  // As a result, every list in the document, Checks and Errors included, is null rather than []
  // when empty, and a reader must accept both.
  if (items.empty()) return nullptr;
  json out = json::array();
  for (const T& item : items) out.push_back(each(item));
  return out;
}

json strings(const std::vector<std::string>& items) {
  return listOf(items, [](const std::string& s) { return json(s); });
}

json fields(const std::vector<Field>& items) {
  return listOf(items, [](const Field& f) { return json{{"Label", f.Label}, {"Value", f.Value}}; });
}

// A point in time as RFC 3339 text in UTC, or null when it was never set.
json timeJSON(Time t) { return IsZero(t) ? json(nullptr) : json(RFC3339(t)); }

// One reading of a comparison, or null when the check compares nothing.
json readingJSON(const Reading& r) {
  // A reading is null only when both texts are empty; an ID on its own does not keep it.
  if (r.Value.empty() && r.Date.empty()) return nullptr;
  // An empty Date becomes null, while Value stays a string even when it is empty.
  return json{{"Value", r.Value}, {"Date", r.Date.empty() ? json(nullptr) : json(r.Date)}, {"ID", r.ID}};
}

json summaryJSON(const Summary& s) {
  return json{{"DeviceName", s.DeviceName}, {"Marketing", s.Marketing}, {"ProductType", s.ProductType},
              {"Capacity", s.Capacity},     {"Color", s.Color},         {"ColorName", s.ColorName},
              {"ColorHex", s.ColorHex},     {"IOS", s.IOS},             {"Region", s.Region},
              {"ModelNumber", s.ModelNumber}, {"Serial", s.Serial},     {"IMEI", s.IMEI}};
}

// Besides the stored fields, Health, ShownHealth and HealthSource are computed here, with the
// second written under the key HealthShown; Made and LogDate become null when zero.
json batteryJSON(const std::optional<Battery>& battery) {
  if (!battery) return nullptr;
  const Battery& b = *battery;
  return json{{"Present", b.Present},
              {"DesignCapacity", b.DesignCapacity},
              {"MaxCapacity", b.MaxCapacity},
              {"HealthPercent", b.HealthPercent},
              {"SystemHealth", b.SystemHealth},
              {"CycleCount", b.CycleCount},
              {"CurrentPercent", b.CurrentPercent},
              {"TemperatureC", b.TemperatureC},
              {"VoltageMV", b.VoltageMV},
              {"AmperageMA", b.AmperageMA},
              {"IsCharging", b.IsCharging},
              {"ExternalPower", b.ExternalPower},
              {"Serial", b.Serial},
              {"Maker", b.Maker},
              {"Made", timeJSON(b.Made)},
              {"CurrentMAh", b.CurrentMAh},
              {"HasCurrentMAh", b.HasCurrentMAh},
              {"BootVoltageMV", b.BootVoltageMV},
              {"AtWarnLevel", b.AtWarnLevel},
              {"AtCriticalLevel", b.AtCriticalLevel},
              {"HasWarnLevel", b.HasWarnLevel},
              {"HasCriticalLevel", b.HasCriticalLevel},
              {"HasCycleCount", b.HasCycleCount},
              {"HasTemperature", b.HasTemperature},
              {"HasDesign", b.HasDesign},
              {"HasMax", b.HasMax},
              {"HasCurrentLevel", b.HasCurrentLevel},
              {"GaugeCycleCount", b.GaugeCycleCount},
              {"HasGaugeCycles", b.HasGaugeCycles},
              {"LogHealth", b.LogHealth},
              {"LogCycles", b.LogCycles},
              {"HasLogCycles", b.HasLogCycles},
              {"CyclesFromLog", b.CyclesFromLog},
              {"ResistanceMetric", b.ResistanceMetric},
              {"LogDate", timeJSON(b.LogDate)},
              {"LogFile", b.LogFile},
              {"LogNote", b.LogNote},
              {"Health", b.Health()},
              {"HealthShown", b.ShownHealth()},
              {"HealthSource", b.HealthSource()},
              {"LogPredates", b.LogPredates}};
}

json reportJSON(const Report& r) {
  // ordered_json keeps keys in insertion order, so the document's keys appear exactly in the order
  // assigned below.
  json out;
  out["version"] = base::kVersion;  // the program's, which wrote the report
  out["Lang"] = r.Lang;
  // A zero report time gives null, while the previous inspection's time is formatted whatever its
  // value.
  out["Time"] = IsZero(r.Time) ? json(nullptr) : json(RFC3339Local(r.Time));
  // An empty CaptureFile marks a live device; otherwise the capture's file name is recorded.
  out["Source"] = r.CaptureFile.empty() ? json{{"Kind", "device"}} : json{{"Kind", "capture"}, {"File", r.CaptureFile}};
  out["UDID"] = r.UDID;
  out["PreviousInspection"] =
      r.Previous ? json{{"ID", r.Previous->ID}, {"Time", RFC3339Local(r.Previous->Time)}, {"Station", r.Previous->Station}}
                 : json(nullptr);
  out["Summary"] = summaryJSON(r.Summary);
  // An empty Fields list inside a section also becomes null, through fields.
  out["Sections"] = listOf(r.Sections, [](const Section& s) {
    return json{{"Title", s.Title}, {"Note", s.Note}, {"Fields", fields(s.Fields)}};
  });
  out["Battery"] = batteryJSON(r.Battery);
  out["Apps"] = listOf(r.Apps, [](const AppEntry& a) {
    return json{{"BundleID", a.BundleID}, {"Name", a.Name}, {"Version", a.Version}, {"Type", a.Type},
                {"Reason", a.Reason}};
  });
  out["AppCount"] = r.AppCount;
  out["Profiles"] = listOf(r.Profiles, [](const ProfileEntry& p) {
    return json{{"Identifier", p.Identifier}, {"Name", p.Name}, {"Organization", p.Organization}, {"MDM", p.MDM}};
  });
  out["Manual"] = strings(r.Manual);
  out["Errors"] = strings(r.Errors);
  out["Raw"] = listOf(r.Raw, [](const RawGroup& g) { return json{{"Source", g.Source}, {"Items", fields(g.Items)}}; });
  // r is captured so that StatusLabel can render each status in the report's language beside the
  // StatusString code.
  out["Checks"] = listOf(r.Checks, [&](const Check& c) {
    return json{{"Category", c.Category},
                {"Title", c.Title},
                {"Value", c.Value},
                {"Status", StatusString(c.Status)},
                {"StatusText", StatusLabel(c.Status, r.Lang)},
                {"Detail", c.Detail},
                {"CategoryKey", c.CategoryKey},
                {"TitleKey", c.TitleKey},
                {"Factory", readingJSON(c.Factory)},
                {"Read", readingJSON(c.Read)}};
  });
  // Only the first member of Verdict's pair goes into the document.
  out["Verdict"] = r.Verdict().first;
  out["VerdictCode"] = r.VerdictCode();
  // IssueTexts goes through strings, so a report with no issues gives null.
  out["Issues"] = strings(r.IssueTexts());
  return out;
}

// The escapes beyond what the encoder writes: "<", ">" and "&", so that the
// document can sit inside HTML; DEL and the C1 controls; the line and
// paragraph separators; and the bidirectional overrides, so that a device
// text cannot steer a terminal that shows the document. The encoder's output
// is valid UTF-8 and these characters can only stand inside strings, where
// \uXXXX means the same character.
std::string escapeMore(const std::string& doc) {
  std::string out;
  out.reserve(doc.size());
  auto escape = [&](unsigned cp) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(cp >> shift) & 0xf];
  };
  for (size_t i = 0; i < doc.size(); ++i) {
    auto b = static_cast<unsigned char>(doc[i]);
    if (b == '<' || b == '>' || b == '&' || b == 0x7f) {
      escape(b);
    } else if (b == 0xc2 && i + 1 < doc.size() && (static_cast<unsigned char>(doc[i + 1]) & 0xe0) == 0x80) {
      escape(static_cast<unsigned char>(doc[++i]));
    } else if (b == 0xe2 && i + 2 < doc.size() && (doc[i + 1] == '\x80' || doc[i + 1] == '\x81')) {
      unsigned cp = 0x2000 + ((static_cast<unsigned char>(doc[i + 1]) & 0x3f) << 6) +
                    (static_cast<unsigned char>(doc[i + 2]) & 0x3f);
      // The escaped ranges are U+2028 to U+202E (line and paragraph separators, embeddings and
      // overrides) and U+2066 to U+2069 (isolates).
      bool steers = (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
      if (steers) {
        escape(cp);
        i += 2;
      } else {
        // Only the lead byte is copied here; the trailing bytes match no branch and are copied by
        // the next iterations.
        out += doc[i];
      }
    } else {
      out += doc[i];
    }
  }
  return out;
}

}  // namespace

base::Result<std::string> Report::JSON() const {
  try {
    // The dump uses an indent of two spaces, keeps non-ASCII as UTF-8, and replaces invalid UTF-8
    // in strings with U+FFFD instead of throwing, which gives escapeMore the valid UTF-8 it
    // expects.
    std::string doc = reportJSON(*this).dump(2, ' ', false, json::error_handler_t::replace);
    return escapeMore(doc);
  } catch (const std::exception& e) {
    // Any exception from building or dumping becomes an error result prefixed "json: ".
    return base::Error(std::string("json: ") + e.what());
  }
}

}  // namespace inspect
