// The joining rule: folding a list of texts with a two-text join message.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace locales {

// Combines two texts, as the join messages do ("{first}. {next}").
using JoinFunc = std::function<std::string(std::string_view first, std::string_view next)>;

// Folds texts with join: empty texts are skipped, the first non-empty text is
// the start, and each further one is combined as join(result so far, next).
// One non-empty text comes back unchanged; none gives the empty text.
std::string Fold(const JoinFunc& join, const std::vector<std::string>& texts);

}  // namespace locales
