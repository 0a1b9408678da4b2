/*
 * Tests devtable::Parse, which reads a JSON device table into a Table of models, colours per
 * product type, and battery makers by serial prefix. A parameterised suite feeds files that must
 * be rejected and checks for a piece of the error text. The other tests parse accepted files and
 * inspect the resulting maps. Together they fix the format's rules. Member names match in any
 * letter case, and unknown members are ignored. Null reads as empty, and a number where text is
 * expected is an error. A file with neither device nor image entries is rejected.
 */
#include "devtable/parse.h"

#include <gtest/gtest.h>

namespace {

using devtable::Color;
using devtable::Parse;
using devtable::Table;
using devtable::Text;

// The error for a table with no device or image entries; an empty object, null, or batteries alone
// all produce it.
constexpr const char* kNoDevices = "devtable: no devices in the table";

// Records a failure with the error text and returns an empty Table, so the calling test can go on
// to its checks.
Table mustParse(std::string_view json) {
  base::Result<Table> table = Parse(json);
  EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.error().Text());
  return table.ok() ? std::move(table).value() : Table{};
}

struct Rejected {
  const char* name;
  const char* json;
  const char* errorHas;  // a piece of the error text
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Rejected& r, std::ostream* out) { *out << r.name; }

class ParseRejects : public testing::TestWithParam<Rejected> {};

TEST_P(ParseRejects, TheWholeFile) {
  base::Result<Table> table = Parse(GetParam().json);
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.error().Text().find(GetParam().errorHas), std::string::npos)
      << table.error().Text();
}

// The last argument turns each case's name into its test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ParseRejects,
    testing::Values(
        Rejected{"OnlyBatteries", R"({"batfacotry":[{"Cn":"三星","En":"SAMSUNG","Prefix":"SB"}]})",
                 kNoDevices},
        Rejected{"Empty", "{}", kNoDevices},
        Rejected{"Null", "null", kNoDevices},
        // The correctly spelled member is not the format's: nothing is read.
        Rejected{"BatfactorySpelledRight",
                 R"({"batfactory":[{"Cn":"三星","En":"SAMSUNG","Prefix":"SB"}]})", kNoDevices},
        Rejected{"NumericCoreCount",
                 R"({"cpus":[{"productType":"iPhone10,3","coreCount":6}],
                     "devices":[{"ProductType":"iPhone10,3","ReleaseDate_en":"9/12/2017"}]})",
                 "cpus[0].coreCount is a number"},
        Rejected{"NumericVersion", R"({"version":2026,"devices":[{"ProductType":"iPhone1,1"}]})",
                 "version is a number"},
        Rejected{"NumberInColour",
                 R"({"Images":[{"SupportTypes":[{"ProductType":"iPhone9,1"}],"imgs":[{"BackColor":1}]}]})",
                 "Images[0].imgs[0].BackColor is a number"},
        Rejected{"ObjectWhereArray", R"({"devices":{"ProductType":"iPhone1,1"}})",
                 "devices is an object, want an array"},
        Rejected{"ArrayElementNotObject", R"({"devices":["iPhone1,1"]})",
                 "devices[0] is a string, want an object"},
        Rejected{"DocumentNotObject", R"([{"ProductType":"iPhone1,1"}])", "the document is an array"},
        Rejected{"NotJson", R"({"devices":[)", "json: "}),
    [](const testing::TestParamInfo<Rejected>& info) { return info.param.name; });

// Image groups alone make the file acceptable. The colour gets an empty front code and empty front
// names.
TEST(Parse, OnlyImagesIsAcceptedWithoutModels) {
  Table table = mustParse(R"({"Images":[{"SupportTypes":[{"ProductType":"iPhone9,1"}],
      "imgs":[{"BackColor":"1","BackColorText":"黑色","BackColorText_en":"Black"}]}]})");
  EXPECT_TRUE(table.models.empty());
  ASSERT_EQ(table.colors.count("iPhone9,1"), 1u);
  EXPECT_EQ(table.colors["iPhone9,1"], (std::vector<Color>{{"1", "", {"黑色", "Black"}, {}}}));
}

TEST(Parse, MemberNamesMatchInAnyLetterCase) {
  // Every member name here differs in letter case from the usual spelling, including the _en
  // suffixes, and all of them are read.
  Table table = mustParse(R"({
    "VERSION": "v1",
    "IMAGES": [{"supporttypes": [{"PRODUCTTYPE": "iPad7,1"}],
                "IMGS": [{"backcolor": "2", "BACKCOLORTEXT": "银色", "backColorText_EN": "Silver",
                          "FRONTCOLOR": "#e1e4e3", "frontcolortext": "白色", "FrontColorTEXT_en": "White"}]}],
    "Devices": [{"productType": "iPad7,1", "releasedate": "2017年6月5日", "RELEASEDATE_EN": "6/5/2017",
                 "screensize": "12.9 英寸", "ScreenSize_En": "12.9 inches"}],
    "CPUS": [{"ProductType": "iPad7,1", "DisplayName": "A10X 六核", "DISPLAYNAME_EN": "A10X Hexa",
              "CoreCount": "6", "RATE": "", "Resolution": "2732 x 2048"}],
    "BatFacotry": [{"cn": "三星", "EN": "SAMSUNG", "prefix": "SB"}]
  })");
  EXPECT_EQ(table.Version, "v1");
  EXPECT_EQ(table.colors["iPad7,1"],
            (std::vector<Color>{{"2", "#e1e4e3", {"银色", "Silver"}, {"白色", "White"}}}));
  const devtable::Model& model = table.ModelOf("iPad7,1");
  EXPECT_EQ(model.ReleaseDate, (Text{"2017年6月5日", "6/5/2017"}));
  EXPECT_EQ(model.ScreenSize, (Text{"12.9 英寸", "12.9 inches"}));
  EXPECT_EQ(model.Chip, (Text{"A10X 六核", "A10X Hexa"}));
  EXPECT_EQ(model.Cores, "6");
  EXPECT_EQ(model.Resolution, "2732 x 2048");
  EXPECT_EQ(table.batteries["SB"], (Text{"三星", "SAMSUNG"}));
}

