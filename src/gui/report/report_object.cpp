/*
 * Turns one shared inspect::Report into the fixed values a QML report screen reads. The
 * constructor builds every list and map once (counts, key facts, issues, categories with their
 * checks, sections and the since-last section) and stores them in members that the inline getters
 * return. The other getters convert report fields to Qt strings on each call. The masker is also
 * made once from the report and is used only by mask(). Every initializer after m_report
 * dereferences it, so m_report must stay declared first in the class.
 */
#include "gui/report/report_object.h"

#include <QVariantMap>

#include <array>
#include <map>

#include "gui/common/key_facts.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"

namespace gui {
namespace {

// fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text) { return QString::fromStdString(text); }

QStringList qsList(const std::vector<std::string>& texts) {
  QStringList list;
  // The final size is known, so the list is sized once instead of growing.
  list.reserve(qsizetype(texts.size()));
  for (const std::string& text : texts) list << qs(text);
  return list;
}

// Pass, info, warn, fail, then unknown (every other value): the order of
// the counts row.
int countSlot(inspect::Status s) {
  switch (s) {
    case inspect::Status::Pass: return 0;
    case inspect::Status::Info: return 1;
    case inspect::Status::Warn: return 2;
    case inspect::Status::Fail: return 3;
    default: return 4;
  }
}

QVariantList countsOf(const inspect::Report& r) {
  // Zero-initialised and indexed by countSlot; slot 4 gathers every status other than the four
  // named ones.
  std::array<int, 5> counts{};
  for (const inspect::Check& c : r.Checks) ++counts[size_t(countSlot(c.Status))];
  // Must list the statuses in countSlot's slot order so that counts[i] belongs to kOrder[i]. For
  // example, checks Pass, Fail, Fail give counts {1,0,0,2,0} and the list [{pass,1},{fail,2}]; a
  // single Warn gives [{pass,0},{warn,1}].
  constexpr std::array<inspect::Status, 5> kOrder{inspect::Status::Pass, inspect::Status::Info,
                                                  inspect::Status::Warn, inspect::Status::Fail,
                                                  inspect::Status::Unknown};
  QVariantList list;
  for (size_t i = 0; i < kOrder.size(); ++i) {
    // Pass is shown even without a passing check, the others only when present.
    if (i > 0 && counts[i] == 0) continue;
    list << QVariantMap{{"status", StatusName(kOrder[i])}, {"count", counts[i]}};
  }
  return list;
}

QVariantList factsOf(const inspect::Report& r) {
  QVariantList list;
  for (const KeyFact& fact : KeyFacts(r)) {
    // The key is read as Latin-1, while the value, like every other text here, is read as UTF-8.
    list << QVariantMap{{"key", QString::fromLatin1(fact.key)}, {"value", qs(fact.value)}};
  }
  return list;
}

QVariantList issuesOf(const inspect::Report& r) {
  QVariantList list;
  // Keeps the order that Issues() returns; the headline is worded in the report's own language.
  for (const inspect::Check& c : r.Issues()) {
    list << QVariantMap{{"headline", qs(inspect::IssueText(c, r.Lang))}, {"status", StatusName(c.Status)}};
  }
  return list;
}

QVariantMap checkOf(const inspect::Check& c) {
  // hasReadings depends only on the two values, so a date without a value does not count as a
  // reading.
  return QVariantMap{
      {"name", qs(c.Name())},
      {"title", qs(c.Title)},
      {"value", qs(c.Value)},
      {"status", StatusName(c.Status)},
      {"detail", qs(c.Detail)},
      {"factoryValue", qs(c.Factory.Value)},
      {"factoryDate", qs(c.Factory.Date)},
      {"readValue", qs(c.Read.Value)},
      {"readDate", qs(c.Read.Date)},
      {"hasReadings", !c.Factory.Value.empty() || !c.Read.Value.empty()},
  };
}

// The categories in the order of their first check; within each, report order.
QVariantList categoriesOf(const inspect::Report& r) {
  std::vector<std::string> order;
  // The map sorts by name, so first-seen order is kept separately; try_emplace adds an empty list
  // only on a category's first check. For example, categories A, B, A give order [A, B], and A
  // holds the first and third checks.
  std::map<std::string, QVariantList> checks;
  for (const inspect::Check& c : r.Checks) {
    auto [it, first] = checks.try_emplace(c.Category);
    if (first) order.push_back(c.Category);
    it->second << checkOf(c);
  }
  QVariantList list;
  // Every name in order was inserted above, so checks[name] never adds an entry here.
  for (const std::string& name : order) list << QVariantMap{{"name", qs(name)}, {"checks", checks[name]}};
  return list;
}

QVariantList fieldsOf(const std::vector<inspect::Field>& fields) {
  QVariantList list;
  for (const inspect::Field& f : fields) list << QVariantMap{{"label", qs(f.Label)}, {"value", qs(f.Value)}};
  return list;
}

QVariantList sectionsOf(const inspect::Report& r) {
  QVariantList list;
  for (const inspect::Section& s : r.Sections) {
    list << QVariantMap{{"title", qs(s.Title)}, {"note", qs(s.Note)}, {"fields", fieldsOf(s.Fields)}};
  }
  return list;
}

// The section that compares the inspection with the device's previous one,
// as sectionsOf gives each; empty when the report was not compared.
QVariantMap sinceLastOf(const inspect::Report& r) {
  // The section is found by comparing its title with the catalogue's "sectionSinceLast" text in
  // the report's language. When Previous is set but no section title matches, the result is also
  // an empty map.
  if (!r.Previous) return {};
  const std::string title = locales::Format(r.Lang, "sectionSinceLast");
  for (const inspect::Section& s : r.Sections) {
    if (s.Title == title) return {{"title", qs(s.Title)}, {"note", qs(s.Note)}, {"fields", fieldsOf(s.Fields)}};
  }
  return {};
}

}  // namespace

QString StatusName(inspect::Status status) { return qs(inspect::StatusString(status)); }

// Texts is parented to this object, so Qt's parent-child ownership deletes it with the report
// object.
ReportObject::ReportObject(std::shared_ptr<const inspect::Report> report, QObject* parent)
    : QObject(parent),
      m_report(std::move(report)),
      m_masker(inspect::MaskerFor(*m_report)),
      m_texts(new Texts(m_report->Lang, this)),
      m_counts(countsOf(*m_report)),
      m_facts(factsOf(*m_report)),
      m_issues(issuesOf(*m_report)),
      m_categories(categoriesOf(*m_report)),
      m_sections(sectionsOf(*m_report)),
      m_sinceLast(sinceLastOf(*m_report)) {}

QString ReportObject::lang() const { return qs(m_report->Lang); }

QString ReportObject::title() const {
  QStringList parts;
  // Empty parts are skipped so that no separator is left dangling. "iPhone 15" with an empty
  // capacity gives "iPhone 15", and two empty parts give an empty string.
  for (const std::string* part : {&m_report->Summary.Marketing, &m_report->Summary.Capacity}) {
    if (!part->empty()) parts << qs(*part);
  }
  return parts.join(QStringLiteral(" · "));
}

QString ReportObject::serial() const { return qs(m_report->Summary.Serial); }

// Verdict() is a pair of text and status; verdictStatus below calls it again for the second half.
QString ReportObject::verdictText() const { return qs(m_report->Verdict().first); }

QString ReportObject::verdictStatus() const { return StatusName(m_report->Verdict().second); }

QString ReportObject::time() const {
  // A zero time gives an empty string instead of a formatted one.
  return inspect::IsZero(m_report->Time) ? QString() : qs(inspect::LocalDateTime(m_report->Time));
}

QStringList ReportObject::manual() const { return qsList(m_report->Manual); }

QStringList ReportObject::errors() const { return qsList(m_report->Errors); }

QStringList ReportObject::identifiers() const { return qsList(m_report->Identifiers()); }

QString ReportObject::mask(const QString& text, bool hide) const {
  // Masking round-trips the text through UTF-8; when hide is false the text comes back untouched.
  return hide ? qs(m_masker.Apply(text.toStdString())) : text;
}

}  // namespace gui
