// The IORegistry probe: its fixed lists, the serial-field search, the
// summary's layout and cuts, and a whole probe of a simulated phone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "device/device.h"
#include "plistx/codec.h"
#include "probe/probe.h"
#include "sim_phone.h"

namespace probe {
namespace {

using plistx::Array;
using plistx::Dictionary;

// Query::String writes only the non-empty plane, name and class fields, in that order and
// separated by spaces, so queries[5] has only "name=chosen".
TEST(Queries, ListsAndTexts) {
  EXPECT_EQ(probeKeyNames.size(), 50u);
  EXPECT_EQ(queries.size(), 69u);
  EXPECT_EQ(ItemCount(), 169u);
  EXPECT_EQ(queries[0].String(), "plane=IODeviceTree");
  EXPECT_EQ(queries[4].String(), "plane=IODeviceTree name=chosen");
  EXPECT_EQ(queries[5].String(), "name=chosen");
  EXPECT_EQ(queries.back().String(), "class=AppleHPMInterface");
  EXPECT_EQ((Query{"IOService", "Root", "X"}).String(), "plane=IOService name=Root class=X");
}

// A string, an integer and a nested array are each rendered as text ("F5D1234", "7", "[1, 2]").
// "Display" and "Voltage" are not reported, and the hits come sorted by path.
TEST(Find, WalksEntriesByNameAndMatchesFieldNames) {
  const Dictionary battery{{"IORegistryEntryName", "AppleSmartBattery"},
                           {"SerialNumber", "F5D1234"},
                           {"DisplayID", int64_t{7}},
                           {"Display", "no"},
                           {"Voltage", int64_t{4000}},
                           {"BatteryData", Dictionary{{"Qmax", Array{int64_t{1}, int64_t{2}}}}}};
  const Dictionary root{{"IORegistryEntryName", "Root"}, {"IORegistryEntryChildren", Array{battery}}};
  std::vector<std::pair<std::string, std::string>> got;
  // Each path is built from the IORegistryEntryName values along the way, so it starts with
  // "/Root" rather than a dictionary key.
  for (const Hit& hit : Find(root)) got.emplace_back(hit.Path, hit.Value);
  const std::vector<std::pair<std::string, std::string>> want{
      {"/Root/AppleSmartBattery/BatteryData/Qmax", "[1, 2]"},
      {"/Root/AppleSmartBattery/DisplayID", "7"},
      {"/Root/AppleSmartBattery/SerialNumber", "F5D1234"},
  };
  EXPECT_EQ(got, want);
  // A bare value that is not a dictionary gives no hits, even when it equals a field name.
  EXPECT_TRUE(Find(plistx::Value("SerialNumber")).empty());
}

// The device chooses names and nesting: a registry 200 entries deep whose
// names run to 10,000 characters once gave every hit a path of megabytes.
TEST(Find, PathsStayShortAndNestingIsBounded) {
  const std::string longName(10000, 'n');
  plistx::Value entry = Dictionary{{"IORegistryEntryName", "leaf"}, {"SerialNumber", "S"}};
  for (int level = 0; level < 200; ++level) {
    entry = Dictionary{{"IORegistryEntryName", level == 199 ? longName : "e"},
                       {"SerialNumber", std::to_string(level)},
                       {"IORegistryEntryChildren", Array{std::move(entry)}}};
  }
  // The top entry's SerialNumber is "199", and each child going down holds one less.
  const std::vector<Hit> hits = Find(entry);
  // Two containers per entry: the top 50 entries are walked, no deeper.
  // Children come first ("IORegistryEntryChildren" sorts before the rest).
  ASSERT_EQ(hits.size(), 51u);
  // The hit from the top entry comes last and carries only its long name, cut to kMaxPathNameChars
  // characters and marked with "…", plus "/SerialNumber".
  EXPECT_EQ(hits.back().Path, "/" + std::string(kMaxPathNameChars, 'n') + "…/SerialNumber");
  EXPECT_EQ(hits.back().Value, "199");
  // The front hit, "149", is the deepest entry walked, so the hits cover 199 down to 149, which is
  // 51 values.
  EXPECT_EQ(hits.front().Value, "149");
  // The 13 is the length of "/SerialNumber", and each walked level adds the two bytes of "/e".
  for (const Hit& hit : hits) EXPECT_LE(hit.Path.size(), 103 + 51 * 2 + 13u) << hit.Value;
}

// A value of 300 characters is printed whole, while one of 301 is cut to 300 and marked with "…".
// A "missing" key shows no " = ", and an error status is printed as it stands.
TEST(Summary, LayoutCutsAndEscapes) {
  Report report;
  report.Keys = {{"lockdown", "SerialNumberX", "ok", std::string(300, 'a')},
                 {"lockdown", "PanelSerialNumber", "ok", std::string(301, 'b')},
                 {"lockdown", "BatteryAuth", "missing", {}},
                 {"MobileGestalt", "*", "error: MobileGestalt queries are disabled on this iOS version", {}}};
  const Dictionary answer{{"Status", "Success"},
                          {"Diagnostics", Dictionary{{"IORegistry", Dictionary{{"IORegistryEntryName", "bat\ntery"},
                                                                               {"serial-number", "C0\x1b[31m"}}}}}};
  // The second query failed with no answer, yet it still gets a line with 0 properties. Only the
  // first answer's IORegistry is searched, and its hit is tagged with the query string in
  // brackets.
  report.Queries = {{{"", "", "AppleSmartBattery"}, "Success", 2, answer}, {{"IOService", "", ""}, "error: EOF", 0, {}}};
  const std::string text = Summary(report, 300);
  const std::string want =
      "== Keys\n"
      "lockdown       SerialNumberX                              ok = " + std::string(300, 'a') + "\n"
      "lockdown       PanelSerialNumber                          ok = " + std::string(300, 'b') + "…\n"
      "lockdown       BatteryAuth                                missing\n"
      "MobileGestalt  *                                          error: MobileGestalt queries are disabled on this iOS "
      "version\n"
      "\n== Queries\n"
      "class=AppleSmartBattery                       Success              2 properties\n"
      "plane=IOService                               error: EOF           0 properties\n"
      "\n== Fields that look like serial numbers or factory configuration\n"
      "[class=AppleSmartBattery] /bat\\ntery/serial-number = C0\\x1b[31m\n";
  // The newline in the entry name and the ESC in the value are written as \n and \x1b, so device
  // text cannot move the cursor or recolour the terminal.
  EXPECT_EQ(text, want);
}

class ProbeSimTest : public inspect::testing::SimPhoneTest {};

TEST_F(ProbeSimTest, ProbesAPhoneWithMobileGestaltRefused) {
  const usbmux::Device dev = AttachPaired(inspect::testing::ShippedPhone("clean-iphone15"));
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  const std::string path = m_dir + "/probe.plist";
  Report report;
  auto probed = Probe(**client, path, report);
  ASSERT_TRUE(probed.ok()) << probed.error().Text();
  base::IgnoreErrorBecause((*client)->Close(), "test ends");

  // The 50 lockdown rows match probeKeyNames.size(). The refused MobileGestalt adds one more row,
  // keyed "*", at the end.
  size_t lockdown = 0;
  for (const KeyResult& k : report.Keys) lockdown += k.Source == "lockdown";
  EXPECT_EQ(lockdown, 50u);
  ASSERT_EQ(report.Keys.size(), 51u);
  EXPECT_EQ(report.Keys.back().Key, "*");
  EXPECT_EQ(report.Keys.back().Status, "error: MobileGestalt queries are disabled on this iOS version");
  ASSERT_EQ(report.Queries.size(), queries.size());

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto file = plistx::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(file.ok()) << file.error().Text();
  // The saved plist holds one entry per query under its query string, and no MobileGestalt entry,
  // since that request was refused.
  for (const Result& r : report.Queries) EXPECT_TRUE(file->contains(r.Query.String())) << r.Query.String();
  EXPECT_FALSE(file->contains("keys/MobileGestalt"));
}

}  // namespace
}  // namespace probe
