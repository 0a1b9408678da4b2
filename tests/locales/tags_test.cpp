// Tag normalisation, parents and language matching.
#include <gtest/gtest.h>

#include "locales/match.h"
#include "locales/tags.h"

namespace locales {
namespace {

TEST(Tags, NormaliseToCanonicalFormWithoutExtensions) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zh-hans-cn", "zh-Hans-CN"}, {"EN", "en"},       {"de-CH", "de-CH"},
      {"en-u-nu-thai", "en"},       {"de-DE-x-priv", "de-DE"}, {"x-priv", ""},
      {"", ""},                     {"und", ""},        {"en_US", ""},
      {"not a tag", ""},
  };
  for (const auto& [tag, normal] : cases) EXPECT_EQ(NormalizeTag(tag), normal) << tag;
}

TEST(Tags, ParentsDropTheLastSubtag) {
  EXPECT_EQ(TagAndParents("zh-Hans-CN"), (std::vector<std::string>{"zh-Hans-CN", "zh-Hans", "zh"}));
  EXPECT_EQ(TagAndParents("en"), (std::vector<std::string>{"en"}));
  EXPECT_TRUE(TagAndParents("").empty());
  EXPECT_EQ(TagAndParents("a-b-c-d-e-f-g-h-i-j").size(), kMaxParents);
}

TEST(Match, PicksACloseSupportedTagOrNone) {
  const std::vector<std::string> catalogue = {"en", "de", "zh-Hans"};
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"zh-CN"}, "zh-Hans"},
      {{"de-CH"}, "de"},
      {{"de-AT"}, "de"},
      {{"en-GB"}, "en"},
      {{"en-US"}, "en"},
      {{"fr"}, ""},
      {{"zh-TW"}, ""},
      {{"fr", "de"}, "de"},
      {{"en", "de"}, "en"},
      {{"de", "en"}, "de"},
      {{"not a tag", "zh-Hans-CN"}, "zh-Hans"},
      {{}, ""},
  };
  for (const auto& [preferred, expected] : cases) {
    EXPECT_EQ(Match(preferred, catalogue), expected) << (preferred.empty() ? "(none)" : preferred.front());
  }
  EXPECT_EQ(Match({"de"}, {}), "");
  // The window's own order of languages; the result is the tag as offered.
  EXPECT_EQ(Match({"zh-CN"}, {"zh-Hans", "en", "de"}), "zh-Hans");
}

}  // namespace
}  // namespace locales
