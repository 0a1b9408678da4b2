// The history view's content: the recorded inspections of one device,
// newest first, as rows of text in the window's language, and the battery's
// health and cycle count over them, oldest first, for the chart. Read off
// the interface thread; exposed to QML as App.history.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "gui/common/poster.h"
#include "history/inspection.h"

namespace gui {

class HistoryList : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use App.history")
  Q_PROPERTY(int state READ state NOTIFY changed)
  // Newest first, each {time, station, verdict, verdictStatus ("pass", "warn", …), health, cycles}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // Oldest first, one entry per inspection: the health in percent (NaN when
  // none was recorded), the cycle count (-1 when none), the day.
  Q_PROPERTY(QVariantList health READ health NOTIFY changed)
  Q_PROPERTY(QVariantList cycles READ cycles NOTIFY changed)
  Q_PROPERTY(QStringList days READ days NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  enum State { Idle = 0, Loading = 1, Ready = 2, Failed = 3 };
  Q_ENUM(State)

  HistoryList(std::string lang, std::string location, PosterRef poster, QObject* parent = nullptr);

  int state() const { return m_state; }
  QVariantList rows() const;
  QVariantList health() const;
  QVariantList cycles() const;
  QStringList days() const;
  QString errorText() const;

  // Reads the inspections of the device with this history key (HistoryKey)
  // anew; an empty key shows none.
  void Show(const std::string& key);
  // Reads again when key is the device shown.
  void Refresh(const std::string& key);
  void SetLanguage(const std::string& lang);
  const std::string& Key() const { return m_key; }

 signals:
  void changed();

 private:
  void load();

  std::string m_lang;
  std::string m_location;
  PosterRef m_poster;
  std::string m_key;
  int m_state = Idle;
  std::vector<history::Listing> m_listings;  // newest first
  std::string m_error;
  // Counts the reads started, so that only the newest one's result shows.
  uint64_t m_generation = 0;
};

}  // namespace gui
