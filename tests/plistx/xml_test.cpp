/*
 * Checks the XML side of the codec. decodeText feeds raw text to DecodeValue, and decodeBody wraps
 * a body in the standard prolog and plist element. Reading is tested element by element, in
 * whole-document forms with byte-order marks, UTF-16 and doctype subsets, and against malformed
 * text that must fail, including nesting that is well formed but too deep. Writing is tested for
 * exact compact output, scalar formatting and values the writer refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plistx/codec.h"

namespace plistx {
namespace {

// The prolog EncodeXML writes, matched byte for byte in CompactDocument.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Passes the text's bytes in place, with no conversion.
base::Result<Value> decodeText(std::string_view text) {
  return DecodeValue(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

base::Result<Value> decodeBody(std::string_view body) {
  return decodeText(std::string(kHeader) + "<plist version=\"1.0\">" + std::string(body) + "</plist>");
}

// 2024-01-02T03:04:05Z in seconds since 2001.
constexpr double kSomeDate = 1704164645.0 - 978307200.0;

TEST(XMLReadTest, EveryElement) {
  struct Case {
    const char* body;
    Value want;
  };
  // Integers above the int64 maximum read as uint64_t, whitespace around numbers is allowed, and
  // reals overflow to infinity. Dates before the reference moment give negative seconds. Data
  // ignores whitespace and missing padding. A repeated key keeps its last value. Line ends become
  // \n, while &#13; yields \r. Unknown entities stay literal.
  const Case cases[] = {
      {"<true/>", Value(true)},
      {"<false/>", Value(false)},
      {"<integer>42</integer>", Value(int64_t{42})},
      {"<integer> -7 </integer>", Value(int64_t{-7})},
      {"<integer>9223372036854775807</integer>", Value(std::numeric_limits<int64_t>::max())},
      {"<integer>9223372036854775808</integer>", Value(uint64_t{1} << 63)},
      {"<integer>-9223372036854775808</integer>", Value(std::numeric_limits<int64_t>::min())},
      {"<real>1.5</real>", Value(1.5)},
      {"<real>-infinity</real>", Value(-std::numeric_limits<double>::infinity())},
      {"<real>1e999</real>", Value(std::numeric_limits<double>::infinity())},
      {"<date>2024-01-02T03:04:05Z</date>", Value(Date{kSomeDate})},
      {"<date>2000-12-31T23:59:59.5Z</date>", Value(Date{-0.5})},
      {"<data>\n\tAQID\n\tBA==\n</data>", Value(Data{1, 2, 3, 4})},
      {"<data>AQI</data>", Value(Data{1, 2})},
      {"<data></data>", Value(Data{})},
      {"<string>a &amp; b &lt;c&gt; &#x263A;</string>", Value("a & b <c> \u263A")},
      {"<string> </string>", Value(" ")},
      {"<string/>", Value("")},
      {"<string>a<![CDATA[<b>]]>c</string>", Value("a<b>c")},
      {"<string>line\r\nbreak</string>", Value("line\nbreak")},
      {"<array/>", Value(Array{})},
      {"<dict/>", Value(Dictionary{})},
      {"<array>\n  <dict>\n    <key>k</key>\n    <array><true/></array>\n  </dict>\n</array>",
       Value(Array{Value(Dictionary{{"k", Value(Array{Value(true)})}})})},
      {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
       Value(Dictionary{{"a", Value(int64_t{2})}})},
      {"<string>a<!-- note -->b<?pi x?>c</string>", Value("abc")},
      {"<string>&#65;&#x42;&quot;&apos;</string>", Value("AB\"'")},
      {"<string>&unknown; &amp</string>", Value("&unknown; &amp")},
      {"<string>a\rb</string>", Value("a\nb")},
      {"<string><![CDATA[x\r\ny]]></string>", Value("x\ny")},
      {"<string><![CDATA[a\rb\r]]></string>", Value("a\nb\n")},
      {"<string>&#13;</string>", Value("\r")},
      {"<dict  ><key>k</key> <!-- c --> stray <string attr='1' b=\"2\" >v</string ></dict>",
       Value(Dictionary{{"k", Value("v")}})},
  };
  for (const Case& c : cases) {
    auto got = decodeBody(c.body);
    ASSERT_TRUE(got.ok()) << c.body << ": " << got.error().Text();
    EXPECT_EQ(*got, c.want) << c.body;
  }
}

// s with every byte followed by a zero (UTF-16LE for ASCII), or preceded by one.
std::string utf16(std::string_view s, bool bigEndian) {
  // The byte-order mark tells the decoder which byte order follows.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : s) bigEndian ? (out += '\0', out += c) : (out += c, out += '\0');
  return out;
}

TEST(XMLReadTest, DocumentForms) {
  // A bare root without the plist element also decodes.
  EXPECT_EQ(decodeText("<dict><key>a</key><true/></dict>").value(), Value(Dictionary{{"a", Value(true)}}));
  // A UTF-8 byte-order mark is skipped.
  EXPECT_EQ(decodeText("\xEF\xBB\xBF<plist><string>x</string></plist>").value(), Value("x"));
  // The internal subset holds > and ] inside a quoted entity value, so the doctype must end only
  // at the real ]>; comments, processing instructions and whitespace may follow the root.
  EXPECT_EQ(decodeText("<!DOCTYPE plist [ <!ENTITY x \"a>b]\"> ]>\n<!-- c --><plist><true/></plist>\n<?pi?>\n")
                .value(),
            Value(true));
  for (bool bigEndian : {true, false}) {
    std::string text = utf16("<plist><string>ab</string></plist>", bigEndian);
    EXPECT_EQ(decodeText(text).value(), Value("ab")) << bigEndian;
    EXPECT_FALSE(decodeText(text + "x").ok()) << "an odd number of bytes";
  }
}

TEST(XMLReadTest, BadInputFails) {
  // 100000 arrays that are opened and never closed, far past the nesting cap.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  // Covers missing values, keys that are not key elements, bad numbers, impossible dates, bad
  // base64, unknown or unbalanced elements, disallowed characters, two roots, trailing junk,
  // unquoted attributes and cut-off input.
  const std::string cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><string>a</string><true/></dict></plist>",
      "<plist><integer>12x</integer></plist>",
      "<plist><integer>18446744073709551616</integer></plist>",
      "<plist><integer></integer></plist>",
      "<plist><real>one</real></plist>",
      "<plist><date>2024-13-02T03:04:05Z</date></plist>",
      "<plist><date>2023-02-29T03:04:05Z</date></plist>",
      "<plist><date>0000-01-01T00:00:00Z</date></plist>",
      // Dates the writer could not write back: a leap second, and a
      // fraction that rounds into year 10000.
      "<plist><date>2016-12-31T23:59:60Z</date></plist>",
      "<plist><date>9999-12-31T23:59:59.99999999999Z</date></plist>",
      "<plist><data>A*==</data></plist>",
      "<plist><data>A</data></plist>",
      "<plist><blob/></plist>",
      "<plist></plist>",
      "<plist><array><true/></plist>",
      "<plist>" + deep,
      "<plist><string>&#0;</string></plist>",
      "<plist><string>&#xD800;</string></plist>",
      "<plist><true/><false/></plist>",
      "<plist><true/></plist>junk",
      "<plist><string>a</strin></plist>",
      "<plist><string>a<b/></string></plist>",
      "<plist><key>a</key></plist>",
      "<plist><!-- unterminated",
      "<plist><string a=1>x</string></plist>",
      "<plist><dict><key>a</key>",
      "<plist><string>abc",
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(decodeText(text).ok()) << text.substr(0, 60);
  }
}

// 600 properly closed levels must still fail, and on the nesting limit rather than on syntax.
TEST(XMLReadTest, DeepNestingIsRefusedWhenWellFormed) {
  std::string open, close;
  for (int i = 0; i < 600; ++i) open += "<array>", close += "</array>";
  auto got = decodeBody(open + close);
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error().Text().find("nesting"), std::string::npos) << got.error().Text();
}

TEST(XMLWriteTest, CompactDocument) {
  // Keys come out sorted (a<b, e, n), an empty array collapses to <array/>, and \r is written as
  // &#13; so it survives the reader's line-end normalisation.
  Dictionary dict{{"a<b", Value("x & y > z\r")}, {"n", Value(int64_t{-1})}, {"e", Value(Array{})}};
  std::string want = std::string(kHeader) +
                     "<plist version=\"1.0\"><dict><key>a&lt;b</key><string>x &amp; y &gt; z&#13;</string>"
                     "<key>e</key><array/><key>n</key><integer>-1</integer></dict></plist>\n";
  EXPECT_EQ(EncodeXML(Value(dict)).value(), want);
}

TEST(XMLWriteTest, ScalarForms) {
  struct Case {
    Value value;
    std::string body;
  };
  // Reals use their shortest form and infinity gets a sign. Dates are floored to whole seconds, so
  // 0.75 past a second drops and -0.5 goes to the earlier second. Data is base64.
  const Case cases[] = {
      {Value(0.1), "<real>0.1</real>"},
      {Value(1.0), "<real>1</real>"},
      {Value(-2.5e-300), "<real>-2.5e-300</real>"},
      {Value(std::numeric_limits<double>::infinity()), "<real>+infinity</real>"},
      {Value(std::numeric_limits<uint64_t>::max()), "<integer>18446744073709551615</integer>"},
      {Value(uint8_t{7}), "<integer>7</integer>"},
      {Value(Date{kSomeDate + 0.75}), "<date>2024-01-02T03:04:05Z</date>"},
      {Value(Date{-0.5}), "<date>2000-12-31T23:59:59Z</date>"},
      {Value(Data{0xFF, 0xEE}), "<data>/+4=</data>"},
      {Value(Dictionary{}), "<dict/>"},
  };
  for (const Case& c : cases) {
    std::string xml = EncodeXML(c.value).value();
    // find is used because the prolog precedes the body.
    EXPECT_NE(xml.find("<plist version=\"1.0\">" + c.body + "</plist>"), std::string::npos) << xml;
  }
}

TEST(XMLWriteTest, UnwritableValuesFail) {
  EXPECT_FALSE(EncodeXML(Value(Array{Value()})).ok()) << "empty value";
  EXPECT_FALSE(EncodeXML(Value(Date{1e20})).ok()) << "date beyond year 9999";
  EXPECT_FALSE(EncodeXML(Value(Date{std::nan("")})).ok()) << "NaN date";
}

}  // namespace
}  // namespace plistx
