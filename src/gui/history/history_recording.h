// Recording the window's inspections in the history: the switch that turns
// it off (kept between runs), where the inspections go, and the sidebar's
// line that says so: the window promises that nothing leaves the computer,
// so with a shared server it names the server. One per window, exposed to
// QML as App.recording; lives on the interface thread.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

#include "gui/common/poster.h"
#include "gui/history/history_work.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"

namespace gui {

class HistoryRecording : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use App.recording")
  // Whether new inspections are recorded; saved when the user changes it.
  Q_PROPERTY(bool on READ on WRITE setOn NOTIFY changed)
  // What the sidebar says about where the inspections go, in the window's language.
  Q_PROPERTY(QString privacyText READ privacyText NOTIFY changed)
  // Where the history is kept, without credentials (a file in the home folder as "~/…"); empty
  // when the location cannot be read.
  Q_PROPERTY(QString where READ where CONSTANT)

 public:
  // location as history::Store::Open takes it (history::ChosenLocation).
  HistoryRecording(std::string lang, std::string location, PosterRef poster, QObject* parent = nullptr);

  bool on() const { return m_on; }
  void setOn(bool on);
  QString privacyText() const;
  QString where() const { return QString::fromStdString(m_where); }
  const std::string& Location() const { return m_location; }
  bool OnServer() const { return m_onServer; }

  void SetLanguage(const std::string& lang);

  // Records an inspection off the interface thread while recording is on,
  // looking up the device's previous inspection first; then done runs
  // with the outcome on the interface thread (unless the window is gone),
  // and a failure is announced through notRecorded. Nothing while
  // recording is off: the history is not even read then, so that a server
  // hears nothing of the phone either.
  using Done = std::function<void(const RecordOutcome&)>;
  void Record(std::shared_ptr<const inspect::Report> report, std::shared_ptr<const inspect::RawData> raw, Done done);

 signals:
  void changed();
  // The inspection was not recorded; text says so and why, in the window's language.
  void notRecorded(const QString& text);
  // An inspection of the device with this history key was recorded.
  void recorded(const QString& key);

 private:
  std::string m_lang;
  std::string m_location;
  std::string m_where;  // Location::Text(); empty when unknown
  bool m_onServer = false;
  PosterRef m_poster;
  bool m_on = true;
};

}  // namespace gui
