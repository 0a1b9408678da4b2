/*
 * Tests lookups on the device table: Text::In choosing between a Chinese and an English name by
 * language, and the colour, battery maker and model lookups. Most tests are arrays of inputs and
 * wanted results, checked in a loop that prints the inputs on failure.
 */
#include <gtest/gtest.h>

#include "devtable/builtin.h"
#include "devtable/parse.h"
#include "devtable/table.h"

namespace {

using devtable::Builtin;
using devtable::Text;

struct InCase {
  Text text;
  const char* lang;
  const char* want;
};

TEST(Text, InPicksByLanguageAndFallsBack) {
  // zh and zh-Hans give the Chinese name, en and de the English. An empty name is replaced by the
  // other one, so only two empty names give an empty result.
  const InCase cases[] = {
      {{"白色", "White"}, "zh-Hans", "白色"},
      {{"白色", "White"}, "zh", "白色"},
      {{"白色", "White"}, "de", "White"},
      {{"", "White"}, "zh-Hans", "White"},  // no Chinese name: English
      {{"白色", ""}, "en", "白色"},          // no English name: Chinese in every language
      {{"白色", ""}, "de", "白色"},
      {{"", ""}, "zh-Hans", ""},
  };
  for (const InCase& c : cases) {
    EXPECT_EQ(c.text.In(c.lang), c.want) << c.text.Zh << "/" << c.text.En << " in " << c.lang;
  }
}

enum class Side { kBack, kFront };

struct ColorCase {
  Side side;
  const char* productType;
  const char* code;
  const char* lang;
  std::optional<std::string> want;
};

TEST(Table, ColourNamesOfTheBuiltInTable) {
  // A code on the other side only, a code with an extra leading zero, an empty code and an unknown
  // product type all give nullopt rather than an empty name.
  const ColorCase cases[] = {
      {Side::kBack, "iPhone8,4", "#e5bdb5", "de", "Rose Gold"},
      {Side::kFront, "iPhone8,4", "#c8caca", "en", "白色"},  // the table has no English name
      {Side::kBack, "iPhone10,1", "8", "zh-Hans", "深空灰色"},
      {Side::kFront, "iPhone10,1", "2", "en", "White"},
      {Side::kBack, "iPhone10,6", "2", "en", "Silver"},     // the same phone as iPhone10,3
      {Side::kBack, "iPhone12,1", "17", "en", "Purple"},
      {Side::kFront, "iPhone12,1", "17", "en", std::nullopt},  // a back code only
      {Side::kBack, "iPhone12,1", "017", "en", std::nullopt},  // codes compare exactly
      {Side::kBack, "iPhone12,1", "", "en", std::nullopt},
      {Side::kBack, "iPhone99,1", "1", "en", std::nullopt},
      {Side::kBack, "iPod5,1", "sparrow", "en", "Space Gray"},
  };
  for (const ColorCase& c : cases) {
    std::optional<std::string> got = c.side == Side::kBack
                                         ? Builtin().BackColor(c.productType, c.code, c.lang)
                                         : Builtin().FrontColor(c.productType, c.code, c.lang);
    EXPECT_EQ(got, c.want) << c.productType << " " << c.code << " " << c.lang;
  }
}

// A code that is found but has no names gives an empty string, not nullopt, so callers can tell a
// nameless colour from a missing one.
TEST(Table, FoundColourMayHaveAnEmptyName) {
  base::Result<devtable::Table> table = devtable::Parse(
      R"({"Images":[{"SupportTypes":[{"ProductType":"X"}],"imgs":[{"BackColor":"5"}]}]})");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->BackColor("X", "5", "en"), std::optional<std::string>(""));
}

struct MakerCase {
  const char* serial;
  const char* lang;
  std::optional<std::string> want;
};

TEST(Table, BatteryMakerByUpperCasedSerialPrefix) {
  // The serial is upper-cased before matching, so "fg…" finds the FG entry and "Ln9" finds LN; a
  // one-letter serial finds nothing.
  const MakerCase cases[] = {
      {"fg1234567890ABCDE", "en", "SIMPLO"},
      {"FG1234567890ABCDE", "zh-Hans", "常熟新普"},
      {"Ln9", "de", "LG Chem"},
      {"F", "en", std::nullopt},
      {"", "en", std::nullopt},
      {"ZZ1234567890ABCDE", "en", std::nullopt},
  };
  for (const MakerCase& c : cases) {
    EXPECT_EQ(Builtin().BatteryMaker(c.serial, c.lang), c.want) << c.serial;
  }
  // Callers show an unknown prefix as an empty name.
  EXPECT_EQ(Builtin().BatteryMaker("ZZ1234567890ABCDE", "en").value_or(""), "");
}

TEST(Table, ModelOfUnknownProductTypeIsEmpty) {
  // An unknown product type gives a default Model rather than an error.
  EXPECT_EQ(Builtin().ModelOf("iPhone99,9"), devtable::Model{});
  EXPECT_EQ(Builtin().ModelOf("iPhone10,3").Chip.In("zh-Hans"), "A11 六核");
}

}  // namespace
