// The built-in table: the rows it must carry exactly, the internal agreement
// of its data, and its counts (printed, so that they can be reported).
#include "devtable/builtin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <regex>
#include <set>
#include <vector>

#include "devtable/parse.h"

namespace {

using devtable::Builtin;
using devtable::Color;
using devtable::Model;
using devtable::Text;

// The embedded JSON must parse on its own, and Builtin() must carry the same version string.
TEST(Builtin, ParsesWithItsVersion) {
  base::Result<devtable::Table> table = devtable::Parse(devtable::BuiltinJson());
  ASSERT_TRUE(table.ok()) << table.error().Text();
  EXPECT_EQ(table->Version, "2026.10.23.01");
  EXPECT_EQ(Builtin().Version, "2026.10.23.01");
}

// Expected cells for one product type: the English forms of the bilingual fields plus the three
// single-form ones. An empty string requires an empty cell.
struct ModelRow {
  const char* productType;
  const char* released;
  const char* screen;
  const char* chip;
  const char* cores;
  const char* frequency;
  const char* resolution;
};

void expectRows(const std::vector<ModelRow>& rows) {
  for (const ModelRow& row : rows) {
    SCOPED_TRACE(row.productType);
    // ASSERT in this helper returns from expectRows, so a missing product type also skips every
    // later row.
    ASSERT_EQ(Builtin().models.count(row.productType), 1u);
    const Model& model = Builtin().ModelOf(row.productType);
    EXPECT_EQ(model.ReleaseDate.En, row.released);
    EXPECT_EQ(model.ScreenSize.En, row.screen);
    EXPECT_EQ(model.Chip.En, row.chip);
    EXPECT_EQ(model.Cores, row.cores);
    EXPECT_EQ(model.Frequency, row.frequency);
    EXPECT_EQ(model.Resolution, row.resolution);
  }
}

TEST(Builtin, CarriesTheKnownModelRowsExactly) {
  expectRows({
      {"iPhone1,1", "6/9/2008", "3.5 inches", "ARM 1176 Single", "1", "400MHz", "320x480"},
      {"iPhone10,3", "9/12/2017", "5.8 inches", "A11 Hexa", "6", "2.45GHz", "1125 x 2436"},
      {"iPhone14,6", "3/8/2022", "4.7 inches", "A15 Hexa", "6", "3.2GHz", "750 x 1334"},
      {"iPhone17,1", "9/10/2024", "6.3 inches", "A18 Pro Hexa", "6", "4.05GHz", "2622 x 1206"},
      // The A19 Pro's published peak is 4.26GHz; the 4.4GHz once written here had no source.
      {"iPhone18,4", "9/10/2025", "6.5 inches", "A19 Pro Hexa", "6", "4.26GHz", "2736 x 1260"},
  });
  // The Chinese forms of one row are checked here; the form rules for all rows are in the
  // language-agreement test.
  const Model& x = Builtin().ModelOf("iPhone10,3");
  EXPECT_EQ(x.ReleaseDate.Zh, "2017年9月12日");
  EXPECT_EQ(x.ScreenSize.Zh, "5.8 英寸");
  EXPECT_EQ(x.Chip.Zh, "A11 六核");
}

// Rows filled from public sources. An empty cell is a fact no source states
// (a rumour, a clock only known for the chip in other products, a resolution
// only inferred from the previous model, or a core count that differs by
// storage size); it must stay empty rather than be guessed.
TEST(Builtin, CarriesPublishedFactsAndLeavesUnsourcedCellsEmpty) {
  expectRows({
      {"iPhone3,2", "", "3.5 inches", "", "", "", ""},  // the sources disagree on the date
      {"iPhone18,5", "3/2/2026", "6.1 inches", "A19 Hexa", "6", "", "2532 x 1170"},
      {"iPhone19,3", "9/18/2026", "", "A20 Pro", "", "", ""},
      {"iPhone19,4", "10/23/2026", "", "A20 Pro", "", "", ""},
      {"iPad2,4", "3/25/2012", "9.7 inches", "A5 Dual", "2", "1GHz", "1024 x 768"},
      {"iPad7,2", "6/5/2017", "12.9 inches", "A10X Hexa", "6", "2.38GHz", "2732 x 2048"},
      {"iPad15,7", "3/4/2025", "11 inches", "A16 Penta", "5", "", "2360 x 1640"},
      {"iPad16,3", "5/7/2024", "11 inches", "M4", "", "4.4GHz", "2420 x 1668"},
      {"iPad16,10", "3/2/2026", "13 inches", "M4 Octa", "8", "4.3GHz", ""},
      {"iPad17,1", "10/15/2025", "11 inches", "M5", "", "", "2420 x 1668"},
      {"iPad17,4", "10/15/2025", "13 inches", "M5", "", "", "2752 x 2064"},
      {"iPod4,1", "9/1/2010", "3.5 inches", "A4 Single", "1", "", "640 x 960"},
      {"iPod5,1", "9/12/2012", "4.0 inches", "A5 Dual", "2", "800MHz", "640 x 1136"},
  });
  // iPad16,8 has no row above; this checks its Chinese forms, including the layout word the table
  // maps to eight cores.
  const Model& air = Builtin().ModelOf("iPad16,8");
  EXPECT_EQ(air.ReleaseDate.Zh, "2026年3月2日");
  EXPECT_EQ(air.ScreenSize.Zh, "11 英寸");
  EXPECT_EQ(air.Chip.Zh, "M4 八核");
}

// The inspection names these product types itself, so the hardware section
// of their reports must never come out partly blank.
TEST(Builtin, EveryModelTheInspectionNamesHasAFullRow) {
  const char* const named[] = {
      "iPhone8,1",  "iPhone8,2",  "iPhone8,4",  "iPhone9,1",  "iPhone9,3",  "iPhone9,2",  "iPhone9,4",
      "iPhone10,1", "iPhone10,4", "iPhone10,2", "iPhone10,5", "iPhone10,3", "iPhone10,6", "iPhone11,2",
      "iPhone11,4", "iPhone11,6", "iPhone11,8", "iPhone12,1", "iPhone12,3", "iPhone12,5", "iPhone12,8",
      "iPhone13,1", "iPhone13,2", "iPhone13,3", "iPhone13,4", "iPhone14,4", "iPhone14,5", "iPhone14,2",
      "iPhone14,3", "iPhone14,6", "iPhone14,7", "iPhone14,8", "iPhone15,2", "iPhone15,3", "iPhone15,4",
      "iPhone15,5", "iPhone16,1", "iPhone16,2", "iPhone17,3", "iPhone17,4", "iPhone17,1", "iPhone17,2",
      "iPhone17,5", "iPhone18,3", "iPhone18,4", "iPhone18,1", "iPhone18,2",
  };
  // Pins the list length, so a name dropped from the array fails here instead of passing
  // unnoticed.
  ASSERT_EQ(std::size(named), 47u);
  for (const char* type : named) {
    SCOPED_TRACE(type);
    ASSERT_EQ(Builtin().models.count(type), 1u);
    const Model& m = Builtin().ModelOf(type);
    // All nine text fields: both languages of date, screen and chip, plus cores, frequency and
    // resolution. None may be empty.
    for (const std::string* field : {&m.ReleaseDate.Zh, &m.ReleaseDate.En, &m.ScreenSize.Zh, &m.ScreenSize.En,
                                     &m.Chip.Zh, &m.Chip.En, &m.Cores, &m.Frequency, &m.Resolution}) {
      EXPECT_FALSE(field->empty());
    }
  }
}

// back code, back English name, front code, front English name
using Variant = std::tuple<std::string, std::string, std::string, std::string>;

// Returns the colour entries of a product type in stored order, or an empty list when it has none,
// so the tests compare order as well as content.
std::vector<Variant> variantsOf(const char* productType) {
  std::vector<Variant> out;
  auto it = Builtin().colors.find(productType);
  if (it == Builtin().colors.end()) return out;
  for (const Color& c : it->second) out.emplace_back(c.back, c.backName.En, c.front, c.frontName.En);
  return out;
}

TEST(Builtin, CarriesTheKnownColourRowsExactly) {
  EXPECT_EQ(variantsOf("iPhone10,1"),
            (std::vector<Variant>{{"8", "Space Gray", "1", "Black"},
                                  {"1", "Space Gray", "1", "Black"},
                                  {"7", "Gold", "2", "White"},
                                  {"3", "Gold", "2", "White"},
                                  {"2", "Silver", "2", "White"},
                                  {"6", "Red", "1", "Black"}}));
  EXPECT_EQ(variantsOf("iPhone10,3"), (std::vector<Variant>{{"1", "Space Gray", "1", "Black"},
                                                            {"2", "Silver", "1", "Black"}}));
  // iPhone12,1 has six back colours, each with front code 1 and front name Black.
  std::vector<Variant> iphone11;
  for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"1", "Black"}, {"2", "White"}, {"6", "Red"}, {"7", "Yellow"}, {"17", "Purple"},
           {"18", "Green"}}) {
    iphone11.emplace_back(code, name, "1", "Black");
  }
  EXPECT_EQ(variantsOf("iPhone12,1"), iphone11);
  // Hex codes also occur, and a name may be empty in English; the Chinese front name of the first
  // entry is checked next.
  EXPECT_EQ(variantsOf("iPhone8,4"), (std::vector<Variant>{{"#e5bdb5", "Rose Gold", "#c8caca", ""},
                                                           {"#aeb1b8", "Space Gray", "#121211", "Black"}}));
  EXPECT_EQ(Builtin().colors.at("iPhone8,4")[0].frontName.Zh, "白色");
  // Only the first three iPod5,1 entries are fixed; the rest are not checked here.
  std::vector<Variant> ipod = variantsOf("iPod5,1");
  ASSERT_GE(ipod.size(), 3u);
  EXPECT_EQ(std::vector<Variant>(ipod.begin(), ipod.begin() + 3),
            (std::vector<Variant>{{"black", "Black", "black", "Black"},
                                  {"silver", "Silver", "black", "Black"},
                                  {"sparrow", "Space Gray", "white", "White"}}));
}

