// The window's state: the listed devices and the current one, the
// language, the usbmuxd notice, the report screen's and dialogs' switches,
// the history's recording and view, and toasts. One per window, exposed to QML as the singleton App. Read
// and written only on the interface thread; background work reaches it
// only through posted calls.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "gui/device/device_list_model.h"
#include "gui/device/device_state.h"
#include "gui/common/poster.h"
#include "gui/common/tasks.h"
#include "gui/common/texts.h"
#include "gui/history/history_list.h"
#include "gui/history/history_recording.h"
#include "usbmux/usbmux.h"

class QQmlEngine;
class QJSEngine;

namespace gui {

class App : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString lang READ lang WRITE setLanguage NOTIFY langChanged)
  Q_PROPERTY(gui::Texts* texts READ texts NOTIFY langChanged)
  Q_PROPERTY(QStringList languages READ languages CONSTANT)
  Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
  Q_PROPERTY(int languageIndex READ languageIndex NOTIFY langChanged)
  Q_PROPERTY(gui::DeviceListModel* devices READ devices CONSTANT)
  Q_PROPERTY(gui::DeviceState* current READ current NOTIFY currentChanged)
  Q_PROPERTY(QString selected READ selected WRITE select NOTIFY selectedChanged)
  Q_PROPERTY(QString muxError READ muxError NOTIFY muxErrorChanged)
  Q_PROPERTY(bool hideIDs READ hideIDs WRITE setHideIDs NOTIFY hideIDsChanged)
  Q_PROPERTY(bool detailsOpen READ detailsOpen WRITE setDetailsOpen NOTIFY dialogsChanged)
  Q_PROPERTY(bool batteryOpen READ batteryOpen WRITE setBatteryOpen NOTIFY dialogsChanged)
  Q_PROPERTY(bool storageOpen READ storageOpen WRITE setStorageOpen NOTIFY dialogsChanged)
  Q_PROPERTY(bool icloudOpen READ icloudOpen WRITE setIcloudOpen NOTIFY dialogsChanged)
  // The history view of the current device; opening it reads the device's inspections.
  Q_PROPERTY(bool historyOpen READ historyOpen WRITE setHistoryOpen NOTIFY dialogsChanged)
  Q_PROPERTY(gui::HistoryRecording* recording READ recording CONSTANT)
  Q_PROPERTY(gui::HistoryList* history READ history CONSTANT)
  Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY langChanged)
  Q_PROPERTY(QString version READ version CONSTANT)

 public:
  explicit App(std::string lang, Timings timings = {}, QObject* parent = nullptr);
  ~App() override;  // shuts down

  // The App that the engine's QML sees: the one MainWindow bound to it.
  static App* create(QQmlEngine* qml, QJSEngine* js);

  // ---- Properties.
  QString lang() const { return QString::fromStdString(m_lang); }
  Texts* texts() { return &m_texts; }
  QStringList languages() const;
  QStringList languageNames() const;
  int languageIndex() const;
  DeviceListModel* devices() { return &m_devices; }
  DeviceState* current() const { return m_current; }
  QString selected() const { return m_selected; }
  QString muxError() const;
  bool hideIDs() const { return m_hideIDs; }
  bool detailsOpen() const { return m_detailsOpen; }
  bool batteryOpen() const { return m_batteryOpen; }
  bool storageOpen() const { return m_storageOpen; }
  bool icloudOpen() const { return m_icloudOpen; }
  bool historyOpen() const { return m_historyOpen; }
  HistoryRecording* recording() { return &m_recording; }
  HistoryList* history() { return &m_history; }
  QString windowTitle() const;
  QString version() const;

  Q_INVOKABLE void setLanguage(const QString& tag);
  // The user picked a language: it is used and kept for the next start.
  Q_INVOKABLE void chooseLanguage(const QString& tag);
  Q_INVOKABLE void select(const QString& udid);
  // Selects the listed device offset places from the current one (the
  // arrow keys), staying at the ends of the list.
  Q_INVOKABLE void selectOffset(int offset);
  // Removes a device that was unplugged with its report kept.
  Q_INVOKABLE void close(const QString& udid);
  // Shows text once as a notification.
  Q_INVOKABLE void showToast(const QString& text) { emit toast(text); }
  void setHideIDs(bool on);
  void setDetailsOpen(bool open);
  void setBatteryOpen(bool open);
  void setStorageOpen(bool open);
  void setIcloudOpen(bool open);
  void setHistoryOpen(bool open);

  // ---- Lifecycle.
  // Starts following usbmuxd.
  void Start();
  // Stops the watcher and every device task, closing the usbmuxd listener
  // so that its read returns; waits for none of them. Idempotent.
  void Shutdown();

  // Applies one usbmuxd event.
  void Handle(const usbmux::Event& event);
  // Cancels every device task and empties the list (the daemon is gone).
  void DropAll();
  const std::vector<DeviceState*>& Devices() const { return m_devices.Devices(); }
  const std::optional<base::Error>& MuxErr() const { return m_muxErr; }
  const std::string& Lang() const { return m_lang; }

 signals:
  void langChanged();
  void currentChanged();
  void selectedChanged();
  void muxErrorChanged();
  void hideIDsChanged();
  void dialogsChanged();
  void toast(const QString& text);

 private:
  void attach(const usbmux::Device& dev);
  void detach(int64_t deviceID);
  void remove(DeviceState* d);
  // Whether the selected UDID is a listed device (rather than none, or one
  // that left).
  bool selectionListed() const;
  void setMuxErr(std::optional<base::Error> err);
  void updateCurrent();
  void setDialog(bool& flag, bool open);
  // The key the current device's inspections are found by; empty without one.
  std::string currentHistoryKey() const;

  std::string m_lang;
  Timings m_timings;
  PosterRef m_poster;
  std::stop_source m_watch;
  bool m_started = false;
  Texts m_texts;
  HistoryRecording m_recording;
  HistoryList m_history;
  DeviceListModel m_devices;
  DeviceState* m_current = nullptr;
  QString m_selected;
  std::optional<base::Error> m_muxErr;
  bool m_hideIDs = false;
  bool m_detailsOpen = false;
  bool m_batteryOpen = false;
  bool m_storageOpen = false;
  bool m_icloudOpen = false;
  bool m_historyOpen = false;
};

}  // namespace gui
