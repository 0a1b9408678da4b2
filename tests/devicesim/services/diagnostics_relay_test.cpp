/*
 * Exercises the diagnostics relay through framed plist requests on a ServiceHarness. phone()
 * builds the profile with three registry entries: a battery with no plane, a device-tree product
 * with data properties, and the device-tree root. It also holds gas-gauge, gestalt and
 * factory-config data. The tests cover registry lookup by class, superclass, name and plane, plus
 * miss statuses and a whole-plane tree. They also cover gestalt key filtering and its deprecated
 * form, Goodbye closing the stream, and three faults: a stale reply, a cut frame and a hang.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "service_harness.h"
#include "services/service_names.h"
#include "syscfg/syscfg.h"

namespace devicesim {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::ServiceHarness;

Dictionary phone() {
  // The superclass IOPMPowerSource lets a class query find this entry by what it derives from.
  Dictionary battery{{"Name", "AppleSmartBattery"},
                     {"Class", "AppleSmartBattery"},
                     {"SuperClasses", Array{"IOPMPowerSource"}},
                     {"Properties", Dictionary{{"CycleCount", int64_t(425)},
                                               {"BatteryData", Dictionary{{"Serial", "F5D7311MABCHJKL1A"}}}}}};
  // DataProperties values are expected back as data, not strings.
  Dictionary product{{"Name", "product"},
                     {"Plane", "IODeviceTree"},
                     {"DataProperties", Dictionary{{"coverglass-serial-number", "FG2733A1"}}}};
  Dictionary root{{"Name", "device-tree"},
                  {"Plane", "IODeviceTree"},
                  {"Class", "IOPlatformExpertDevice"},
                  {"Properties", Dictionary{{"IOPlatformSerialNumber", "F17X8FUXJC67"}}}};
  // The Batt value here is what the gestalt SysCfg block must carry back.
  return {{"IORegistry", Dictionary{{"Entries", Array{battery, product, root}}}},
          {"DiagnosticsAll", Dictionary{{"GasGauge", Dictionary{{"CycleCount", int64_t(425)}, {"Status", "Success"}}}}},
          {"MobileGestalt", Dictionary{{"SerialNumber", "F17X8FUXJC67"}, {"ModelNumber", "MQ6K2"}}},
          {"SysCfg", Dictionary{{"SrNm", "F17X8FUXJC67"}, {"Batt", "F5D7311MABCHJKL1A"}}}};
}

// Empty arguments leave their keys out of the request entirely, so ioreg("", "", cls) searches by
// class alone.
Dictionary ioreg(std::string plane, std::string name, std::string cls) {
  Dictionary request{{"Request", "IORegistry"}};
  if (!plane.empty()) request["CurrentPlane"] = plane;
  if (!name.empty()) request["EntryName"] = name;
  if (!cls.empty()) request["EntryClass"] = cls;
  return request;
}

// Returns null when Diagnostics or the key is absent.
const plistx::Value* diag(const Dictionary& reply, std::string_view key) {
  return plistx::Path(reply, {"Diagnostics", key});
}

TEST(DiagnosticsRelayTest, FindsEntriesByClassNameAndPlane) {
  ServiceHarness relay(kDiagnosticsRelay, phone());
  struct Case {
    Dictionary request;
    const char* key;  // a property the answer must hold
  };
  const Case found[] = {
      {ioreg("", "", "IOPMPowerSource"), "CycleCount"},  // by a class the entry derives from
      {ioreg("", "AppleSmartBattery", ""), "BatteryData"},
      {ioreg("IOService", "", "AppleSmartBattery"), "CycleCount"},
      {ioreg("", "", "IOPlatformExpertDevice"), "IOPlatformSerialNumber"},
  };
  for (const Case& c : found) {
    auto reply = relay.Call(c.request);
    ASSERT_TRUE(reply.ok()) << reply.error().Text();
    EXPECT_EQ(plistx::String(plistx::Get(*reply, "Status")), "Success");
    EXPECT_NE(plistx::Path(*reply, {"Diagnostics", "IORegistry", c.key}), nullptr) << c.key;
  }
  // Device-tree text comes as zero-padded data, as on a phone.
  auto product = relay.Call(ioreg("IODeviceTree", "product", ""));
  ASSERT_TRUE(product.ok());
  const auto* glass = plistx::Path(*product, {"Diagnostics", "IORegistry", "coverglass-serial-number"});
  ASSERT_TRUE(glass && glass->AsData());
  // The 8-character value comes back padded with zeros to 12 bytes, and plistx::String is expected
  // to read it as the unpadded text.
  EXPECT_EQ(glass->AsData()->size(), 12u);
  EXPECT_EQ(plistx::String(*glass), "FG2733A1");
}

TEST(DiagnosticsRelayTest, AMissAnswersItsStatusAndTheConnectionGoesOn) {
  ServiceHarness relay(kDiagnosticsRelay, phone());
  // First a class nobody has, then the battery's name in a plane it is not in; both must fail.
  for (const auto& request : {ioreg("", "", "AppleH13CamIn"), ioreg("IODeviceTree", "AppleSmartBattery", "")}) {
    auto reply = relay.Call(request);
    ASSERT_TRUE(reply.ok()) << reply.error().Text();
    EXPECT_EQ(plistx::String(plistx::Get(*reply, "Status")), "Failure");
    EXPECT_EQ(plistx::Get(*reply, "Diagnostics"), nullptr);
  }
  // The previous misses must not have broken the connection.
  auto next = relay.Call(ioreg("", "AppleSmartBattery", ""));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*next, "Status")), "Success");

  Dictionary lenient = phone();
  (*lenient["IORegistry"].AsDict())["MissStatus"] = "Success";
  ServiceHarness empty(kDiagnosticsRelay, lenient);
  auto reply = empty.Call(ioreg("", "", "IOPMPowerSource2"));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Status")), "Success");
  ASSERT_NE(plistx::Dict(diag(*reply, "IORegistry")), nullptr);
  EXPECT_TRUE(plistx::Dict(diag(*reply, "IORegistry"))->empty());
}

TEST(DiagnosticsRelayTest, APlaneAloneAnswersItsTree) {
  ServiceHarness relay(kDiagnosticsRelay, phone());
  // A plane alone and that plane with its root's name must give the same tree.
  for (const auto& request : {ioreg("IODeviceTree", "", ""), ioreg("IODeviceTree", "device-tree", "")}) {
    auto reply = relay.Call(request);
    ASSERT_TRUE(reply.ok());
    const auto* tree = plistx::Dict(diag(*reply, "IORegistry"));
    ASSERT_NE(tree, nullptr);
    // The tree merges the entry's name and properties into one dictionary.
    EXPECT_EQ(plistx::String(plistx::Get(*tree, "IORegistryEntryName")), "device-tree");
    EXPECT_EQ(plistx::String(plistx::Get(*tree, "IOPlatformSerialNumber")), "F17X8FUXJC67");
    const auto* children = plistx::Get(*tree, "IORegistryEntryChildren");
    ASSERT_TRUE(children && children->AsArray());
    ASSERT_EQ(children->AsArray()->size(), 1u);  // the battery lives in IOService
    EXPECT_EQ(plistx::String(plistx::Get(*plistx::Dict(children->AsArray()->at(0)), "IORegistryEntryName")), "product");
  }
}

TEST(DiagnosticsRelayTest, AllCarriesTheGasGauge) {
  ServiceHarness relay(kDiagnosticsRelay, phone());
  // All answers DiagnosticsAll from the profile under Diagnostics.
  auto reply = relay.Call({{"Request", "All"}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::Int(plistx::Path(*reply, {"Diagnostics", "GasGauge", "CycleCount"})), 425);
}

TEST(DiagnosticsRelayTest, MobileGestaltAnswersTheKeysItKnowsAndTheSysCfgBlock) {
  ServiceHarness relay(kDiagnosticsRelay, phone());
  auto reply =
      relay.Call({{"Request", "MobileGestalt"}, {"MobileGestaltKeys", Array{"SerialNumber", "ReleaseType", "SysCfg"}}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Status")), "Success");
  const auto* gestalt = plistx::Dict(diag(*reply, "MobileGestalt"));
  ASSERT_NE(gestalt, nullptr);
  EXPECT_EQ(plistx::String(plistx::Get(*gestalt, "Status")), "Success");
  EXPECT_EQ(plistx::String(plistx::Get(*gestalt, "SerialNumber")), "F17X8FUXJC67");
  EXPECT_EQ(plistx::Get(*gestalt, "ReleaseType"), nullptr);  // retail units have none
  EXPECT_EQ(plistx::Get(*gestalt, "ModelNumber"), nullptr);  // not asked
  const auto* block = plistx::Get(*gestalt, "SysCfg");
  ASSERT_TRUE(block && block->AsData());
  // The block must parse back with the shared syscfg parser, so its Batt entry must match the
  // profile's.
  auto entries = syscfg::Parse(*block->AsData());
  ASSERT_TRUE(entries.ok()) << entries.error().Text();
  EXPECT_EQ(syscfg::Text(entries->at("Batt")), "F5D7311MABCHJKL1A");
}

TEST(DiagnosticsRelayTest, DeprecatedMobileGestaltAnswersOnlyItsState) {
  Dictionary profile = phone();
  profile["MobileGestaltDeprecated"] = true;
  ServiceHarness relay(kDiagnosticsRelay, profile);
  auto reply = relay.Call({{"Request", "MobileGestalt"}, {"MobileGestaltKeys", Array{"SerialNumber", "SysCfg"}}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Status")), "Success");
  // The outer status stays Success; only the gestalt part carries the deprecation.
  EXPECT_EQ(*diag(*reply, "MobileGestalt"), plistx::Value(Dictionary{{"Status", "MobileGestaltDeprecated"}}));
}

TEST(DiagnosticsRelayTest, GoodbyeEndsTheConversationAndTheOldNameServesToo) {
  ServiceHarness relay(kDiagnosticsRelayOld, phone());
  // An unknown request gets a status reply, and the conversation goes on.
  auto unknown = relay.Call({{"Request", "Sleep2"}});
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*unknown, "Status")), "UnknownRequest");
  auto bye = relay.Call({{"Request", "Goodbye"}});
  ASSERT_TRUE(bye.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*bye, "Status")), "Success");
  // After Goodbye the service closes, so the next read sees end of stream.
  auto after = relay.Receive();
  ASSERT_FALSE(after.ok());
  EXPECT_TRUE(base::Is(after.error(), base::ErrEOF));
}

TEST(DiagnosticsRelayTest, FaultsHitTheNamedRequestOnly) {
  Faults wrong;
  wrong.wrongReplyOn = "IORegistry";
  // wrongReplyTimes = 1 limits the fault to the first IORegistry request.
  wrong.wrongReplyTimes = 1;
  ServiceHarness relay(kDiagnosticsRelay, phone(), wrong);
  ASSERT_TRUE(relay.Call({{"Request", "All"}}).ok());
  // The stale reply is the previous All answer, so it has GasGauge and no IORegistry.
  auto stale = relay.Call(ioreg("", "AppleSmartBattery", ""));  // answered with the "All" reply
  ASSERT_TRUE(stale.ok());
  EXPECT_NE(diag(*stale, "GasGauge"), nullptr);
  EXPECT_EQ(diag(*stale, "IORegistry"), nullptr);
  auto fine = relay.Call(ioreg("", "AppleSmartBattery", ""));  // the fault fired its one time
  ASSERT_TRUE(fine.ok());
  EXPECT_NE(diag(*fine, "IORegistry"), nullptr);

  Faults cut;
  cut.closeMidFrameOn = "MobileGestalt";
  ServiceHarness cutting(kDiagnosticsRelay, phone(), cut);
  // Requests other than the named one are unaffected.
  ASSERT_TRUE(cutting.Call(ioreg("", "AppleSmartBattery", "")).ok());
  auto half = cutting.Call({{"Request", "MobileGestalt"}, {"MobileGestaltKeys", Array{"SerialNumber"}}});
  ASSERT_FALSE(half.ok());
  // The frame was started and then cut, which gives unexpected EOF rather than a clean EOF.
  EXPECT_TRUE(base::Is(half.error(), base::ErrUnexpectedEOF)) << half.error().Text();

  Faults hang;
  hang.hangOn = "All";
  ServiceHarness hanging(kDiagnosticsRelay, phone(), hang);
  // Written and read directly rather than through Call, so that a 200 ms deadline replaces Call's
  // five-second guard.
  ASSERT_TRUE(plistx::WriteFramed(hanging.client(), Dictionary{{"Request", "All"}}).ok());
  hanging.client().SetDeadline(base::After(std::chrono::milliseconds(200)));
  auto never = plistx::ReadFramed(hanging.client());
  ASSERT_FALSE(never.ok());
  EXPECT_TRUE(base::IsTimeout(never.error())) << never.error().Text();
}

}  // namespace
}  // namespace devicesim
