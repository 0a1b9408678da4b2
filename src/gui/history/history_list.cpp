/*
 * Keeps one device's listings, newest first, and works out every QML property from them when it is
 * read, emitting changed whenever they or the state change. Show and Refresh both go through load,
 * which bumps a generation counter, reads on a task and posts the result back; only the newest
 * read's result is applied.
 */
#include "gui/history/history_list.h"

#include <QVariantMap>

#include <cmath>

#include "gui/common/tasks.h"
#include "gui/history/history_work.h"
#include "history/front_end.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"

namespace gui {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// "2025-03-01 14:05": the local time to the minute.
QString minuteText(inspect::Time t) { return qs(inspect::LocalDateTime(t).substr(0, 16)); }

}  // namespace

HistoryList::HistoryList(std::string lang, std::string location, PosterRef poster, QObject* parent)
    : QObject(parent), m_lang(std::move(lang)), m_location(std::move(location)), m_poster(std::move(poster)) {}

QVariantList HistoryList::rows() const {
  QVariantList rows;
  for (const history::Listing& l : m_listings) {
    QVariantMap row;
    row["time"] = minuteText(l.Time);
    row["station"] = qs(l.Station);
    row["verdict"] = qs(history::VerdictText(m_lang, l.Verdict));
    row["verdictStatus"] = qs(inspect::StatusString(history::VerdictStatus(l.Verdict)));
    row["health"] = qs(history::HealthText(m_lang, l.BatteryHealth));
    row["cycles"] =
        l.BatteryCycles ? qs(locales::Format(m_lang, "valueCycles", {{"count", *l.BatteryCycles}})) : QString();
    rows.append(row);
  }
  return rows;
}

QVariantList HistoryList::health() const {
  QVariantList points;
  for (auto l = m_listings.rbegin(); l != m_listings.rend(); ++l) {
    // Reversed to oldest first for the chart; a health of 0 or less counts as none, the same as a
    // missing one.
    points.append(l->BatteryHealth && *l->BatteryHealth > 0 ? *l->BatteryHealth : std::nan(""));
  }
  return points;
}

QVariantList HistoryList::cycles() const {
  QVariantList points;
  for (auto l = m_listings.rbegin(); l != m_listings.rend(); ++l) {
    // -1 marks a missing count, which the chart leaves out.
    points.append(qlonglong(l->BatteryCycles.value_or(-1)));
  }
  return points;
}

QStringList HistoryList::days() const {
  QStringList days;
  // The first ten characters of the minute text are the date.
  for (auto l = m_listings.rbegin(); l != m_listings.rend(); ++l) days.append(minuteText(l->Time).left(10));
  return days;
}

QString HistoryList::errorText() const {
  return m_error.empty() ? QString() : qs(locales::Format(m_lang, "historyUnreadable", {{"error", m_error}}));
}

void HistoryList::Show(const std::string& key) {
  if (key != m_key) m_listings.clear();  // another device's rows never show under this one
  m_key = key;
  load();
}

void HistoryList::Refresh(const std::string& key) {
  // An empty key never matches, so nothing is read when no device is shown.
  if (!key.empty() && key == m_key) load();
}

void HistoryList::SetLanguage(const std::string& lang) {
  if (lang == m_lang) return;
  m_lang = lang;
  emit changed();
}

void HistoryList::load() {
  // Bumped before the empty-key check, so a read still under way is discarded once the key is
  // cleared.
  const uint64_t generation = ++m_generation;
  m_error.clear();
  if (m_key.empty()) {
    m_listings.clear();
    m_state = Ready;
    emit changed();
    return;
  }
  m_state = Loading;
  emit changed();
  // The task works on copies of the key and location; if m_key changes meanwhile, the generation
  // check discards this result.
  StartTask([this, poster = m_poster, location = m_location, key = m_key, generation] {
    auto listings = ListInspections(location, key);
    // Runs only while the window, and with it this object, is there.
    poster->Post([this, listings = std::move(listings), generation]() mutable {
      if (generation != m_generation) return;  // a newer read is under way
      if (listings.ok()) {
        m_listings = std::move(*listings);
        m_state = Ready;
      } else {
        m_listings.clear();
        // On failure the rows are cleared, so stale rows never show beside the error.
        m_error = listings.error().Text();
        m_state = Failed;
      }
      emit changed();
    });
  });
}

}  // namespace gui
