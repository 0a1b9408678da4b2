// The built-in table: the rows it must carry exactly, the internal agreement
// of its data, and its counts (printed, so that they can be reported).
#include "devtable/builtin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include "devtable/parse.h"

namespace {

using devtable::Builtin;
using devtable::Color;
using devtable::Model;
using devtable::Text;

TEST(Builtin, ParsesWithItsVersion) {
  base::Result<devtable::Table> table = devtable::Parse(devtable::BuiltinJson());
  ASSERT_TRUE(table.ok()) << table.error().Text();
  EXPECT_EQ(table->Version, "2026.10.23.01");
  EXPECT_EQ(Builtin().Version, "2026.10.23.01");
}

struct ModelRow {
  const char* productType;
  const char* released;
  const char* screen;
  const char* chip;
  const char* cores;
  const char* frequency;
  const char* resolution;
};

TEST(Builtin, CarriesTheKnownModelRowsExactly) {
  const ModelRow rows[] = {
      {"iPhone1,1", "6/9/2008", "3.5 inches", "ARM 1176 Single", "1", "400MHz", "320x480"},
      {"iPhone10,3", "9/12/2017", "5.8 inches", "A11 Hexa", "6", "2.45GHz", "1125 x 2436"},
      {"iPhone14,6", "3/8/2022", "4.7 inches", "A15 Hexa", "6", "3.2GHz", "750 x 1334"},
      {"iPhone17,1", "9/10/2024", "6.3 inches", "A18 Pro Hexa", "6", "4.05GHz", "2622 x 1206"},
      {"iPhone18,4", "9/10/2025", "6.5 inches", "A19 Pro Hexa", "6", "4.4GHz", "2736 x 1260"},
  };
  for (const ModelRow& row : rows) {
    SCOPED_TRACE(row.productType);
    ASSERT_EQ(Builtin().models.count(row.productType), 1u);
    const Model& model = Builtin().ModelOf(row.productType);
    EXPECT_EQ(model.ReleaseDate.En, row.released);
    EXPECT_EQ(model.ScreenSize.En, row.screen);
    EXPECT_EQ(model.Chip.En, row.chip);
    EXPECT_EQ(model.Cores, row.cores);
    EXPECT_EQ(model.Frequency, row.frequency);
    EXPECT_EQ(model.Resolution, row.resolution);
  }
  const Model& x = Builtin().ModelOf("iPhone10,3");
  EXPECT_EQ(x.ReleaseDate.Zh, "2017年9月12日");
  EXPECT_EQ(x.ScreenSize.Zh, "5.8 英寸");
  EXPECT_EQ(x.Chip.Zh, "A11 六核");
}

// back code, back English name, front code, front English name
using Variant = std::tuple<std::string, std::string, std::string, std::string>;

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
  std::vector<Variant> iphone11;
  for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"1", "Black"}, {"2", "White"}, {"6", "Red"}, {"7", "Yellow"}, {"17", "Purple"},
           {"18", "Green"}}) {
    iphone11.emplace_back(code, name, "1", "Black");
  }
  EXPECT_EQ(variantsOf("iPhone12,1"), iphone11);
  EXPECT_EQ(variantsOf("iPhone8,4"), (std::vector<Variant>{{"#e5bdb5", "Rose Gold", "#c8caca", ""},
                                                           {"#aeb1b8", "Space Gray", "#121211", "Black"}}));
  EXPECT_EQ(Builtin().colors.at("iPhone8,4")[0].frontName.Zh, "白色");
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
  EXPECT_EQ(Builtin().batteries, want);
}

TEST(Builtin, OnlyTheFourKnownModelsLackChipData) {
  const std::set<std::string> noChip = {"iPhone3,2", "iPad13,9", "iPad13,10", "iPad13,11"};
  for (const auto& [type, model] : Builtin().models) {
    bool none = model.Chip == Text{} && model.Cores.empty() && model.Frequency.empty() &&
                model.Resolution.empty();
    EXPECT_EQ(none, noChip.count(type) == 1) << type;
  }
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
  const std::regex productType(R"((iPhone|iPad|iPod)[0-9]+,[0-9]+)");
  const std::regex date(R"(([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}))");
  const std::regex screen(R"([0-9]+(\.[0-9])? inches)");
  const std::regex frequency(R"([0-9]+(\.[0-9]+)?(GHz|MHz))");
  const std::regex resolution(R"([0-9]+ ?x ?[0-9]+)");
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
      EXPECT_EQ(m.ReleaseDate.Zh, d[3].str() + "年" + d[1].str() + "月" + d[2].str() + "日");
    } else {
      EXPECT_EQ(m.ReleaseDate.Zh, "");
    }
    if (!m.ScreenSize.En.empty()) {
      EXPECT_TRUE(std::regex_match(m.ScreenSize.En, screen)) << m.ScreenSize.En;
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
      std::string chip = m.Chip.En.substr(0, m.Chip.En.size() - en.size() - 1);
      EXPECT_EQ(m.Chip.En, chip + " " + en);
      EXPECT_EQ(m.Chip.Zh, chip + " " + zh);
    }
  }
}

TEST(Builtin, ColourEntriesHaveKnownCodeFormsAndNames) {
  const std::regex code(
      R"([0-9]{1,2}|#[0-9a-f]{6}|black|white|silver|slate|sparrow|blue|pink|red|yellow)");
  for (const auto& [type, list] : Builtin().colors) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Builtin().models.count(type), 1u) << "colours for a product type without a model";
    EXPECT_FALSE(list.empty());
    for (const Color& c : list) {
      EXPECT_TRUE(std::regex_match(c.back, code)) << c.back;
      EXPECT_TRUE(std::regex_match(c.front, code)) << c.front;
      EXPECT_FALSE(c.backName.Zh.empty() && c.backName.En.empty()) << c.back;
      EXPECT_FALSE(c.frontName.Zh.empty() && c.frontName.En.empty()) << c.front;
    }
  }
}

// The full table has 67 iPhone, 105 iPad and 7 iPod product types, colours
// for 175 of them with 606 entries. Print how far the built-in data goes and
// make sure it never claims more than exists.
TEST(Builtin, CountsStayWithinTheFullTable) {
  std::map<std::string, int> families;
  const std::regex family(R"((iPhone|iPad|iPod)[0-9]+,[0-9]+)");
  int withoutChip = 0;
  for (const auto& [type, model] : Builtin().models) {
    std::smatch m;
    if (std::regex_match(type, m, family)) ++families[m[1].str()];
    if (model.Chip == Text{}) ++withoutChip;
  }
  std::size_t entries = 0;
  for (const auto& [type, list] : Builtin().colors) entries += list.size();

  std::printf("built-in device table %s: models %zu (iPhone %d, iPad %d, iPod %d), "
              "without chip %d; colour product types %zu, colour entries %zu; batteries %zu\n",
              Builtin().Version.c_str(), Builtin().models.size(), families["iPhone"],
              families["iPad"], families["iPod"], withoutChip, Builtin().colors.size(), entries,
              Builtin().batteries.size());
  RecordProperty("models", static_cast<int>(Builtin().models.size()));
  RecordProperty("colourProductTypes", static_cast<int>(Builtin().colors.size()));
  RecordProperty("colourEntries", static_cast<int>(entries));

  EXPECT_LE(families["iPhone"], 67);
  EXPECT_LE(families["iPad"], 105);
  EXPECT_EQ(families["iPod"], 7);
  EXPECT_LE(Builtin().colors.size(), 175u);
  EXPECT_LE(entries, 606u);
  EXPECT_EQ(Builtin().batteries.size(), 13u);
}

}  // namespace
