// The diagnostics relay client against the simulated phone.
#include <gtest/gtest.h>

#include <chrono>

#include "services/diagnostics.h"
#include "services/service_available.h"
#include "sim_session.h"
#include "usbmux/usbmux.h"

namespace services {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::CleanPhone;
using testing::Sub;

// Adds a helper for tests in which the main relay name fails in a way that must not be waited out.
class DiagnosticsSimTest : public testing::SimSessionTest {
 protected:
  // Opens the relay on phone and checks it came up on the fallback name at
  // once: the one-second waits are only for the device's refusals.
  void ExpectFallbackWithoutWaiting(devicesim::Profile phone) {
    auto client = Session(std::move(phone));
    ASSERT_TRUE(client);
    // Only OpenDiagnostics is timed, not the session setup.
    const auto start = std::chrono::steady_clock::now();
    auto relay = OpenDiagnostics(*client);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(relay.ok()) << relay.error().Text();
    EXPECT_LT(took, std::chrono::milliseconds(1500));  // two waits would take 2 s
    // The relay answering a query shows that the fallback name gave a working connection.
    EXPECT_TRUE((*relay)->IORegistry("", "AppleSmartBattery", "").ok());
  }
};

// One battery entry, reachable by its name or by its superclass IOPMPowerSource, with
// MobileGestalt left enabled and a nested DiagnosticsAll answer.
devicesim::Profile phoneWithBattery() {
  devicesim::Profile phone = CleanPhone();
  Dictionary battery{{"Name", "AppleSmartBattery"},
                     {"Class", "AppleSmartBattery"},
                     {"SuperClasses", Array{"IOPMPowerSource", "IOService"}},
                     {"Properties", Dictionary{{"CycleCount", int64_t{425}}, {"DesignCapacity", int64_t{3349}}}}};
  Sub(phone.dict, "IORegistry")["Entries"] = Array{battery};
  phone.dict["MobileGestaltDeprecated"] = false;  // the shipped phone runs iOS 18
  phone.dict["MobileGestalt"] = Dictionary{{"SerialNumber", "K7QH3V9D2M"}, {"RegionInfo", "LL/A"}};
  phone.dict["DiagnosticsAll"] = Dictionary{{"GasGauge", Dictionary{{"CycleCount", int64_t{425}}}}};
  return phone;
}

TEST_F(DiagnosticsSimTest, IORegistryGestaltAndAll) {
  auto client = Session(phoneWithBattery());
  ASSERT_TRUE(client);
  auto relay = OpenDiagnostics(*client);
  ASSERT_TRUE(relay.ok()) << relay.error().Text();

  // The lookup by class finds the entry through its SuperClasses list.
  auto byClass = (*relay)->IORegistry("", "", "IOPMPowerSource");
  ASSERT_TRUE(byClass.ok()) << byClass.error().Text();
  EXPECT_EQ(plistx::Int(plistx::Get(*byClass, "CycleCount")), 425);
  auto byName = (*relay)->IORegistry("", "AppleSmartBattery", "");
  ASSERT_TRUE(byName.ok()) << byName.error().Text();
  EXPECT_EQ(plistx::Int(plistx::Get(*byName, "DesignCapacity")), 3349);

  // An entry that is not there gives a status error, and the relay stays usable.
  auto missing = (*relay)->IORegistry("", "AppleARMPMUCharger", "");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "diagnostics IORegistry: status \"Failure\"");
  EXPECT_FALSE((*relay)->Broken());

  // A key the device lacks is left out of the result rather than failing the call.
  auto gestalt = (*relay)->MobileGestalt({"SerialNumber", "RegionInfo", "NoSuchKey"});
  ASSERT_TRUE(gestalt.ok()) << gestalt.error().Text();
  EXPECT_EQ(*gestalt, (Dictionary{{"SerialNumber", "K7QH3V9D2M"}, {"RegionInfo", "LL/A"}}));

  auto all = (*relay)->All();
  ASSERT_TRUE(all.ok()) << all.error().Text();
  // plistx::Path walks the nested GasGauge dictionary.
  EXPECT_EQ(plistx::Int(plistx::Path(*all, {"GasGauge", "CycleCount"})), 425);
  (*relay)->Close();
}

TEST_F(DiagnosticsSimTest, MobileGestaltDeprecated) {
  devicesim::Profile phone = phoneWithBattery();
  // The device marks MobileGestalt as disabled, which the client must report as
  // ErrGestaltDisabled.
  phone.dict["MobileGestaltDeprecated"] = true;
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  auto relay = OpenDiagnostics(*client);
  ASSERT_TRUE(relay.ok()) << relay.error().Text();
  auto gestalt = (*relay)->MobileGestalt({"SerialNumber"});
  ASSERT_FALSE(gestalt.ok());
  EXPECT_TRUE(base::Is(gestalt.error(), ErrGestaltDisabled));
  // The relay itself still answers.
  EXPECT_TRUE((*relay)->IORegistry("", "AppleSmartBattery", "").ok());
}

