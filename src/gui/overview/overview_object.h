// One device overview as QML reads it: every text and figure the overview
// screen and its four dialogs show, made once in the overview's language.
// Immutable: a new overview or report gives a new object. The inspect card's
// verdict and category results come from the device's report, when there is
// one.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "inspect/overview/overview.h"
#include "inspect/checks/report.h"

namespace gui {

class OverviewObject : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by DeviceState")
  Q_PROPERTY(QString lang READ lang CONSTANT)
  // The key facts: [{label, value, color, statusRows}]; color is a theme
  // colour name or empty; statusRows marks the fact the iCloud and warranty
  // rows follow (Activation Lock).
  Q_PROPERTY(QVariantList fields READ fields CONSTANT)
  Q_PROPERTY(QString serial READ serial CONSTANT)
  Q_PROPERTY(bool hasICloud READ hasICloud CONSTANT)
  Q_PROPERTY(bool icloudOn READ icloudOn CONSTANT)
  // The battery card and dialog (see battery()); empty without a battery.
  Q_PROPERTY(bool hasBattery READ hasBattery CONSTANT)
  Q_PROPERTY(QVariantMap battery READ battery CONSTANT)
  // The storage card: {shown, title, barShown, usedFraction, usedText, freeText}.
  Q_PROPERTY(QVariantMap storageCard READ storageCard CONSTANT)
  // The storage dialog (see storage()); empty without a storage record.
  Q_PROPERTY(bool hasStorage READ hasStorage CONSTANT)
  Q_PROPERTY(QVariantMap storage READ storage CONSTANT)
  // The iCloud dialog: {classes: [{name, on, known}], backupOn, backupKnown, lastBackup}.
  Q_PROPERTY(QVariantMap icloud READ icloud CONSTANT)
  // The details dialog: [{title, note, fields: [{label, value}]}].
  Q_PROPERTY(QVariantList sections READ sections CONSTANT)
  // The inspect card: {hasReport, verdictText, verdictStatus, categories: [{name, status, statusLabel}]}.
  Q_PROPERTY(QVariantMap inspection READ inspection CONSTANT)

 public:
  // report may be null (no inspection yet).
  OverviewObject(std::shared_ptr<const inspect::Overview> overview, std::shared_ptr<const inspect::Report> report,
                 QObject* parent = nullptr);

  QString lang() const { return m_lang; }
  QVariantList fields() const { return m_fields; }
  QString serial() const { return m_serial; }
  bool hasICloud() const { return m_overview->ICloud.has_value(); }
  bool icloudOn() const { return inspect::ICloudOn(m_overview->ICloud); }
  bool hasBattery() const { return m_overview->Battery.has_value(); }
  // {levelShown, levelText, levelLow, charging, wattsText, healthText,
  // cyclesText, noHealth, chargingText, chargeLevelText, temperatureText,
  // level (0..1, -1 without one), ratingText, ratingStatus, ringShown,
  // ringLabel, ringFraction, readings: [{label, value}], logNote}
  QVariantMap battery() const { return m_battery; }
  QVariantMap storageCard() const { return m_storageCard; }
  bool hasStorage() const { return m_overview->Storage.has_value(); }
  // {title, usageShown, total, segments: [{label, bytes, text, color}],
  // free: {label, bytes, text, color}, hasApps, info: [{label, value}],
  // limits: [{label, value}]}; color is a theme colour name or "#rrggbb".
  QVariantMap storage() const { return m_storage; }
  QVariantMap icloud() const { return m_icloud; }
  QVariantList sections() const { return m_sections; }
  QVariantMap inspection() const { return m_inspection; }

  // The warranty link: copies the serial number to the clipboard and opens
  // the maker's coverage page. Returns the notification to show: that the
  // serial was copied, or what failed. Empty without a serial number.
  Q_INVOKABLE QString checkWarranty() const;

  const inspect::Overview& Data() const { return *m_overview; }
  const std::shared_ptr<const inspect::Report>& ReportData() const { return m_report; }

 private:
  std::shared_ptr<const inspect::Overview> m_overview;
  std::shared_ptr<const inspect::Report> m_report;
  QString m_lang;
  QString m_serial;
  QVariantList m_fields;
  QVariantMap m_battery;
  QVariantMap m_storageCard;
  QVariantMap m_storage;
  QVariantMap m_icloud;
  QVariantList m_sections;
  QVariantMap m_inspection;
};

}  // namespace gui
