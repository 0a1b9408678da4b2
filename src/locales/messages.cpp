/*
 * Gives Messages key-based formatting through the process-wide Format, and whole-list joiners that
 * fold texts with the matching two-text generated accessor.
 */
#include "locales/messages.h"

namespace locales {

std::string Messages::Format(std::string_view key, const Args& args) const {
  return locales::Format(m_locale, key, args);
}

std::string Messages::JoinSentences(const std::vector<std::string>& texts) const {
  // Called with two string_views, JoinSentences resolves to the inherited two-text accessor, not
  // to this vector overload.
  return Fold([this](std::string_view a, std::string_view b) { return JoinSentences(a, b); }, texts);
}

std::string Messages::JoinClauses(const std::vector<std::string>& texts) const {
  return Fold([this](std::string_view a, std::string_view b) { return JoinClauses(a, b); }, texts);
}

std::string Messages::JoinList(const std::vector<std::string>& texts) const {
  return Fold([this](std::string_view a, std::string_view b) { return JoinList(a, b); }, texts);
}

std::string Messages::JoinEnumeration(const std::vector<std::string>& texts) const {
  return Fold([this](std::string_view a, std::string_view b) { return JoinEnumeration(a, b); }, texts);
}

Messages In(std::string_view lang) { return Messages(std::string(lang)); }

}  // namespace locales
