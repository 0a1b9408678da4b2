// The built-in catalogue files: layout, metadata, and agreement of the
// translations with the English source file.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/messagepattern.h>
#include <unicode/msgfmt.h>

#include "locales/catalog_files.h"
#include "locales/messages_generated.h"
#include "locales/pattern.h"
#include "locales/tags.h"

namespace locales {
namespace {

using Json = nlohmann::ordered_json;

// Linear scan by exact name; returns nullptr when no built-in file has that name.
const CatalogFile* findFile(std::string_view name) {
  for (const CatalogFile& file : BuiltInCatalogFiles()) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

Json parseFile(std::string_view name) {
  const CatalogFile* file = findFile(name);
  if (!file) return Json();
  // With no callback and exceptions off, malformed JSON yields a discarded value instead of
  // throwing, and an unknown file yields null, which TranslationTest treats as a skip.
  return Json::parse(file->contents, nullptr, false);
}

// The messages of a file in order, metadata left out.
std::vector<std::pair<std::string, std::string>> messagesOf(const Json& root) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : root.items()) {
    // Keys starting with '@' are metadata, @@locale included; a non-string value is kept as an
    // empty pattern so the key sequence still lines up with other files.
    if (key[0] != '@') out.emplace_back(key, value.is_string() ? value.get<std::string>() : "");
  }
  return out;
}

// An argument of a pattern as name and form: "simple", "plural" or "number"
// with its skeleton ("number ::group-off").
using Argument = std::pair<std::string, std::string>;

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  // toUTF8String appends to out and returns a reference to it.
  return s.toUTF8String(out);
}

std::set<Argument> argumentsOf(const std::string& pattern) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(pattern);
  UErrorCode status = U_ZERO_ERROR;
  icu::MessagePattern parsed(text, nullptr, status);
  EXPECT_TRUE(U_SUCCESS(status)) << pattern;
  std::set<Argument> out;
  // Stops one short of the end so the name part at i + 1 always exists.
  for (int32_t i = 0; i + 1 < parsed.countParts(); ++i) {
    const auto& part = parsed.getPart(i);
    if (part.getType() != UMSGPAT_PART_TYPE_ARG_START) continue;
    // The part right after ARG_START is the argument's name or number.
    const std::string name = utf8(parsed.getSubstring(parsed.getPart(i + 1)));
    std::string form = "simple";
    if (part.getArgType() == UMSGPAT_ARG_TYPE_PLURAL) form = "plural";
    // Any argument type other than plural or simple, such as a bare {name}, keeps the form
    // "simple".
    if (part.getArgType() == UMSGPAT_ARG_TYPE_SIMPLE) {
      // For a simple argument, part i + 2 is its type and an optional part i + 3 its style; "{n,
      // number, ::group-off}" gives ("n", "number ::group-off") after trimming.
      form = utf8(parsed.getSubstring(parsed.getPart(i + 2)));
      if (i + 3 < parsed.countParts() && parsed.getPart(i + 3).getType() == UMSGPAT_PART_TYPE_ARG_STYLE) {
        icu::UnicodeString style = parsed.getSubstring(parsed.getPart(i + 3));
        form += " " + utf8(style.trim());
      }
    }
    // A set, so an argument used twice in a pattern counts once.
    out.emplace(name, form);
  }
  return out;
}

// Where the Chinese file uses plain numbers instead of English plurals (and
// instead of a grouped number for the cycle count).
const std::set<std::string> kChinesePlainNumbers = {
    "profileCount", "healthLogOld", "rawDirectoryEntries", "cliProbing",
    "partsNewer",   "partsNotNewerDetail", "valueCycles", "serialProblemLength",
    "errorTimeBudget", "sinceLastPartsChanged", "sinceLastCyclesLowerDetail",
    "historyChartName"};

