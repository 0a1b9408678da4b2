// One finished inspection as the report screen shows it: a snapshot of an
// inspect::Report made once, never changed, holding its own reference to the
// report so that a copy or an export started from it outlives a language
// switch or a detach. Texts are the report's, in its language; statuses are
// given by name ("pass", "info", "warn", "fail", "unknown"). Identifiers are
// hidden on request through mask(), which every value shown from the device
// goes through.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "gui/common/texts.h"
#include "inspect/report/mask.h"
#include "inspect/checks/report.h"

namespace gui {

class ReportObject : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Reports come from DeviceState.report")
  Q_PROPERTY(QString lang READ lang CONSTANT)
  // Catalogue words in the report's language (texts.get(key), as
  // App.texts): the screen made for this report says everything in one
  // language, and a language switch leaves it alone until the report in the
  // new language replaces it.
  Q_PROPERTY(gui::Texts* texts READ texts CONSTANT)
  // The summary's marketing name and capacity, joined by " · ".
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString serial READ serial CONSTANT)
  Q_PROPERTY(QString verdictText READ verdictText CONSTANT)
  Q_PROPERTY(QString verdictStatus READ verdictStatus CONSTANT)
  // [{status, count}]: pass always, then info, warn, fail and unknown when
  // any check has them.
  Q_PROPERTY(QVariantList counts READ counts CONSTANT)
  // [{key, value}]: the nine key facts, key being the label's message key;
  // value empty when it is not known.
  Q_PROPERTY(QVariantList facts READ facts CONSTANT)
  // [{headline, status}]: the failed checks, then the warnings.
  Q_PROPERTY(QVariantList issues READ issues CONSTANT)
  // When the inspection finished, local time "2024-03-05 14:07:09"; empty
  // when unknown.
  Q_PROPERTY(QString time READ time CONSTANT)
  // [{name, checks: [{name, title, value, status, detail, factoryValue,
  // factoryDate, readValue, readDate, hasReadings}]}], the categories in
  // order of their first check, the checks in report order.
  Q_PROPERTY(QVariantList categories READ categories CONSTANT)
  // [{title, note, fields: [{label, value}]}]
  Q_PROPERTY(QVariantList sections READ sections CONSTANT)
  // {title, note, fields: [{label, value}]}: the section comparing this
  // inspection with the device's previous one (its date, station and what
  // changed); empty when the report was not compared with one.
  Q_PROPERTY(QVariantMap sinceLast READ sinceLast CONSTANT)
  Q_PROPERTY(QStringList manual READ manual CONSTANT)
  Q_PROPERTY(QStringList errors READ errors CONSTANT)
  Q_PROPERTY(QStringList identifiers READ identifiers CONSTANT)

 public:
  explicit ReportObject(std::shared_ptr<const inspect::Report> report, QObject* parent = nullptr);

  QString lang() const;
  QString title() const;
  QString serial() const;
  QString verdictText() const;
  QString verdictStatus() const;
  QVariantList counts() const { return m_counts; }
  QVariantList facts() const { return m_facts; }
  QVariantList issues() const { return m_issues; }
  QString time() const;
  QVariantList categories() const { return m_categories; }
  QVariantList sections() const { return m_sections; }
  QVariantMap sinceLast() const { return m_sinceLast; }
  QStringList manual() const;
  QStringList errors() const;
  QStringList identifiers() const;

  Texts* texts() const { return m_texts; }

  // text with the report's identifiers masked when hide is set, else text.
  Q_INVOKABLE QString mask(const QString& text, bool hide) const;

  // The report itself, shared: what copy and export work on.
  const std::shared_ptr<const inspect::Report>& Data() const { return m_report; }

 private:
  std::shared_ptr<const inspect::Report> m_report;
  inspect::IDMasker m_masker;
  Texts* m_texts;  // a child: it moves to the interface thread with this
  QVariantList m_counts;
  QVariantList m_facts;
  QVariantList m_issues;
  QVariantList m_categories;
  QVariantList m_sections;
  QVariantMap m_sinceLast;
};

// The name of a status as QML sees it: "pass", "info", "warn", "fail", or
// "unknown" for any other value.
QString StatusName(inspect::Status status);

}  // namespace gui
