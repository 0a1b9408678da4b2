// The parts of an OverviewObject, each built from the overview in its
// language as the maps QML reads (see overview_object.h for their keys).
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <string>
#include <string_view>
#include <vector>

#include "inspect/overview/overview.h"

namespace gui {

QString Q(const std::string& text);
// [{label, value}] of fields, skipping those with an empty value when asked.
QVariantList FieldList(const std::vector<inspect::Field>& fields, bool skipEmpty = false);

QVariantMap BatteryMap(std::string_view lang, const inspect::Battery& b);
QVariantMap StorageCardMap(std::string_view lang, const inspect::Overview& o);
QVariantMap StorageMap(std::string_view lang, const inspect::Overview& o);
QVariantMap ICloudMap(const inspect::ICloud& icloud);

}  // namespace gui
