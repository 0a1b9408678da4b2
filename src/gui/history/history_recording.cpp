/*
 * Holds the recording switch, loaded from and saved to the setting, and the location text worked
 * out once in the constructor. privacyText picks one of four messages from the switch, whether the
 * location could be read and whether it is a server. Record runs the lookup and write on a task,
 * then posts the outcome back to emit a signal and call done.
 */
#include "gui/history/history_recording.h"

#include <cstdlib>
#include <string_view>

#include "gui/common/tasks.h"
#include "gui/history/recording_setting.h"
#include "history/front_end.h"
#include "locales/format.h"

namespace gui {
namespace {

// A file in the home folder as "~/…", as people write it.
std::string shortPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  // Only an absolute HOME is used; otherwise the path stays as it is.
  if (home == nullptr || home[0] != '/') return path;
  // The prefix ends in exactly one slash, so with HOME "/home/a", "/home/a/h.db" becomes "~/h.db"
  // while "/home/ab/h.db" stays whole.
  const std::string prefix = std::string(home) + (std::string_view(home).ends_with('/') ? "" : "/");
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

}  // namespace

HistoryRecording::HistoryRecording(std::string lang, std::string location, PosterRef poster, QObject* parent)
    : QObject(parent),
      m_lang(std::move(lang)),
      m_location(std::move(location)),
      m_poster(std::move(poster)),
      m_on(SavedRecording()) {
  // When the location cannot be read, m_where stays empty and m_onServer stays false.
  if (auto where = history::LocationOf(m_location); where.ok()) {
    m_onServer = where->Kind == history::LocationKind::Server;
    m_where = m_onServer ? where->Text() : shortPath(where->Path);
  }
}

void HistoryRecording::setOn(bool on) {
  if (on == m_on) return;
  m_on = on;
  // Saved only when the value really changes.
  SaveRecording(on);
  emit changed();
}

QString HistoryRecording::privacyText() const {
  std::string text;
  if (!m_on) {
    text = locales::Format(m_lang, "sidebarPrivacyUnrecorded");
  } else if (m_where.empty()) {
    // A location that cannot be read cannot be reached either.
    text = locales::Format(m_lang, "sidebarPrivacy");
  } else if (m_onServer) {
    text = locales::Format(m_lang, "sidebarPrivacyServer", {{"store", m_where}});
  } else {
    text = locales::Format(m_lang, "sidebarPrivacyLocal");
  }
  return QString::fromStdString(text);
}

void HistoryRecording::SetLanguage(const std::string& lang) {
  if (lang == m_lang) return;
  m_lang = lang;
  emit changed();
}

void HistoryRecording::Record(std::shared_ptr<const inspect::Report> report,
                              std::shared_ptr<const inspect::RawData> raw, Done done) {
  // Nothing starts while recording is off or either input is missing, and done is not called then
  // either.
  if (!m_on || !report || !raw) return;
  // The key is worked out from raw before the task starts, then carried through to the recorded
  // signal.
  const std::string key = HistoryKey(*raw);
  StartTask([this, poster = m_poster, location = m_location, report, raw, key, done = std::move(done)] {
    RecordOutcome outcome = LookUpAndRecord(location, *report, *raw);
    // Runs only while the window, and with it this object, is there.
    poster->Post([this, outcome = std::move(outcome), key, done] {
      if (outcome.failure) {
        emit notRecorded(
            QString::fromStdString(locales::Format(m_lang, "historyNotRecorded", {{"error", *outcome.failure}})));
      } else {
        emit recorded(QString::fromStdString(key));
      }
      // done runs after the signal, whichever the outcome.
      if (done) done(outcome);
    });
  });
}

}  // namespace gui
