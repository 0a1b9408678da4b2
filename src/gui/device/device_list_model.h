// The sidebar's list: one row per listed device, in order of first
// attachment. Rows change in place when a device changes; the list is reset
// only when it is emptied at once.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "gui/device/device_state.h"

namespace gui {

class DeviceListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use App.devices")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { UdidRole = Qt::UserRole + 1, TitleRole, SubtitleRole, StatusColorRole, IsCurrentRole, DeviceRole };

  explicit DeviceListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return int(m_devices.size()); }

  const std::vector<DeviceState*>& Devices() const { return m_devices; }
  void Append(DeviceState* device);
  void RemoveAt(int row);
  // Empties the list; the devices are handed back to the caller.
  std::vector<DeviceState*> TakeAll();
  // Marks the current device (may be null).
  void SetCurrent(DeviceState* device);

 signals:
  void countChanged();

 private:
  void rowChanged(DeviceState* device, const QList<int>& roles = {});

  std::vector<DeviceState*> m_devices;
  DeviceState* m_current = nullptr;
};

}  // namespace gui