TEST(Parse, UnderscoreOfEnglishNamesIsSignificantAndUnknownMembersAreIgnored) {
  // Only the exact _en suffix, in any case, marks English text, so ReleaseDateEn and
  // Release_Date_en are dropped. Numbers and objects under unknown members cause no error.
  Table table = mustParse(R"({
    "devices": [{"ProductType": "iPhone9,1", "ReleaseDate": "2016年9月7日",
                 "ReleaseDateEn": "9/7/2016", "Release_Date_en": "x", "Carrier": 7, "extra": {"a": [1]}}],
    "somethingNew": [1, 2, 3]
  })");
  EXPECT_EQ(table.ModelOf("iPhone9,1").ReleaseDate, (Text{"2016年9月7日", ""}));
}

TEST(Parse, NullValuesReadAsEmpty) {
  // A null member, a null array element and a null array are all skipped; the null ScreenSize_en
  // leaves the model empty.
  Table table = mustParse(R"({"version": null, "devices": [{"ProductType": "iPhone9,1",
      "ScreenSize_en": null}, null], "cpus": null})");
  EXPECT_EQ(table.Version, "");
  EXPECT_EQ(table.ModelOf("iPhone9,1"), devtable::Model{});
}

// cpus and devices entries for one type fill different fields of the same model, so cpus listed
// first still combines with the devices data.
TEST(Parse, ReleaseAndChipDataMergeWhicheverComesFirst) {
  Table table = mustParse(R"({
    "cpus": [{"productType": "iPhone10,3", "displayName_en": "A11 Hexa", "coreCount": "6"}],
    "devices": [{"ProductType": "iPhone10,3", "ReleaseDate_en": "old", "ScreenSize_en": "5.8 inches"},
                {"ProductType": "iPhone10,3", "ReleaseDate_en": "9/12/2017"}]
  })");
  const devtable::Model& model = table.ModelOf("iPhone10,3");
  EXPECT_EQ(model.Chip.En, "A11 Hexa");
  EXPECT_EQ(model.Cores, "6");
  // A later "devices" entry overwrites both of its fields, the screen too.
  EXPECT_EQ(model.ReleaseDate.En, "9/12/2017");
  EXPECT_EQ(model.ScreenSize.En, "");
}

TEST(Parse, ProductTypeInSeveralGroupsCollectsAllTheirColours) {
  // Colours accumulate per product type in file order: B gets 1 and 2 from the first group, then 3
  // from the second.
  Table table = mustParse(R"({"Images": [
    {"SupportTypes": [{"ProductType": "A"}, {"ProductType": "B"}],
     "imgs": [{"BackColor": "1"}, {"BackColor": "2"}]},
    {"SupportTypes": [{"ProductType": "B"}], "imgs": [{"BackColor": "3"}]}]})");
  // Collects the back codes of a type's colours in their stored order.
  auto backs = [&](const char* type) {
    std::vector<std::string> codes;
    for (const Color& c : table.colors[type]) codes.push_back(c.back);
    return codes;
  };
  EXPECT_EQ(backs("A"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(backs("B"), (std::vector<std::string>{"1", "2", "3"}));
}

// SB appears twice and keeps the later name, Second; the empty prefix is skipped, so two entries
// remain.
TEST(Parse, BatteryPrefixesAreKeptAsWrittenLaterWinsEmptySkipped) {
  Table table = mustParse(R"({"devices": [{"ProductType": "iPhone9,1"}], "batfacotry": [
    {"Cn": "甲", "En": "First", "Prefix": "SB"}, {"Cn": "乙", "En": "Second", "Prefix": "SB"},
    {"Cn": "丙", "En": "Lower", "Prefix": "fg"}, {"Cn": "丁", "En": "Nothing", "Prefix": ""}]})");
  EXPECT_EQ(table.batteries.size(), 2u);
  EXPECT_EQ(table.BatteryMaker("SB123", "en"), "Second");
  // Lookups upper-case the serial, so a lower-case prefix is never found.
  EXPECT_EQ(table.batteries.count("fg"), 1u);
  EXPECT_EQ(table.BatteryMaker("fg123", "en"), std::nullopt);
}

}  // namespace