TEST(Builtin, BatteryMakersAreTheThirteenKnown) {
  const std::map<std::string, Text, std::less<>> want = {
      {"AE", {"东莞新能源", "ATL"}},  {"AF", {"东莞新能源", "ATL"}},
      {"C0", {"苏州顺达", "DYNAPACK"}}, {"D8", {"常熟新世", "SIMPLO"}},
      {"F5", {"惠州德赛", "DESAY"}},   {"F8", {"深圳欣旺达", "SUNWODA"}},
      {"FG", {"常熟新普", "SIMPLO"}},  {"L5", {"天津力神", "LISHEN"}},
      {"LN", {"乐金化学", "LG Chem"}}, {"SB", {"三星", "SAMSUNG"}},
      {"TP", {"天津力神", "LISHEN"}},  {"YV", {"无锡索尼", "SONY"}},
      {"YW", {"无锡索尼", "SONY"}},
  };
  // The whole map is compared, so an extra, missing or renamed maker code fails.
  EXPECT_EQ(Builtin().batteries, want);
}

TEST(Builtin, OnlyTheFourKnownModelsLackChipData) {
  const std::set<std::string> noChip = {"iPhone3,2", "iPad13,9", "iPad13,10", "iPad13,11"};
  for (const auto& [type, model] : Builtin().models) {
    // A model counts as having no chip data only when the chip name is empty in both languages and
    // cores, frequency and resolution are empty too.
    bool none = model.Chip == Text{} && model.Cores.empty() && model.Frequency.empty() &&
                model.Resolution.empty();
    // This must be true exactly for the four listed types and false for every other.
    EXPECT_EQ(none, noChip.count(type) == 1) << type;
  }
  // Without this check, a listed type missing from the table would pass unnoticed, since the loop
  // above only visits types that exist.
  for (const std::string& type : noChip) EXPECT_EQ(Builtin().models.count(type), 1u) << type;
}

