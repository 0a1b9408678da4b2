/*
 * Shows a vector of DeviceState pointers, which it never deletes, as a flat Qt list. Each row
 * reads its roles from its device, a device's changed signal refreshes only its row, and the
 * current device is tracked by pointer. TakeAll hands every device back and drops their
 * connections.
 */
#include "gui/device/device_list_model.h"

#include <algorithm>

namespace gui {

// A flat list: only the invisible root has rows.
int DeviceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  DeviceState* d = m_devices[size_t(index.row())];
  switch (role) {
    case UdidRole: return d->udid();
    case TitleRole: return d->title();
    case SubtitleRole: {
      QString line = d->subtitle();
      // A network connection gets a Wi-Fi marker appended to the subtitle.
      if (d->connectionType() == "Network") line += " · Wi-Fi";
      return line;
    }
    case StatusColorRole: return d->statusColor();
    case IsCurrentRole: return d == m_current;
    case DeviceRole: return QVariant::fromValue(d);
    default: return {};
  }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const {
  return {{UdidRole, "udid"},           {TitleRole, "title"},         {SubtitleRole, "subtitle"},
          {StatusColorRole, "statusColor"}, {IsCurrentRole, "isCurrent"}, {DeviceRole, "device"}};
}

void DeviceListModel::Append(DeviceState* device) {
  beginInsertRows({}, count(), count());
  m_devices.push_back(device);
  endInsertRows();
  // RemoveAt and TakeAll disconnect the device, so this only fires while the device is listed.
  // rowChanged also ignores a device it cannot find.
  connect(device, &DeviceState::changed, this, [this, device] { rowChanged(device); });
  emit countChanged();
}

void DeviceListModel::RemoveAt(int row) {
  beginRemoveRows({}, row, row);
  DeviceState* device = m_devices[size_t(row)];
  m_devices.erase(m_devices.begin() + row);
  endRemoveRows();
  disconnect(device, nullptr, this, nullptr);
  // m_current never points at a device outside the list.
  if (device == m_current) m_current = nullptr;
  emit countChanged();
}

std::vector<DeviceState*> DeviceListModel::TakeAll() {
  beginResetModel();
  std::vector<DeviceState*> all = std::move(m_devices);
  m_devices.clear();
  m_current = nullptr;
  endResetModel();
  for (DeviceState* device : all) disconnect(device, nullptr, this, nullptr);
  emit countChanged();
  return all;
}

void DeviceListModel::SetCurrent(DeviceState* device) {
  if (device == m_current) return;
  DeviceState* before = m_current;
  m_current = device;
  // Only IsCurrentRole is named, so views refresh just the highlight. The empty roles list used
  // for the changed signal means every role.
  if (before) rowChanged(before, {IsCurrentRole});
  if (device) rowChanged(device, {IsCurrentRole});
}

void DeviceListModel::rowChanged(DeviceState* device, const QList<int>& roles) {
  auto it = std::find(m_devices.begin(), m_devices.end(), device);
  if (it == m_devices.end()) return;
  const QModelIndex at = index(int(it - m_devices.begin()));
  emit dataChanged(at, at, roles);
}

}  // namespace gui
