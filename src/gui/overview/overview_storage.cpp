// The storage card and the storage dialog of the overview.
#include <cmath>

#include "gui/overview/overview_maps.h"
#include "gui/overview/overview_texts.h"
#include "inspect/checks/view.h"
#include "locales/messages.h"

namespace gui {
namespace {

// The non-empty ones of a and b, joined by " · ".
std::string joinDot(const std::string& a, const std::string& b) { return inspect::JoinNonEmpty({a, b}, " · "); }

QVariantMap usage(std::string_view lang, const std::string& label, int64_t bytes, const char* color) {
  return {{"label", Q(label)}, {"bytes", double(bytes)}, {"text", Q(BytesText(lang, bytes))}, {"color", color}};
}

}  // namespace

QVariantMap StorageCardMap(std::string_view lang, const inspect::Overview& o) {
  const locales::Messages m = locales::In(lang);
  const int64_t total = o.StorageTotal;
  const int64_t free = o.StorageFree;
  QVariantMap map;
  map["shown"] = total >= 1;
  map["title"] = Q(joinDot(m.CheckStorage(), o.Summary.Capacity));
  // A free amount of 0 or above the total is not a reading to draw.
  const bool bar = total >= 1 && free >= 1 && total >= free;
  map["barShown"] = bar;
  if (!bar) return map;
  const double used = double(total - free) / double(total);
  map["usedFraction"] = used;
  const locales::Args usedArgs{{"value", BytesText(lang, total - free)}, {"percent", std::llround(100 * used)}};
  map["usedText"] = Q(locales::Format(lang, "valueWithPercent", usedArgs));
  map["freeText"] = Q(BytesText(lang, free));
  return map;
}

QVariantMap StorageMap(std::string_view lang, const inspect::Overview& o) {
  if (!o.Storage) return {};
  const inspect::Storage& s = *o.Storage;
  const locales::Messages m = locales::In(lang);
  QVariantList segments{usage(lang, m.StorageSystem(), s.System, "#8e8e93")};
  // Before an inspection the app list is not read: app usage is part of Other.
  if (s.HasApps) segments.append(usage(lang, m.StorageApps(), s.Apps, "accent"));
  segments.append(usage(lang, m.StoragePhotos(), s.Photos, "#ff9f0a"));
  segments.append(usage(lang, m.StorageOther(), s.Other(), "#af52de"));
  QVariantMap map;
  map["title"] = Q(joinDot(m.StorageDetailsTitle(), o.Summary.Capacity));
  map["usageShown"] = s.Total > 0;
  map["total"] = double(s.Total);
  map["segments"] = segments;
  map["free"] = usage(lang, m.StorageFree(), s.Free, "free");
  map["hasApps"] = s.HasApps;
  map["info"] = FieldList(s.Info);
  map["limits"] = FieldList(s.Limits);
  return map;
}

}  // namespace gui