TEST(Builtin, OldestProductsHaveNoColours) {
  for (const char* type : {"iPhone1,1", "iPod1,1", "iPod2,1", "iPod3,1"}) {
    EXPECT_EQ(Builtin().colors.count(type), 0u) << type;
  }
}

// Chinese and English forms must say the same thing, and every value must
// have the form the rest of the program shows.
TEST(Builtin, ModelFactsAgreeBetweenLanguagesAndHaveTheirForms) {
  // regex_match must match the whole string, so each pattern describes the complete value.
  const std::regex productType(R"((iPhone|iPad|iPod)[0-9]+,[0-9]+)");
  const std::regex date(R"(([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}))");
  const std::regex screen(R"([0-9]+(\.[0-9])? inches)");
  const std::regex frequency(R"([0-9]+(\.[0-9]+)?(GHz|MHz))");
  // Spaces around the x are optional, so both 320x480 and 1125 x 2436 match.
  const std::regex resolution(R"([0-9]+ ?x ?[0-9]+)");
  // Maps a core count to its English and Chinese layout words; a count not listed here, such as 7,
  // stops the check for that model.
  const std::map<std::string, std::pair<std::string, std::string>> layouts = {
      {"1", {"Single", "单核"}}, {"2", {"Dual", "双核"}},  {"3", {"Tri", "三核"}},
      {"4", {"Quad", "四核"}},   {"5", {"Penta", "五核"}}, {"6", {"Hexa", "六核"}},
      {"8", {"Octa", "八核"}}};
  for (const auto& [type, m] : Builtin().models) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(std::regex_match(type, productType));
    std::smatch d;
    if (!m.ReleaseDate.En.empty()) {
      ASSERT_TRUE(std::regex_match(m.ReleaseDate.En, d, date));
      // The Chinese date reorders the same numbers: 9/12/2017 gives d[1]=9, d[2]=12, d[3]=2017, so
      // the expected form is 2017年9月12日.
      EXPECT_EQ(m.ReleaseDate.Zh, d[3].str() + "年" + d[1].str() + "月" + d[2].str() + "日");
    } else {
      EXPECT_EQ(m.ReleaseDate.Zh, "");
    }
    if (!m.ScreenSize.En.empty()) {
      EXPECT_TRUE(std::regex_match(m.ScreenSize.En, screen)) << m.ScreenSize.En;
      // Takes the number before the first space: 5.8 inches gives 5.8, and the Chinese form must
      // be that number followed by " 英寸".
      std::string inches = m.ScreenSize.En.substr(0, m.ScreenSize.En.find(' '));
      EXPECT_EQ(m.ScreenSize.Zh, inches + " 英寸");
    }
    if (!m.Frequency.empty()) {
      EXPECT_TRUE(std::regex_match(m.Frequency, frequency)) << m.Frequency;
    }
    if (!m.Resolution.empty()) {
      EXPECT_TRUE(std::regex_match(m.Resolution, resolution)) << m.Resolution;
    }
    if (m.Cores.empty()) {
      EXPECT_EQ(m.Chip.En, m.Chip.Zh);  // a bare chip name, no core layout
    } else {
      ASSERT_EQ(layouts.count(m.Cores), 1u) << m.Cores;
      auto [en, zh] = layouts.at(m.Cores);
      // Strips the layout word and its space: A11 Hexa (8 characters) minus Hexa and a space
      // leaves A11, which must then read A11 六核 in Chinese. A name shorter than that makes the
      // unsigned count wrap, so substr keeps the whole name and the check fails.
      std::string chip = m.Chip.En.substr(0, m.Chip.En.size() - en.size() - 1);
      EXPECT_EQ(m.Chip.En, chip + " " + en);
      EXPECT_EQ(m.Chip.Zh, chip + " " + zh);
    }
  }
}

