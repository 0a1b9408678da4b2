// One listed device: how it is reached, what was read from it, its phase,
// and its one background task. Lives on the interface thread; background
// tasks change it only through posted calls (TaskLink). The overview and
// the report are built from the raw data on a background thread too
// (Describe and Analyze take longer than a frame): until a build arrives
// the device keeps the phase and the screens it had, and after a language
// switch the previous language's overview and report.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "gui/common/poster.h"
#include "gui/device/step_line.h"
#include "gui/common/tasks.h"
#include "inspect/overview/overview.h"
#include "inspect/collect/raw_data.h"
#include "inspect/checks/report.h"
#include "lockdown/basic.h"
#include "usbmux/usbmux.h"

namespace history {
struct Inspection;
}

namespace gui {

class HistoryRecording;
class TaskLink;
struct DeviceBuild;
class ReportObject;
class OverviewObject;

class DeviceState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Devices are listed by App")
  Q_PROPERTY(QString udid READ udid CONSTANT)
  Q_PROPERTY(QString connectionType READ connectionType NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(int phase READ phase NOTIFY changed)
  Q_PROPERTY(QString step READ step NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
  Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
  Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
  Q_PROPERTY(QObject* overview READ overviewObject NOTIFY changed)
  Q_PROPERTY(QObject* report READ reportObject NOTIFY changed)
  // False once the phone was unplugged while its report is kept.
  Q_PROPERTY(bool connected READ connected NOTIFY changed)
  // Plugged in while another phone was shown, and not looked at yet.
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  // Whether trying the failed task again can help: not for an unplugged
  // phone, nor after "Don't Trust", which stands until the phone is
  // plugged in again.
  Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)

 public:
  enum Phase { Connecting = 0, Pairing = 1, Overview = 2, Inspecting = 3, Report = 4, Error = 5 };
  Q_ENUM(Phase)

  // What every device shares with the App.
  struct Context {
    PosterRef poster;
    Timings timings;
    HistoryRecording* recording = nullptr;  // records each inspection; none in some tests
  };

  DeviceState(const usbmux::Device& dev, std::string lang, Context context, QObject* parent = nullptr);
  ~DeviceState() override;  // stops the task

  // ---- Properties, in the current language.
  QString udid() const;
  QString connectionType() const;
  QString title() const;
  QString subtitle() const;
  int phase() const { return m_phase; }
  QString step() const;
  QString errorText() const;
  bool hasInfo() const { return m_info != nullptr; }
  bool hasReport() const { return m_report != nullptr; }
  QString statusColor() const;
  bool connected() const { return m_connected; }
  bool isNew() const { return m_new; }
  bool canRetry() const;
  // Filled in by the overview and report screens' objects.
  QObject* overviewObject() const;
  QObject* reportObject() const;

  // ---- What the screens ask for.
  Q_INVOKABLE void inspect();
  Q_INVOKABLE void retry();
  // The inspect key (F5): inspects a phone whose overview or report shows,
  // retries what failed; nothing while a task runs.
  Q_INVOKABLE void inspectOrRetry();
  Q_INVOKABLE void showOverview();
  Q_INVOKABLE void showReport();
  // A screen is made for object (this device's report or overview object):
  // a replaced object lives on until the last screen made for it lets go.
  Q_INVOKABLE void keep(QObject* object);
  Q_INVOKABLE void letGo(QObject* object);

  // ---- The lifecycle (interface thread).
  // Connects anew: everything read is dropped.
  void Start();
  // Inspects; what was read before stays until the new result arrives.
  void Inspect();
  // Stops the running task; its results are dropped.
  void Cancel();

  // ---- Unplugging (interface thread).
  // Whether the device stays listed once its last connection is gone: a
  // report to read, or an inspection whose outcome is still to come.
  bool KeptWhenUnplugged() const;
  // The last connection is gone: the report stays readable, marked
  // disconnected; an inspection runs to its end without the phone and its
  // report says it is incomplete.
  void Unplugged();
  // The phone is back, reached as dev. A device with a report keeps it
  // (and its screen); any other connects anew.
  void Replugged(const usbmux::Device& dev);
  void SetNew(bool isNew);
  // Re-describes and re-analyses the saved raw data in lang, in the
  // background.
  void SetLanguage(const std::string& lang);

  // The connection tasks use: USB when the device has one. Every usbmuxd
  // connection of the device is kept, so that it stays listed until its
  // last connection is gone.
  const usbmux::Device& Dev() const { return m_dev; }
  bool HasLink(int64_t deviceID) const;
  // Adds a connection; a USB connection replaces a network one as Dev().
  void AddLink(const usbmux::Device& dev);
  // Removes a connection; false when none is left.
  bool RemoveLink(int64_t deviceID);

  // ---- What was read and built; shared and never changed once made.
  Phase PhaseNow() const { return m_phase; }
  const lockdown::Basic& Basic() const { return m_basic; }
  const std::optional<base::Error>& Err() const { return m_err; }
  std::shared_ptr<const inspect::RawData> Info() const { return m_info; }
  inspect::Time InfoTime() const { return m_infoTime; }
  std::shared_ptr<const inspect::RawData> Raw() const { return m_raw; }
  inspect::Time RawTime() const { return m_time; }
  std::shared_ptr<const inspect::Overview> OverviewData() const { return m_overview; }
  std::shared_ptr<const inspect::Report> ReportData() const { return m_report; }
  // True when the overview and report of what was read are built in the
  // current language (no build is under way or due).
  bool UpToDate() const;

  // ---- Results of the background tasks, applied on the interface thread.
  void SetBasic(const lockdown::Basic& basic);
  void AwaitTrust(const StepLine& prompt);
  // The session is open; the quick read begins.
  void ReadingInfo();
  void Progress(const StepLine& line);
  void Failed(const base::Error& err);
  // The quick read or the inspection is done: its overview (and report)
  // are built, then the phase becomes Overview (Report).
  void InfoRead(std::shared_ptr<const inspect::RawData> raw, inspect::Time at);
  void Inspected(std::shared_ptr<const inspect::RawData> raw, inspect::Time at);
  // What a background build made (see device_build.h).
  void Built(DeviceBuild built);
  // The inspection on show was recorded as now, and before is the
  // device's previous inspection: the report is made again with what
  // changed since (device_history.cpp).
  void Compared(const history::Inspection& now, const history::Inspection& before);

 signals:
  void changed();

 private:
  TaskLink newTask();
  // Sets the phase now; a phase waiting for a build is given up.
  void setPhase(Phase phase, StepLine step);
  // Starts building, in the background, the overview and report that are
  // missing or in another language; then moves to the waiting phase. A
  // build under way for older data or another language is dropped.
  void rebuild();
  void takeName(const std::string& name);
  // Puts made (or nothing) in the place of the report or overview object
  // in slot, retiring the one there.
  template <typename T>
  void adopt(T*& slot, T* made);
  // Ends a replaced report or overview object, unless a screen keeps it.
  void retire(QObject* replaced);
  // Records the inspection just made in the history (device_history.cpp).
  void recordInHistory();

  usbmux::Device m_dev;
  std::vector<usbmux::Device> m_links;
  bool m_connected = true;
  bool m_new = false;
  // Told to the running inspection when the phone is unplugged.
  std::shared_ptr<std::atomic<bool>> m_unplugged;
  std::string m_lang;
  bool m_languageFollows = false;  // a rebuild in m_lang is posted
  Context m_context;
  std::stop_source m_task;
  std::stop_source m_build;                  // the build of the overview and report under way
  std::optional<Phase> m_afterBuild;         // the phase to show once the build arrives

  lockdown::Basic m_basic;
  Phase m_phase = Connecting;
  StepLine m_step;
  std::optional<base::Error> m_err;
  std::shared_ptr<const inspect::RawData> m_info;
  inspect::Time m_infoTime;
  std::shared_ptr<const inspect::RawData> m_raw;
  inspect::Time m_time;
  std::shared_ptr<const inspect::Overview> m_overview;
  std::string m_overviewLang;
  std::shared_ptr<const inspect::Report> m_report;
  std::string m_reportLang;
  ReportObject* m_reportObject = nullptr;  // shows m_report; replaced with it
  OverviewObject* m_overviewObject = nullptr;  // shows m_overview and m_report; replaced with either
  std::map<QObject*, int> m_kept;  // report and overview objects screens are made for, and how many
  // The inspection on show as recorded, and the device's previous one.
  std::shared_ptr<const history::Inspection> m_recorded;
  std::shared_ptr<const history::Inspection> m_previous;
  bool m_recordPending = false;  // the inspection's first report is still to be built and recorded
};

}  // namespace gui
