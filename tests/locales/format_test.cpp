// Formatting through the built-in catalogue: fall-back, numbers, rounding,
// plurals, missing arguments and the typed accessors.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "locales/catalog_files.h"
#include "locales/format.h"
#include "locales/messages.h"

namespace locales {
namespace {

bool hasLanguage(const std::string& lang) {
  const auto& langs = Languages();
  return std::find(langs.begin(), langs.end(), lang) != langs.end();
}

std::vector<std::string> englishKeys() {
  std::vector<std::string> keys;
  for (const CatalogFile& file : BuiltInCatalogFiles()) {
    if (file.name != "en.json") continue;
    const auto root = nlohmann::ordered_json::parse(file.contents);
    for (const auto& [key, value] : root.items()) {
      if (key[0] != '@') keys.push_back(key);
    }
  }
  return keys;
}

TEST(Format, LanguagesStartWithEnglish) {
  ASSERT_FALSE(Languages().empty());
  EXPECT_EQ(Languages().front(), "en");
  if (hasLanguage("de") && hasLanguage("zh-Hans")) {
    EXPECT_EQ(Languages(), (std::vector<std::string>{"en", "de", "zh-Hans"}));
  }
}

// Tags without a catalogue language of their own format every message in
// English, whatever the message.
TEST(Format, UnsupportedTagsFallBackToEnglish) {
  const std::vector<std::string> keys = englishKeys();
  ASSERT_EQ(keys.size(), 664u);
  for (const std::string lang : {"fr", "", "not a tag", "x-private", "und"}) {
    for (const std::string& key : keys) {
      ASSERT_EQ(Format(lang, key), Format("en", key)) << "lang " << lang << ", key " << key;
    }
  }
  EXPECT_EQ(In("fr").VerdictPass(), "No problems found");
  EXPECT_EQ(In("").DeviceFallbackName(), "iOS device");
}

TEST(Format, RegionalTagsUseTheirLanguage) {
  const std::vector<std::string> keys = englishKeys();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en-GB", "en"}, {"de-AT", "de"}, {"de-CH", "de"}, {"zh-CN", "zh-Hans"}, {"zh-Hans-CN", "zh-Hans"}};
  for (const auto& [regional, lang] : cases) {
    if (!hasLanguage(lang)) continue;
    for (const char* key : {"verdictFail", "checkModel", "actionInspect", "sectionManual"}) {
      EXPECT_EQ(Format(regional, key), Format(lang, key)) << regional << " " << key;
    }
  }
}

TEST(Format, MissingKeyFormatsAsTheKey) {
  EXPECT_EQ(Format("en", "noSuchMessage"), "noSuchMessage");
  EXPECT_EQ(Format("de", "noSuchMessage", {{"x", "y"}}), "noSuchMessage");
  EXPECT_EQ(In("zh-Hans").Format("noSuchMessage"), "noSuchMessage");
}

TEST(Format, MissingArgumentFormatsAsThePlaceholder) {
  EXPECT_EQ(Format("en", "reportHeading"), "[{title}]");
  EXPECT_EQ(Format("en", "labelValue", {{"label", "Model"}}), "Model: {value}");
  EXPECT_EQ(Format("en", "valueGB"), "{gb} GB");
  // The cached argument-less text does not leak into calls with arguments.
  EXPECT_EQ(Format("en", "reportHeading", {{"title", "Battery"}}), "[Battery]");
}

TEST(Format, WrongArgumentKindFormatsAsTheKey) {
  EXPECT_EQ(Format("en", "valueMAh", {{"mah", "many"}}), "valueMAh");
}

TEST(Format, StatusCountIsNeverGrouped) {
  for (const std::string& lang : Languages()) {
    EXPECT_EQ(Format(lang, "statusCount", {{"status", "Pass"}, {"count", int64_t{12345}}}), "Pass 12345") << lang;
  }
}

TEST(Format, CycleCountsAreGroupedByLanguage) {
  EXPECT_EQ(In("en").ValueCycles(1234), "1,234");
  // The number conventions follow the requested tag, not the file's language.
  EXPECT_EQ(In("de-CH").ValueCycles(1234), "1’234");
  if (hasLanguage("de")) {
    EXPECT_EQ(In("de").ValueCycles(1234), "1.234");
  }
  if (hasLanguage("zh-Hans")) {
    EXPECT_EQ(In("zh-Hans").ValueCycles(1234), "1234 次");
  }
}

struct DecimalCase {
  const char* key;
  const char* name;
  Arg value;
  const char* english;
};

// Fixed fractions keep trailing zeros and round the shortest decimal form
// half away from zero (ICU alone would give 31.2 and 2.67).
TEST(Format, FixedFractionsRoundHalfAwayFromZero) {
  const DecimalCase cases[] = {
      {"valueGB", "gb", 119.866, "119.87 GB"},
      {"valueGB", "gb", 64.0, "64.00 GB"},
      {"valueGB", "gb", int64_t{64}, "64.00 GB"},
      {"valueCelsius", "celsius", 31.25, "31.3 °C"},
      {"valueCelsius", "celsius", -31.25, "-31.3 °C"},
      {"valueVolts", "volts", 2.675, "2.68 V"},
      {"valueMB", "mb", 0.125, "0.13 MB"},
      {"valueWatts", "watts", 0.05, "0.1 W"},
      {"valueWatts", "watts", 1234.56, "1,234.6 W"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format("en", c.key, {{c.name, c.value}}), c.english) << c.key;
  }
  EXPECT_EQ(Format("en", "healthComputed", {{"percent", 87.45}, {"max", int64_t{2800}}, {"design", int64_t{3200}}}),
            "computed from the capacity, about 87.5% (2800 / 3200 mAh)");
  if (hasLanguage("de")) {
    EXPECT_EQ(Format("de", "valueGB", {{"gb", 119.866}}), "119,87 GB");
  }
}

TEST(Format, IntegersWithoutGrouping) {
  EXPECT_EQ(In("en").ValueMAh(12345), "12345 mAh");
  EXPECT_EQ(In("en").ValuePercent(100), "100%");
  EXPECT_EQ(Format("en", "serialWeek", {{"week", int64_t{7}}, {"year", int64_t{2021}}}), "week 7 of 2021");
}

TEST(Format, PluralsFollowTheLanguage) {
  const Messages en = In("en");
  EXPECT_EQ(en.ProfileCount(1), "1 profile");
  EXPECT_EQ(en.ProfileCount(0), "0 profiles");
  EXPECT_EQ(en.ProfileCount(2), "2 profiles");
  EXPECT_EQ(en.HealthLogOld(1), "That record is 1 day old and may not be current");
  EXPECT_EQ(en.CliProbing(169), "Querying keys and the IORegistry (169 items)…");
  EXPECT_EQ(Format("en", "rawDirectoryEntries", {{"count", int64_t{1}}, {"names", "a.ips"}}), "1 entry: a.ips");
  if (hasLanguage("de")) {
    EXPECT_EQ(In("de").ProfileCount(1), "1 Profil");
    EXPECT_EQ(In("de").ProfileCount(0), "0 Profile");
  }
}

TEST(Format, AccessorsPassTheirArguments) {
  const Messages en = In("en");
  EXPECT_EQ(en.Locale(), "en");
  EXPECT_EQ(en.VerdictFail(), "Problems found, check carefully");
  EXPECT_EQ(en.LabelValue("Model", "iPhone 12"), "Model: iPhone 12");
  EXPECT_EQ(en.StepFailed("Reading the battery", "timed out"), "Reading the battery failed: timed out");
  EXPECT_EQ(en.ResistanceValue(1234), "1234 (BatteryHealthMetric; higher means more resistance)");
  // Strings are inserted as they are, braces and apostrophes included.
  EXPECT_EQ(en.WithNote("{x}", "it's"), "{x} (it's)");
  EXPECT_EQ(en.ErrorUserDenied(),
            "“Don't Trust” was chosen on the iPhone; unplug the iPhone and connect it again to be asked again");
  EXPECT_EQ(en.Format("valueWithPercent", {{"value", "12 GB"}, {"percent", int64_t{50}}}), "12 GB (50%)");
}

TEST(Format, JoinersFoldTheirLists) {
  const Messages en = In("en");
  EXPECT_EQ(en.JoinSentences({"", "A", "", "B"}), "A. B");
  EXPECT_EQ(en.JoinClauses({"A", "B", "C"}), "A; B; C");
  EXPECT_EQ(en.JoinList({"A", "B"}), "A, B");
  EXPECT_EQ(en.JoinEnumeration({"", "A"}), "A");
  EXPECT_EQ(en.JoinList({}), "");
  if (hasLanguage("zh-Hans")) {
    EXPECT_EQ(In("zh-Hans").JoinEnumeration({"A", "B", "C"}), "A、B、C");
  }
}

}  // namespace
}  // namespace locales
