// Language matching for BCP 47 tags.
#pragma once

#include <string>
#include <vector>

namespace locales {

// The supported tag (as given) that best serves the preferred tags, tried in
// order, or "" when none matches well enough: a match must be at least as
// close as en-GB is to en. So zh-CN gives zh-Hans, de-CH gives de, en-GB gives
// en and fr gives "" against {"en", "de", "zh-Hans"}. Tags that do not parse
// are skipped; an empty list on either side gives "".
std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported);

}  // namespace locales
