/*
 * MaskID derives one masked form per identifier. IDMasker keeps identifier and mask pairs in the
 * given order and rewrites a text by testing every pair at each position until one matches.
 */
#include "gui/common/id_mask.h"

#include <QStringList>

namespace gui {

QString MaskID(const QString& id) {
  QStringList parts = id.split(u':');
  // Six colon-separated parts: "aa:bb:cc:dd:ee:ff" becomes "aa:bb:cc:**:ee:ff".
  if (parts.size() == 6) {
    parts[3] = QStringLiteral("**");
    return parts.join(u':');
  }
  // Counting UCS-4 code points keeps a surrogate pair whole. A seven-character "ABCDEFG" becomes
  // "ABC***EFG".
  const QList<uint> codes = id.toUcs4();
  const auto* chars = reinterpret_cast<const char32_t*>(codes.constData());
  if (codes.size() > 6) {
    return QString::fromUcs4(chars, 3) + QStringLiteral("***") + QString::fromUcs4(chars + codes.size() - 3, 3);
  }
  return QString(codes.size(), u'*');
}

IDMasker::IDMasker(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    if (id.empty()) continue;
    const QString q = QString::fromStdString(id);
    m_pairs.emplace_back(q, MaskID(q));
  }
}

QString IDMasker::Apply(const QString& text) const {
  if (m_pairs.empty() || text.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QStringView rest = QStringView(text).mid(i);
    bool replaced = false;
    for (const auto& [id, masked] : m_pairs) {
      if (rest.startsWith(id)) {
        out += masked;
        i += id.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace gui
