/*
 * Holds the window's state and turns usbmuxd events, delivered by the watcher task that Start
 * launches, into the device list. attach, detach and remove keep the list, the selected UDID and
 * the current device in step, and updateCurrent derives the current device from the selection. A
 * language change is pushed to the texts, the history and each device, and every dialog switch
 * resets whenever the current device changes.
 */
#include "gui/app/app.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

#include "base/version.h"
#include "gui/app/saved_language.h"
#include "gui/common/languages.h"
#include "gui/device/watcher.h"
#include "history/front_end.h"
#include "inspect/collect/error_text.h"
#include "locales/format.h"

namespace gui {

// m_recording and m_history are built from m_lang and m_poster, which the declaration order
// initialises first; m_history opens the location that m_recording chose.
App::App(std::string lang, Timings timings, QObject* parent)
    : QObject(parent),
      m_lang(std::move(lang)),
      m_timings(timings),
      m_poster(std::make_shared<Poster>(this)),
      m_texts(m_lang),
      m_recording(m_lang, history::ChosenLocation(), m_poster),
      m_history(m_lang, m_recording.Location(), m_poster) {
  connect(&m_recording, &HistoryRecording::notRecorded, this, &App::toast);
  // Once a recording is saved, the history view reloads the list for that key.
  connect(&m_recording, &HistoryRecording::recorded, this,
          [this](const QString& key) { m_history.Refresh(key.toStdString()); });
}

App::~App() {
  // Stop requests go out before the poster is detached and the devices are deleted.
  Shutdown();
  m_poster->Detach();
  // The devices are children of this object; their tasks are stopped first.
  for (DeviceState* d : m_devices.TakeAll()) delete d;
}

App* App::create(QQmlEngine* qml, QJSEngine*) {
  // The App is the one MainWindow stored as an engine property; C++ ownership keeps the JS engine
  // from deleting it.
  App* app = qml->property("tarnwickApp").value<App*>();
  if (app) QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
  return app;
}

QStringList App::languages() const { return LanguageTags(); }

QStringList App::languageNames() const { return LanguageNames(); }

int App::languageIndex() const { return LanguageIndex(lang()); }

QString App::muxError() const {
  return m_muxErr ? QString::fromStdString(inspect::ErrorText(m_lang, *m_muxErr)) : QString();
}

QString App::windowTitle() const {
  return QString::fromStdString("Tarnwick · " + locales::Format(m_lang, "appTagline"));
}

QString App::version() const { return QString::fromLatin1(base::kVersion); }

void App::chooseLanguage(const QString& tag) {
  setLanguage(tag);
  SaveLanguage(tag.toStdString());
}

void App::setLanguage(const QString& tag) {
  const std::string lang = tag.toStdString();
  if (lang == m_lang) return;
  m_lang = lang;
  m_texts.SetLanguage(lang);
  m_recording.SetLanguage(lang);
  m_history.SetLanguage(lang);
  for (DeviceState* d : Devices()) d->SetLanguage(lang);
  emit langChanged();
  // The error text depends on the language, so it is announced again only while an error is
  // showing.
  if (m_muxErr) emit muxErrorChanged();
}

void App::select(const QString& udid) {
  for (DeviceState* d : Devices()) {
    // Selecting clears the new mark even when the device is already the selected one.
    if (d->udid() == udid) d->SetNew(false);  // looked at
  }
  if (udid == m_selected) return;
  m_selected = udid;
  emit selectedChanged();
  updateCurrent();
}

void App::selectOffset(int offset) {
  const auto& list = Devices();
  if (list.empty()) return;
  auto at = std::find(list.begin(), list.end(), m_current);
  // With no current device in the list, counting starts at index 0; from index 2, an offset of -5
  // clamps to 0, and on a list of three, +4 clamps to 2.
  const int from = at == list.end() ? 0 : int(at - list.begin());
  const int to = std::clamp(from + offset, 0, int(list.size()) - 1);
  select(list[size_t(to)]->udid());
}

void App::close(const QString& udid) {
  const auto& list = Devices();
  auto found = std::find_if(list.begin(), list.end(), [&](DeviceState* d) { return d->udid() == udid; });
  // Only a disconnected device (a kept report) can be closed; a connected one is left in place.
  if (found == list.end() || (*found)->connected()) return;
  remove(*found);
}

bool App::selectionListed() const {
  const auto& list = Devices();
  return std::any_of(list.begin(), list.end(), [&](DeviceState* d) { return d->udid() == m_selected; });
}

void App::setHideIDs(bool on) {
  if (on == m_hideIDs) return;
  m_hideIDs = on;
  emit hideIDsChanged();
}

void App::setDialog(bool& flag, bool open) {
  if (flag == open) return;
  flag = open;
  emit dialogsChanged();
}

void App::setDetailsOpen(bool open) { setDialog(m_detailsOpen, open); }
void App::setBatteryOpen(bool open) { setDialog(m_batteryOpen, open); }
void App::setStorageOpen(bool open) { setDialog(m_storageOpen, open); }
void App::setIcloudOpen(bool open) { setDialog(m_icloudOpen, open); }

void App::setHistoryOpen(bool open) {
  // The history is read only when the dialog goes from closed to open, using the current device's
  // key.
  if (open && !m_historyOpen) m_history.Show(currentHistoryKey());
  setDialog(m_historyOpen, open);
}

std::string App::currentHistoryKey() const {
  if (!m_current) return {};
  const auto raw = m_current->Raw() ? m_current->Raw() : m_current->Info();
  return raw ? HistoryKey(*raw) : std::string();
}

void App::Start() {
  // A second Start does nothing, so only one watcher task runs.
  if (m_started) return;
  m_started = true;
  WatchSink sink{
      [this](const base::Error& err) { setMuxErr(err); },
      [this] { setMuxErr(std::nullopt); },
      [this](const usbmux::Event& event) { Handle(event); },
      [this] { DropAll(); },
  };
  // The task takes the stop token, the poster, the sink and the timings by value, so request_stop
  // on m_watch in Shutdown reaches it.
  StartTask([stop = m_watch.get_token(), poster = m_poster, sink = std::move(sink), timings = m_timings] {
    Watch(stop, poster, sink, timings);
  });
}

void App::Shutdown() {
  m_watch.request_stop();
  for (DeviceState* d : Devices()) d->Cancel();
}

void App::Handle(const usbmux::Event& event) {
  if (event.Attached) {
    attach(event.device);
  } else {
    detach(event.device.DeviceID);
  }
}

void App::attach(const usbmux::Device& dev) {
  const auto& list = Devices();
  auto found = std::find_if(list.begin(), list.end(), [&](DeviceState* d) { return d->Dev().UDID == dev.UDID; });
  if (found != list.end()) {
    // A known UDID: a connected device gains another link (cable and Wi-Fi), while a disconnected
    // kept report is revived.
    if ((*found)->connected()) {
      (*found)->AddLink(dev);
    } else {
      (*found)->Replugged(dev);
    }
    return;
  }
  auto* d = new DeviceState(dev, m_lang, {m_poster, m_timings, &m_recording}, this);
  // A new phone is shown when none is; otherwise the sidebar marks it new,
  // and the phone being read stays on screen.
  const bool show = !selectionListed();
  m_devices.Append(d);
  if (show) {
    m_selected = d->udid();
    emit selectedChanged();
  } else {
    d->SetNew(true);
  }
  d->Start();
  // This switches to the new device when it was made the selection, which also closes the dialogs.
  updateCurrent();
}

void App::detach(int64_t deviceID) {
  const auto& list = Devices();
  auto found = std::find_if(list.begin(), list.end(), [&](DeviceState* d) { return d->HasLink(deviceID); });
  // An unknown link ID, such as one from a repeated detach, is ignored.
  if (found == list.end()) return;
  DeviceState* d = *found;
  // A device reached both by cable and over Wi-Fi stays while either is left.
  if (d->RemoveLink(deviceID)) return;
  // A report stays readable after a loose cable; only the user closes it.
  if (d->KeptWhenUnplugged()) return d->Unplugged();
  remove(d);
}

void App::remove(DeviceState* d) {
  const auto& list = Devices();
  auto found = std::find(list.begin(), list.end(), d);
  if (found == list.end()) return;
  d->Cancel();
  m_devices.RemoveAt(int(found - list.begin()));
  // If the current device was removed, updateCurrent falls back to the first listed device.
  updateCurrent();
  // deleteLater keeps the object alive until control returns to the event loop.
  d->deleteLater();
}

void App::DropAll() {
  // The daemon is gone, and with it every connection: kept reports stay,
  // marked disconnected, until their phones are listed again.
  for (DeviceState* d : std::vector<DeviceState*>(Devices())) {
    // The loop walks a copy because remove changes the list; devices that are already disconnected
    // are left alone.
    if (d->connected() && d->KeptWhenUnplugged()) {
      d->Unplugged();
    } else if (d->connected()) {
      remove(d);
    }
  }
}

void App::setMuxErr(std::optional<base::Error> err) {
  // Clearing with no error shown emits nothing; setting an error always emits.
  if (!err && !m_muxErr) return;
  m_muxErr = std::move(err);
  emit muxErrorChanged();
}

void App::updateCurrent() {
  const auto& list = Devices();
  auto chosen = std::find_if(list.begin(), list.end(), [&](DeviceState* d) { return d->udid() == m_selected; });
  // The selected device, otherwise the first listed, otherwise none.
  DeviceState* current = chosen != list.end() ? *chosen : list.empty() ? nullptr : list.front();
  if (current == m_current) return;
  m_current = current;
  m_devices.SetCurrent(current);
  // The dialogs belong to the device they were opened for.
  m_detailsOpen = m_batteryOpen = m_storageOpen = m_icloudOpen = m_historyOpen = false;
  emit dialogsChanged();
  emit currentChanged();
}

}  // namespace gui
