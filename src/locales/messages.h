// Messages: the catalogue's texts in one language, through typed accessors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "locales/args.h"
#include "locales/format.h"
#include "locales/join.h"
#include "locales/messages_generated.h"

namespace locales {

// A small value holding one language tag. The tag is kept as given and
// resolved only when a message is formatted. The generated accessors
// (VerdictFail(), ValueCycles(count), JoinSentences(first, next), …) cover
// every message without a decimal placeholder, several integers or a string
// with an integer; the others go through Format with named arguments.
class Messages : public MessageAccessors {
 public:
  explicit Messages(std::string locale) : MessageAccessors(std::move(locale)) {}

  // The message key in this language with named arguments.
  std::string Format(std::string_view key, const Args& args = {}) const;

  // The joiners applied to a whole list by the joining rule (see Fold):
  // JoinSentences({"A", "", "B"}) gives "A. B" in English.
  using MessageAccessors::JoinClauses;
  using MessageAccessors::JoinEnumeration;
  using MessageAccessors::JoinList;
  using MessageAccessors::JoinSentences;
  std::string JoinSentences(const std::vector<std::string>& texts) const;
  std::string JoinClauses(const std::vector<std::string>& texts) const;
  std::string JoinList(const std::vector<std::string>& texts) const;
  std::string JoinEnumeration(const std::vector<std::string>& texts) const;
};

// The Messages of the language tag lang.
Messages In(std::string_view lang);

}  // namespace locales