std::set<Argument> expectedIn(const std::string& lang, const std::string& key, std::set<Argument> english) {
  // A German date writes day and month with two digits (12.09.2017).
  if (lang == "de" && key == "releaseDate") {
    std::set<Argument> out;
    // In German releaseDate every argument except year is expected as a two-digit integer,
    // whatever its English form.
    for (auto [name, form] : english) out.emplace(name, name == "year" ? form : "number ::integer-width/*00");
    return out;
  }
  // Every other language and key expects exactly the English arguments.
  if (lang != "zh-Hans" || !kChinesePlainNumbers.count(key)) return english;
  std::set<Argument> out;
  for (auto [name, form] : english) {
    // Plural and bare number forms become ungrouped numbers; others such as "simple" or "number
    // ::.0" stay, so ("count", "plural") becomes ("count", "number ::group-off").
    if (form == "plural" || form == "number") form = "number ::group-off";
    out.emplace(name, form);
  }
  return out;
}

TEST(CatalogFiles, EnglishHasEveryMessageWithItsMetadata) {
  const Json en = parseFile("en.json");
  ASSERT_TRUE(en.is_object());
  // ordered_json keeps the file's member order, so begin() is the first key written in the file.
  ASSERT_EQ(en.begin().key(), "@@locale");
  EXPECT_EQ(en["@@locale"], "en");
  // The 468 messages of the first catalogue, then those added after them.
  EXPECT_EQ(messagesOf(en).size(), 664u);

  std::map<std::string, int> types;
  int metadata = 0;
  std::string previous;
  for (const auto& [key, value] : en.items()) {
    // previous holds the last message key, so each "@name" entry can be checked to come directly
    // after "name".
    if (key[0] != '@' || key == "@@locale") {
      previous = key;
      continue;
    }
    ++metadata;
    const std::string message = key.substr(1);
    EXPECT_EQ(previous, message) << key << " must follow its message";
    // The placeholder names are those the English pattern uses, each with a
    // form that fits its type.
    std::set<std::string> names;
    for (const auto& [name, spec] : value["placeholders"].items()) {
      const std::string type = spec["type"];
      ++types[type];
      names.insert(name);
      // Each placeholder's form must fit its declared type: a String is a plain argument, an int a
      // plural or any number form.
      for (const auto& [argName, form] : argumentsOf(en[message])) {
        if (argName != name) continue;
        if (type == "String") {
          EXPECT_EQ(form, "simple") << message;
        }
        if (type == "int") {
          EXPECT_TRUE(form == "plural" || form.rfind("number", 0) == 0) << message;
        }
        if (type == "double") {
          // Fixed decimals, or as many as the figure has (a screen of 6.1 or 13 inches).
          EXPECT_TRUE(form == "number ::.0" || form == "number ::.00" || form == "number") << message;
        }
      }
    }
    std::set<std::string> used;
    for (const auto& arg : argumentsOf(en[message])) used.insert(arg.first);
    // Declared names and used names must match both ways: no unused placeholder and no undeclared
    // argument.
    EXPECT_EQ(names, used) << message;
  }
  EXPECT_EQ(metadata, 167);
  // Fixed totals, so adding metadata or placeholders changes these counts.
  EXPECT_EQ(types, (std::map<std::string, int>{{"String", 181}, {"int", 54}, {"double", 10}}));

  // A message without metadata has no placeholder.
  for (const auto& [key, pattern] : messagesOf(en)) {
    if (!en.contains("@" + key)) {
      // Without a "@name" entry a message cannot declare placeholders, so its pattern must have no
      // arguments.
      EXPECT_TRUE(argumentsOf(pattern).empty()) << key;
    }
  }
}

TEST(CatalogFiles, EveryFileHasTheCatalogueLayout) {
  for (const CatalogFile& file : BuiltInCatalogFiles()) {
    SCOPED_TRACE(std::string(file.name));
    const Json root = Json::parse(file.contents, nullptr, false);
    ASSERT_TRUE(root.is_object());
    // Strips the 5-character ".json" suffix to get the language tag.
    const std::string tag(file.name.substr(0, file.name.size() - 5));
    EXPECT_TRUE(IsCatalogLanguageName(tag));
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.begin().key(), "@@locale");
    EXPECT_EQ(root["@@locale"], tag);
    // Two-space indent, one member per line.
    std::string contents(file.contents);
    while (!contents.empty() && contents.back() == '\n') contents.pop_back();
    // dump(2) re-serializes with a two-space indent in file order; after trailing newlines are
    // stripped, the file must equal it exactly.
    EXPECT_EQ(contents, root.dump(2));
  }
}

