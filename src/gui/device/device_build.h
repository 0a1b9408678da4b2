// What the window shows of one device's data, made on a background thread:
// the overview and the report in one language, and the objects the screens
// read them through. Describe, Analyze and the objects' texts take longer
// than a frame, so none of it is made on the interface thread; the objects
// are handed over to it ready made.
#pragma once

#include <QObject>

#include <memory>
#include <string>

#include "history/inspection.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"
#include "inspect/overview/overview.h"
#include "inspect/text/time.h"

class QThread;

namespace gui {

class OverviewObject;
class ReportObject;

// Deletes a QObject on its own thread, whichever thread lets go of it.
struct DeleteLater {
  void operator()(QObject* object) const;
};
template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

// What to build: source (the raw data the overview is made from, none when
// the overview is current) read at sourceTime, raw (the inspection the
// report is made from, none when the report is current) read at rawTime.
// The objects pair the overview with the report: the new one, else current.
struct BuildOrder {
  std::string lang;
  std::shared_ptr<const inspect::RawData> source;
  inspect::Time sourceTime;
  std::shared_ptr<const inspect::RawData> raw;
  inspect::Time rawTime;
  std::shared_ptr<const inspect::Overview> currentOverview;
  std::shared_ptr<const inspect::Report> currentReport;
  QThread* home = nullptr;  // the interface thread, where the objects go
  // The inspection of raw as recorded, and the device's previous one: when
  // both are known, the report says what changed since.
  std::shared_ptr<const history::Inspection> recorded;
  std::shared_ptr<const history::Inspection> previous;
};

struct DeviceBuild {
  std::string lang;
  std::shared_ptr<const inspect::Overview> overview;  // null when not built
  std::shared_ptr<const inspect::Report> report;      // null when not built
  LaterPtr<OverviewObject> overviewObject;  // with the overview and report it pairs; null when neither was built
  LaterPtr<ReportObject> reportObject;      // null when the report was not built
};

// Builds what order asks for, on the calling thread; the objects already
// belong to order.home.
DeviceBuild BuildForScreens(const BuildOrder& order);

}  // namespace gui
