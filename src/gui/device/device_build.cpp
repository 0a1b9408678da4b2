/*
 * BuildForScreens makes, on the calling thread, the overview and report the order asks for. It
 * wraps them in screen objects moved to order.home and held by LaterPtr, so they are deleted
 * through deleteLater whichever thread drops them.
 */
#include "gui/device/device_build.h"

#include "gui/overview/overview_object.h"
#include "gui/report/report_object.h"
#include "history/since_last.h"
#include "inspect/checks/analysis.h"

namespace gui {

void DeleteLater::operator()(QObject* object) const {
  if (object) object->deleteLater();
}

namespace {

template <typename T>
LaterPtr<T> sendHome(T* object, QThread* home) {
  // moveToThread must be called from the object's current thread, so this happens here before the
  // object is handed over.
  object->moveToThread(home);
  return LaterPtr<T>(object);
}

}  // namespace

DeviceBuild BuildForScreens(const BuildOrder& order) {
  DeviceBuild b;
  b.lang = order.lang;
  if (order.source) {
    b.overview = std::make_shared<const inspect::Overview>(inspect::Describe(*order.source, order.sourceTime, order.lang));
  }
  if (order.raw) {
    inspect::Report report = inspect::Analyze(*order.raw, order.rawTime, order.lang);
    if (order.recorded && order.previous) history::AddSinceLast(report, *order.recorded, *order.previous);
    b.report = std::make_shared<const inspect::Report>(std::move(report));
    b.reportObject = sendHome(new ReportObject(b.report), order.home);
  }
  const auto& overview = b.overview ? b.overview : order.currentOverview;
  const auto& report = b.report ? b.report : order.currentReport;
  // A new report alone pairs with the current overview. With no overview at all, or nothing newly
  // built, no overview object is made.
  if ((b.overview || b.report) && overview) {
    b.overviewObject = sendHome(new OverviewObject(overview, report), order.home);
  }
  return b;
}

}  // namespace gui
