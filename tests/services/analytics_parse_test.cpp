/*
 * Tests ParseAnalyticsBattery, which scans log bytes for "last_value_" entries and returns a map
 * from name to int64 value for the names its filter keeps. Fixed cases cover quoted and bare
 * entries, repeated names, values that overflow, names that hold the prefix, the name filter and
 * text that is no entry. A seeded random test then checks that the fast scan gives exactly what
 * parseAnalyticsBatteryPlain gives on generated logs.
 */
#include "services/analytics_parse.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/quote.h"

namespace services {
namespace {

BatteryValues parse(const std::string& text) {
  return ParseAnalyticsBattery(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(ParseAnalyticsBatteryTest, ReadsQuotedAndBareEntries) {
  // Names may be quoted, the separator is ':' or '=' with blanks around it, and a value may be
  // quoted ("312"). "x" has no prefix, and ScreenOn is removed by the name filter.
  const std::string log =
      R"({"last_value_MaximumCapacityPercent":87, "x":1}
last_value_BatteryTemperature = -5
last_value_ScreenOn: 3
"last_value_CycleCount" :	"312",)";
  EXPECT_EQ(parse(log), (BatteryValues{{"MaximumCapacityPercent", 87}, {"BatteryTemperature", -5}, {"CycleCount", 312}}));
}

TEST(ParseAnalyticsBatteryTest, LaterEntryWinsUnlessItsNumberDoesNotFit) {
  EXPECT_EQ(parse("last_value_CycleCount: 1 last_value_CycleCount: 2"), (BatteryValues{{"CycleCount", 2}}));
  // 99999999999999999999 does not fit in int64, so the entry is ignored and the earlier 1 stays.
  // INT64_MIN itself still parses.
  EXPECT_EQ(parse("last_value_CycleCount: 1 last_value_CycleCount: 99999999999999999999"),
            (BatteryValues{{"CycleCount", 1}}));
  EXPECT_EQ(parse("last_value_CycleCount: -9223372036854775808"),
            (BatteryValues{{"CycleCount", INT64_MIN}}));
}

// The name runs over any "last_value_" inside it, as the plain pattern does.
TEST(ParseAnalyticsBatteryTest, NameHoldingThePrefix) {
  // The name starts after the first prefix, so the second "last_value_" becomes part of it.
  EXPECT_EQ(parse("last_value_last_value_CycleCount: 5"), (BatteryValues{{"last_value_CycleCount", 5}}));
  EXPECT_TRUE(parse("last_value_last_value_CycleCount 5 last_value_last_value_").empty());
  std::string repeated;
  for (int i = 0; i < 100000; ++i) repeated += "last_value_";
  // 100,000 repeats with no value give nothing. Adding "Qmax=7" gives a name that is the whole run
  // minus its first 11 characters, the length of "last_value_".
  EXPECT_TRUE(parse(repeated).empty());
  EXPECT_EQ(parse(repeated + "Qmax=7"), (BatteryValues{{repeated.substr(11) + "Qmax", 7}}));
}

TEST(ParseAnalyticsBatteryTest, NameFilter) {
  struct Case {
    std::string name;
    bool kept;
  };
  // The filter ignores case (cyclecount, QMAX_0). "SoC" and "x_soc" are kept while "Socket" and
  // "SoC_Temp" are not, and "Ra05" is kept while "Rate" is not.
  const std::vector<Case> cases = {
      {"MaximumCapacityPercent", true}, {"cyclecount", true}, {"QMAX_0", true},    {"BatteryHealthMetric", true},
      {"AuthFailures", true},           {"NotGenuine", true}, {"fcc", true},       {"ChargeRate", true},
      {"SoC", true},                    {"Socket", false},    {"SoC_Temp", false}, {"Ra05", true},
      {"Rate", false},                  {"ScreenOn", false},  {"x_soc", true},     {"Temperature2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse("last_value_" + c.name + "=1").count(c.name), c.kept ? 1u : 0u);
  }
}

TEST(ParseAnalyticsBatteryTest, NotEntries) {
  // No value, a lone '-', a letter before the digits, a space in the name, a doubled ':', a
  // vertical tab before the separator or an upper-case prefix each yield no entry.
  for (const char* text : {"", "last_value_", "last_value_CycleCount", "last_value_CycleCount: ",
                           "last_value_CycleCount: -", "last_value_CycleCount: x1", "last_value_Cycle Count: 3",
                           "last_value_CycleCount:: 3", "last_value_CycleCount\v: 3", "LAST_VALUE_CycleCount: 3"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

// Random logs built from the fragments that make the scan tricky: quotes,
// names that contain the prefix, entries cut off at the end, stray bytes.
std::string randomPiece(std::mt19937& rng) {
  // The pieces include INT64_MAX and one past it, a 0xff byte, a NUL and a UTF-8 right quotation
  // mark.
  static const std::vector<std::string> kPieces = {
      "last_value_", "last_valu", "\"", "\"last_value_", "CycleCount", "MaximumCapacityPercent", "SoC",
      "Socket",      "ScreenOn",  "_", ":", "=", " ", "\t", "\n", "\r", "\f", "\v", "-", "0", "42",
      "9223372036854775807", "9223372036854775808", "x", ",", "{", "}", "\xff", std::string(1, '\0'),
      "last_value_last_value_Qmax", "llast_value_", "Ra7", "\xe2\x80\x99"};
  return kPieces[std::uniform_int_distribution<size_t>(0, kPieces.size() - 1)(rng)];
}

// An entry whose parts are each present, missing or replaced at random.
std::string mangledEntry(std::mt19937& rng) {
  // The rows fill one slot each, in order: opening quote, prefix, name, closing quote, blank,
  // separator, blank, value quote, sign and digits. 18446744073709551616 is 2^64 and cannot fit.
  const std::vector<std::vector<std::string>> kParts = {
      {"\"", ""},
      {"last_value_"},
      {"CycleCount", "Qmax_1", "SoC", "ScreenOn", "x_last_value_FCC", ""},
      {"\"", ""},
      {"", " ", "\t\n", "\v"},
      {":", "=", ""},
      {"", "  ", "\r"},
      {"\"", ""},
      {"-", ""},
      {"87", "0", "18446744073709551616", ""},
  };
  std::string entry;
  // About one slot in ten is replaced by a random piece.
  std::bernoulli_distribution mangle(0.1);
  for (const auto& choices : kParts) {
    entry += mangle(rng) ? randomPiece(rng) : choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
  }
  return entry;
}

std::string generatedLog(std::mt19937& rng) {
  std::string log;
  const int n = std::uniform_int_distribution<int>(0, 40)(rng);
  std::bernoulli_distribution entry(0.3);
  for (int i = 0; i < n; ++i) log += entry(rng) ? mangledEntry(rng) : randomPiece(rng);
  return log;
}

TEST(ParseAnalyticsBatteryTest, FastScanEqualsThePlainPattern) {
  // The fixed seed makes every run check the same 10,000 logs, and a failure prints the offending
  // log quoted.
  std::mt19937 rng(20240501);
  int withValues = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string log = generatedLog(rng);
    const std::span bytes(reinterpret_cast<const uint8_t*>(log.data()), log.size());
    const BatteryValues fast = ParseAnalyticsBattery(bytes);
    ASSERT_EQ(fast, parseAnalyticsBatteryPlain(bytes)) << base::Quote(log);
    withValues += !fast.empty();
  }
  // The generator must actually produce entries for the comparison to mean
  // anything.
  EXPECT_GT(withValues, 2500);
}

}  // namespace
}  // namespace services
