// Hiding device identifiers on screen: every occurrence of a listed
// identifier in a text is replaced by a masked form that keeps just enough
// of it to tell two devices apart at a glance.
#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace gui {

// The masked form of one identifier: a hardware address (six parts split by
// ":") loses its fourth part to "**"; an identifier longer than six
// characters keeps its first and last three around "***"; a shorter one
// becomes one "*" per character. Characters, not bytes, are counted, so a
// non-ASCII identifier is never cut inside a character.
QString MaskID(const QString& id);

class IDMasker {
 public:
  IDMasker() = default;
  // ids in order of precedence; empty ones are skipped.
  explicit IDMasker(const std::vector<std::string>& ids);

  // text with every identifier replaced by its masked form. Scans left to
  // right; where several identifiers start at one place the first listed
  // wins; scanning goes on after the replaced text, so replacements never
  // overlap and are not scanned again.
  QString Apply(const QString& text) const;

 private:
  std::vector<std::pair<QString, QString>> m_pairs;  // identifier, masked form
};

}  // namespace gui