TEST_F(DiagnosticsSimTest, WaitsOutTwoRefusalsOfTheRelay) {
  devicesim::Profile phone = phoneWithBattery();
  // The device refuses the first two connects to the main relay name.
  phone.faults.refuseServiceConnects[kDiagnosticsService] = 2;
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  const auto start = std::chrono::steady_clock::now();
  auto relay = OpenDiagnostics(*client);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(relay.ok()) << relay.error().Text();
  // At least two seconds: one wait of about a second after each refusal before the third try
  // succeeds.
  EXPECT_GE(waited, std::chrono::seconds(2));
  // Both refusals were used up on the main name: the third try got it.
  auto faults = m_sim.GetFaults(m_udid);
  ASSERT_TRUE(faults.ok());
  EXPECT_EQ(faults->refuseServiceConnects[kDiagnosticsService], 0);
  EXPECT_TRUE((*relay)->IORegistry("", "AppleSmartBattery", "").ok());
}

TEST_F(DiagnosticsSimTest, FallsBackAfterThreeRefusalsAndReportsTheMainNameWhenBothFail) {
  devicesim::Profile phone = phoneWithBattery();
  // Three refusals use up every try on the main name, so the relay must come from the fallback
  // name.
  phone.faults.refuseServiceConnects[kDiagnosticsService] = 3;
  // phone is copied, not moved, because its faults are reused below.
  auto client = Session(phone);
  ASSERT_TRUE(client);
  auto relay = OpenDiagnostics(*client);
  ASSERT_TRUE(relay.ok()) << relay.error().Text();
  EXPECT_TRUE((*relay)->IORegistry("", "AppleSmartBattery", "").ok());

  // Now both names refuse: the main name's refusal is returned.
  devicesim::Faults faults = phone.faults;
  faults.refuseServiceConnects[kDiagnosticsService] = 3;
  faults.refuseServiceConnects[kDiagnosticsFallbackService] = 1;
  ASSERT_TRUE(m_sim.SetFaults(m_udid, faults).ok());
  auto refused = OpenDiagnostics(*client);
  ASSERT_FALSE(refused.ok());
  // The returned error is the main name's usbmux::ResultError with code 3, although the fallback
  // was refused too.
  const usbmux::ResultError* result = base::As<usbmux::ResultError>(refused.error());
  ASSERT_NE(result, nullptr) << refused.error().Text();
  EXPECT_EQ(result->Code, 3);
  auto left = m_sim.GetFaults(m_udid);
  ASSERT_TRUE(left.ok());
  // Both counters at zero: the main name was tried three times and the fallback once.
  EXPECT_EQ(left->refuseServiceConnects[kDiagnosticsService], 0);
  EXPECT_EQ(left->refuseServiceConnects[kDiagnosticsFallbackService], 0);
}

// Any failure but the device's connection refusal goes to the fallback name
// without waiting (here lockdownd does not know the main name).
TEST_F(DiagnosticsSimTest, OtherFailureGoesStraightToTheFallback) {
  devicesim::Profile phone = phoneWithBattery();
  // lockdownd does not know the main name, so the first attempt fails without a usbmuxd refusal.
  Sub(phone.dict, "Services").erase(kDiagnosticsService);
  ExpectFallbackWithoutWaiting(std::move(phone));
}

// A usbmuxd refusal with another code than 3 is not worth waiting for.
TEST_F(DiagnosticsSimTest, OtherUsbmuxdErrorGoesStraightToTheFallback) {
  devicesim::Profile phone = phoneWithBattery();
  // Five refusals with code 1; the check below expects four left, so the main name is tried only
  // once.
  phone.faults.refuseServiceConnects[kDiagnosticsService] = 5;
  phone.faults.refuseServiceCode[kDiagnosticsService] = 1;  // "bad command"
  ExpectFallbackWithoutWaiting(std::move(phone));
  auto left = m_sim.GetFaults(m_udid);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(left->refuseServiceConnects[kDiagnosticsService], 4) << "the main name is tried once";
}

TEST_F(DiagnosticsSimTest, ServiceAvailable) {
  devicesim::Profile phone = CleanPhone();
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  // An unknown service gives ok with false rather than an error.
  auto afc2 = ServiceAvailable(*client, "com.apple.afc2");
  ASSERT_TRUE(afc2.ok()) << afc2.error().Text();
  EXPECT_FALSE(*afc2);
  auto profiles = ServiceAvailable(*client, "com.apple.mobile.MCInstall");  // a TLS service
  ASSERT_TRUE(profiles.ok()) << profiles.error().Text();
  // A service that runs over TLS still reports as available.
  EXPECT_TRUE(*profiles);
}

}  // namespace
}  // namespace services
