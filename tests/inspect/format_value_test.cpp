// The one rule for showing raw values, the yes/no text, the escaping of
// device texts for terminals, and the report's time texts.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <limits>

#include "inspect/report/format_value.h"
#include "inspect/text/terminal_text.h"
#include "inspect/text/time_text.h"
#include "tz_scope.h"

namespace inspect {
namespace {

using plistx::Value;

// Makes n bytes counting up from first, wrapping past 0xff through the uint8_t cast. With the
// default 0x80 they are not printable text, so FormatValue shows them as hex starting "808182", as
// the assertions below expect.
plistx::Data bytes(size_t n, uint8_t first = 0x80) {
  plistx::Data d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(first + i);
  return d;
}

// Reals use their shortest text, switching to an exponent from 1e6 up and below 1e-4 (1e6 gives
// "1e+06", 0.0001 stays plain). Data that is printable text followed by zero bytes shows as that
// text; other data shows as lowercase hex. Dictionaries print sorted by key, and lists and maps
// nest in brackets and braces.
TEST(FormatValue, EveryKindOfValue) {
  struct Case {
    Value v;
    const char* want;
  } cases[] = {
      {Value(), ""},
      {Value("text as is "), "text as is "},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(int8_t{-5}), "-5"},
      {Value(uint8_t{200}), "200"},
      {Value(int64_t{-9'000'000'000}), "-9000000000"},
      {Value(uint64_t{18'446'744'073'709'551'615u}), "18446744073709551615"},
      {Value(3.75), "3.75"},
      {Value(123456.7), "123456.7"},
      {Value(1e6), "1e+06"},
      {Value(1234567.0), "1.234567e+06"},
      {Value(2.5e-5), "2.5e-05"},
      {Value(0.0001), "0.0001"},
      {Value(100.0), "100"},
      {Value(-0.5), "-0.5"},
      {Value(0.1f), "0.1"},  // the shortest text of the 32-bit value, not 0.10000000149011612
      {Value(1e300), "1e+300"},
      {Value(plistx::Date{747662400}), "2024-09-10T12:00:00Z"},
      {Value(plistx::Data{'A', 'B', 'C', 0, 0}), "ABC"},
      {Value(plistx::Data{}), ""},
      {Value(plistx::Data{0, 0}), "0000"},
      {Value(plistx::Data{0x01, 0xab}), "01ab"},
      {Value(plistx::Array{Value("a"), Value(int64_t{1}), Value(plistx::Array{})}), "[a, 1, []]"},
      {Value(plistx::Dictionary{{"b", Value(true)}, {"a", Value(plistx::Dictionary{{"x", Value("y")}})}}),
       "{a: {x: y}, b: true}"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatValue(c.v), c.want) << c.want;
  // A null pointer formats as empty, like the none Value.
  EXPECT_EQ(FormatValue(nullptr), "");
}

// Non-finite reals get the words NaN, +Inf and -Inf. 999999 stays plain because it is just under
// the 1e6 point where the exponent form starts.
TEST(FormatValue, RealsOutsideTheNumbers) {
  EXPECT_EQ(FormatReal(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatReal(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity()), "-Inf");
  EXPECT_EQ(FormatReal(0.0), "0");
  EXPECT_EQ(FormatReal(999999.0), "999999");
}

// Up to 24 bytes show whole at two hex digits each, which is 48 characters. Longer data keeps
// those 24 bytes, then appends an ellipsis and the total size.
TEST(FormatValue, LongDataShowsItsFirst24BytesAndItsSize) {
  std::string hex24 = FormatValue(Value(bytes(24)));
  EXPECT_EQ(hex24.size(), 48u);
  EXPECT_EQ(hex24.substr(0, 6), "808182");

  std::string hex100 = FormatValue(Value(bytes(100)));
  EXPECT_EQ(hex100, hex24 + "… (100 B)");
}

// The limit counts characters, not bytes. Each value is five 2-byte characters, and the loop
// counts UTF-8 lead bytes (those not of the form 10xxxxxx) to check that exactly 4000 characters
// stay before the mark.
TEST(FormatValue, LongListsAreCutAt4000Characters) {
  plistx::Dictionary big;
  for (int i = 0; i < 500; ++i) big[fmt::format("key{:04d}", i)] = Value("ééééé");  // 2-byte characters
  std::string text = FormatValue(Value(big));
  ASSERT_TRUE(text.ends_with("…"));
  std::string_view kept(text.data(), text.size() - std::string_view("…").size());
  size_t chars = 0;
  for (unsigned char c : kept) chars += (c & 0xC0) != 0x80;
  EXPECT_EQ(chars, 4000u);
  EXPECT_TRUE(kept.starts_with("{key0000: ééééé, key0001: "));

  // A list just at the limit stays whole.
  std::string exact(3998, 'x');
  // 3998 x's plus the two brackets make exactly 4000 characters, so nothing is cut.
  EXPECT_EQ(FormatValue(Value(plistx::Array{Value(exact)})), "[" + exact + "]");
  // Nested lists are cut by the same rule, and the outer list again.
  std::string nested = FormatValue(Value(plistx::Array{Value(plistx::Array{Value(std::string(5000, 'y'))})}));
  // The inner list cuts to "[" plus 3999 y's and a mark. The outer "[" pushes that over the limit
  // again, so the outer cut keeps "[[" plus 3998 y's and only its own mark.
  EXPECT_EQ(nested, "[[" + std::string(3998, 'y') + "…");
}

// The second argument is the value and the third says whether it is known. An unknown value or
// nullopt gives empty text, not "No".
TEST(YesNo, KnownValuesOnly) {
  EXPECT_EQ(yesNo("en", true, true), "Yes");
  EXPECT_EQ(yesNo("en", false, true), "No");
  EXPECT_EQ(yesNo("en", true, false), "");
  EXPECT_EQ(yesNo("de", std::optional<bool>(true)), "Ja");
  EXPECT_EQ(yesNo("de", std::nullopt), "");
}

TEST(TerminalSafe, ControlsAndOverridesBecomeVisible) {
  struct Case {
    std::string in;
    const char* want;
  } cases[] = {
      {"Anna’s iPhone", "Anna’s iPhone"},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {"\x1b[32mPass\x1b[0m", "\\x1b[32mPass\\x1b[0m"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "2J", "csi\\u009b2J"},   // C1 control sequence introducer
      {"nel\xc2\x85", "nel\\u0085"},
      {"\xe2\x80\xae" "evil", "\\u202eevil"},    // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
      {"line\xe2\x80\xa8sep", "line\\u2028sep"},
      {"bad\x9b" "byte\xff", "bad\\x9bbyte\\xff"},  // not UTF-8: 0x9b alone is CSI on 8-bit terminals
      {"\xe2\x80\x8eltr\xe2\x80\x8frtl\xd8\x9c", "\\u200eltr\\u200frtl\\u061c"},  // direction marks
      // A name typed with a literal "\n" must not read as an escaped break.
      {"Anna\\n[Pass] · 中文", "Anna\\\\n[Pass] · 中文"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.in), c.want) << c.want;
}

TEST(TerminalSafe, VeryLongTextsAreCutWithAMark) {
  // The cut counts characters: kMaxTerminalChars ASCII characters pass whole, and one 3-byte
  // character over the limit keeps exactly kMaxTerminalChars of them, followed by an ellipsis.
  const std::string atLimit(kMaxTerminalChars, 'x');
  EXPECT_EQ(TerminalSafe(atLimit), atLimit);
  std::string longer;
  for (size_t i = 0; i <= kMaxTerminalChars; ++i) longer += "中";
  std::string cut;
  for (size_t i = 0; i < kMaxTerminalChars; ++i) cut += "中";
  EXPECT_EQ(TerminalSafe(longer), cut + "…");
}

TEST(TimeText, UTCLocalAndYearOne) {
  // TZScope fixes the local zone for this test, so local texts have a known offset, including one
  // case in summer time.
  TZScope zone("Europe/Berlin");
  Time t = *TimeFromPlist(762530709);  // 2025-03-01 14:05:09 UTC
  EXPECT_EQ(RFC3339(t), "2025-03-01T14:05:09Z");
  EXPECT_EQ(RFC3339Local(t), "2025-03-01T15:05:09+01:00");
  EXPECT_EQ(LocalDateTime(t), "2025-03-01 15:05:09");
  // Fractions print with trailing zeros dropped: 250 ms gives ".25", and one nanosecond gives nine
  // digits.
  EXPECT_EQ(RFC3339Local(t + std::chrono::milliseconds(250)), "2025-03-01T15:05:09.25+01:00");
  EXPECT_EQ(RFC3339(t + std::chrono::nanoseconds(1)), "2025-03-01T14:05:09.000000001Z");
  EXPECT_EQ(RFC3339Local(*TimeFromPlist(772000000)), "2025-06-19T06:26:40+02:00");  // summer time

  // The zero Time prints as year one even in the local forms, with Z and no zone offset.
  EXPECT_EQ(RFC3339(Time{}), "0001-01-01T00:00:00Z");
  EXPECT_EQ(RFC3339Local(Time{}), "0001-01-01T00:00:00Z");
  EXPECT_EQ(LocalDateTime(Time{}), "0001-01-01 00:00:00");

  // Negative plist seconds count back from the plist epoch and keep the half second. 1e300 seconds
  // and NaN cannot be a Time, so TimeFromPlist gives nullopt for both.
  EXPECT_EQ(RFC3339(*TimeFromPlist(-0.5)), "2000-12-31T23:59:59.5Z");
  EXPECT_FALSE(TimeFromPlist(1e300).has_value());
  EXPECT_FALSE(TimeFromPlist(std::numeric_limits<double>::quiet_NaN()).has_value());
}

}  // namespace
}  // namespace inspect