TEST(Builtin, ColourEntriesHaveKnownCodeFormsAndNames) {
  // Back and front codes take one of these forms: a one- or two-digit number, a lowercase
  // six-digit hex colour, or one of the listed words.
  const std::regex code(
      R"([0-9]{1,2}|#[0-9a-f]{6}|black|white|silver|slate|sparrow|blue|pink|red|yellow)");
  for (const auto& [type, list] : Builtin().colors) {
    SCOPED_TRACE(type);
    // Colours are allowed only for product types that also have a model row, and no colour list
    // may be empty.
    EXPECT_EQ(Builtin().models.count(type), 1u) << "colours for a product type without a model";
    EXPECT_FALSE(list.empty());
    for (const Color& c : list) {
      EXPECT_TRUE(std::regex_match(c.back, code)) << c.back;
      EXPECT_TRUE(std::regex_match(c.front, code)) << c.front;
      // A name may be missing in one language but not in both, as the iPhone8,4 front shows.
      EXPECT_FALSE(c.backName.Zh.empty() && c.backName.En.empty()) << c.back;
      EXPECT_FALSE(c.frontName.Zh.empty() && c.frontName.En.empty()) << c.front;
    }
  }
}

// The models are complete: 67 iPhone, 105 iPad and 7 iPod product types.
// Colours exist for at most 175 of them with 606 entries; print how far the
// built-in colour data goes and make sure it never claims more than exists.
TEST(Builtin, ModelsAreCompleteAndColoursStayWithinTheFullTable) {
  std::map<std::string, int> families;
  const std::regex family(R"((iPhone|iPad|iPod)[0-9]+,[0-9]+)");
  int withoutChip = 0;
  for (const auto& [type, model] : Builtin().models) {
    std::smatch m;
    // Families are counted from the product-type prefix; a type that does not match adds to no
    // family, so the family totals would no longer sum to the model count.
    if (std::regex_match(type, m, family)) ++families[m[1].str()];
    // Counts models whose chip name is empty in both languages; the count is printed but not
    // asserted.
    if (model.Chip == Text{}) ++withoutChip;
  }
  std::size_t entries = 0;
  for (const auto& [type, list] : Builtin().colors) entries += list.size();

  // printf writes to standard output alongside gtest's own lines; the RecordProperty calls below
  // add the same counts to the test's XML report.
  std::printf("built-in device table %s: models %zu (iPhone %d, iPad %d, iPod %d), "
              "without chip %d; colour product types %zu, colour entries %zu; batteries %zu\n",
              Builtin().Version.c_str(), Builtin().models.size(), families["iPhone"],
              families["iPad"], families["iPod"], withoutChip, Builtin().colors.size(), entries,
              Builtin().batteries.size());
  RecordProperty("models", static_cast<int>(Builtin().models.size()));
  RecordProperty("colourProductTypes", static_cast<int>(Builtin().colors.size()));
  RecordProperty("colourEntries", static_cast<int>(entries));

  // 179 = 67 iPhone + 105 iPad + 7 iPod.
  EXPECT_EQ(Builtin().models.size(), 179u);
  EXPECT_EQ(families["iPhone"], 67);
  EXPECT_EQ(families["iPad"], 105);
  EXPECT_EQ(families["iPod"], 7);
  // These are only upper bounds, so the colour counts can grow up to these limits without changing
  // the test.
  EXPECT_LE(Builtin().colors.size(), 175u);
  EXPECT_LE(entries, 606u);
  // The count matches the thirteen maker codes pinned above.
  EXPECT_EQ(Builtin().batteries.size(), 13u);
}

}  // namespace