TEST(CatalogFiles, EveryPatternCompiles) {
  for (const CatalogFile& file : BuiltInCatalogFiles()) {
    const std::string tag(file.name.substr(0, file.name.size() - 5));
    icu::Locale locale;
    // Each file's tag must parse into an ICU locale before its patterns are compiled for that
    // locale.
    ASSERT_TRUE(ParseTag(tag, locale));
    for (const auto& [key, pattern] : messagesOf(parseFile(file.name))) {
      auto prepared = PreparePattern(pattern);
      // A pattern that PreparePattern rejects stops this test, since there is nothing to compile.
      ASSERT_TRUE(prepared) << tag << " " << key;
      EXPECT_NE(CompilePattern(*prepared, locale), nullptr) << tag << " " << key;
    }
  }
}

class TranslationTest : public testing::TestWithParam<std::string> {};

TEST_P(TranslationTest, MatchesTheEnglishKeysAndPlaceholders) {
  const std::string lang = GetParam();
  const Json translated = parseFile(lang + ".json");
  // A file absent from the built-in list parses to null and skips instead of failing.
  if (translated.is_null()) GTEST_SKIP() << lang << ".json is not in the catalogue yet";
  ASSERT_TRUE(translated.is_object());
  for (const auto& [key, value] : translated.items()) {
    if (key != "@@locale") {
      EXPECT_NE(key[0], '@') << "metadata belongs in en.json only: " << key;
    }
  }
  const auto english = messagesOf(parseFile("en.json"));
  const auto messages = messagesOf(translated);
  std::vector<std::string> englishKeys, keys;
  for (const auto& m : english) englishKeys.push_back(m.first);
  for (const auto& m : messages) keys.push_back(m.first);
  // Same keys in the same order as en.json, which is what lets the loop below pair messages by
  // index.
  ASSERT_EQ(keys, englishKeys);
  for (size_t i = 0; i < english.size(); ++i) {
    const auto& [key, pattern] = messages[i];
    EXPECT_EQ(argumentsOf(pattern), expectedIn(lang, key, argumentsOf(english[i].second)))
        << lang << " " << key << ": " << pattern;
  }
}

INSTANTIATE_TEST_SUITE_P(Translations, TranslationTest, testing::Values("de", "zh-Hans"),
                         [](const auto& info) { return info.param == "de" ? "German" : "Chinese"; });

TEST(CatalogFiles, AccessorsCoverAllButTheKeysWithComplexArguments) {
  // 630 accessors plus the 34 keys listed below make up the 664 English messages.
  EXPECT_EQ(kAccessorCount, 630u);
  const std::set<std::string_view> withoutAccessor(std::begin(kKeysWithoutAccessor), std::end(kKeysWithoutAccessor));
  const std::set<std::string_view> expected = {
      "valueGB",          "valueCelsius",        "storageValue",        "serialWeek",
      "serialWeekAmbiguous", "healthFromCapacity", "healthComputed",    "batteryCyclesDisagree",
      "batteryLogCyclesHigher", "faceIDFailedDetail", "rawDirectoryEntries", "statusCount",
      "partsNotNewerDetail", "chargingWatts",      "valueWatts",          "valueVolts",
      "valueMB",          "valueWithPercent",    "capacityImplausible", "batteryDesignDiffers",
      "imeiLengthProblem", "releaseDate",        "screenInches",        "serialProblemLength",
      "valuePercentTenths", "cliChosenDevice", "pdfPage", "sinceLastChange",
      "sinceLastCyclesLowerDetail", "stationStarting", "stationDevice", "stationInspected",
      "stationInspectedClean", "stationSummaryVerdict"};
  EXPECT_EQ(withoutAccessor, expected);
}

}  // namespace
}  // namespace locales
