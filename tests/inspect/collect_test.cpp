// The collection against simulated phones: what it reads, what it records
// when reading fails, and how it replaces a session that broke.
#include "inspect/collect/collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "device/device.h"
#include "inspect/capture/capture.h"
#include "inspect/collect/error_text.h"
#include "inspect/collect/lanes.h"
#include "inspect/collect/scrub.h"
#include "inspect/collect/session.h"
#include "inspect/collect/step_budget.h"
#include "lockdown/errors.h"
#include "services/diagnostics.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using testing::ShippedPhone;
using testing::Sub;

class CollectTest : public testing::SimPhoneTest {};

const StepError* stepOf(const base::Error& err) { return base::As<StepError>(err); }

std::vector<Step> stepsOf(const RawData& raw) {
  std::vector<Step> steps;
  for (const base::Error& err : raw.Errors) steps.push_back(stepOf(err) ? stepOf(err)->step : Step(-1));
  return steps;
}

std::string errorsOf(const RawData& raw) {
  std::string out;
  for (const base::Error& err : raw.Errors) out += "\n  " + err.Text();
  return out;
}

// True when a subscriber key is left anywhere in value.
bool holdsSubscriberKey(const plistx::Value& value) {
  if (const plistx::Dictionary* dict = value.AsDict()) {
    for (const auto& [key, item] : *dict) {
      if (isSubscriberKey(key.view()) || holdsSubscriberKey(item)) return true;
    }
  } else if (const plistx::Array* items = value.AsArray()) {
    for (const plistx::Value& item : *items) {
      if (holdsSubscriberKey(item)) return true;
    }
  }
  return false;
}

// Drops the IORegistry entries named name from a profile.
void dropEntry(devicesim::Profile& phone, const std::string& name) {
  plistx::Value& entries = Sub(phone.dict, "IORegistry")["Entries"];
  ASSERT_TRUE(entries.AsArray());
  std::erase_if(*entries.AsArray(),
                [&](const plistx::Value& e) { return plistx::String(plistx::Get(*e.AsDict(), "Name")) == name; });
}

// A phone of the simulator that is trusted at once (a trust dialog that
// never clears gives way after one refusal).
devicesim::Profile trustingPhone(devicesim::Profile phone) {
  plistx::Dictionary& pairing = Sub(phone.dict, "Pairing");
  if (plistx::String(plistx::Get(pairing, "State")).value_or("Trusted") != "Trusted" &&
      plistx::Int(plistx::Get(pairing, "Times")) == 0) {
    pairing["Times"] = int64_t{1};
  }
  return phone;
}

std::vector<uint8_t> captured(const RawData& raw) {
  auto bytes = EncodeCapture(raw, Time(std::chrono::seconds(1741256400)));
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

TEST_F(CollectTest, TimeOutOnADiskUsageDomainIsRecordedAndTheNextDomainUsesANewSession) {
  devicesim::Profile phone = ShippedPhone("clean-iphone15");
  phone.faults.hangOn = "GetValue:com.apple.disk_usage";
  phone.faults.hangTimes = 1;
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);

  // Only the disk-usage domains wait longer than an ordinary request; their
  // wait is cut short here so that the hang ends soon.
  auto raw = CollectInfo(ShortLongWaits(dev, lockdown::kCallTimeout, std::chrono::seconds(3)));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  ASSERT_EQ(raw->Errors.size(), 1u) << errorsOf(*raw);
  const StepError* step = stepOf(raw->Errors[0]);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->step, Step::ReadDomain);
  EXPECT_EQ(step->Target, "com.apple.disk_usage");
  EXPECT_TRUE(isTimeout(raw->Errors[0])) << raw->Errors[0].Text();
  EXPECT_FALSE(raw->Domains.contains("com.apple.disk_usage"));
  EXPECT_TRUE(raw->Domains.contains("com.apple.disk_usage.factory"));
  EXPECT_EQ(*m_opened, 2) << "the domain after the time-out is read over a second session";
  EXPECT_TRUE(raw->BatteryReg.has_value());
}

// A relay that never answers would hold each of its queries for its whole
// deadline. Within a time budget (here one around the whole collection, a
// few seconds long, which every step's own budget obeys) the queries end
// with the budget, the steps after it ask nothing, and each step says that
// its budget ran out instead of listing the time-outs it caused.
TEST_F(CollectTest, StepsStopWhenTheirTimeBudgetIsSpent) {
  devicesim::Profile phone = ShippedPhone("clean-iphone15");
  phone.faults.hangOn = "IORegistry";
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);

  base::Result<RawData> raw = base::Error("not run");
  {
    base::TimeBudget budget(std::chrono::seconds(5));
    raw = Collect(Counting(dev), {}, 1);  // one read after another
  }
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_FALSE(raw->Root.empty()) << "the device information was read in time";
  EXPECT_EQ(stepsOf(*raw), (std::vector<Step>{Step::Diagnostics, Step::Analytics, Step::Apps, Step::Jailbreak,
                                              Step::Profiles}))
      << errorsOf(*raw);
  for (const base::Error& err : raw->Errors) {
    const TimeBudgetSpent* spent = base::As<TimeBudgetSpent>(err);
    ASSERT_NE(spent, nullptr) << err.Text();
    EXPECT_EQ(spent->Seconds, StepBudget(stepOf(err)->step).count());
  }
  EXPECT_EQ(ErrorText("en", raw->Errors[0]),
            "Reading the battery and hardware diagnostics failed: stopped after 150 seconds, the longest this step "
            "may take");
}

// Reads that overlap keep the caller's budget on every session, and the
// reads beside a hanging relay are done in time: only the relay's step
// runs out of time.
TEST_F(CollectTest, OverlappedReadsBesideAHangingRelayFinishWithinTheBudget) {
  devicesim::Profile phone = ShippedPhone("demo-unit");
  phone.faults.hangOn = "IORegistry";
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);

  base::Result<RawData> raw = base::Error("not run");
  const auto start = std::chrono::steady_clock::now();
  {
    base::TimeBudget budget(std::chrono::seconds(5));
    raw = Collect(Counting(dev));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the lanes kept the budget";
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_EQ(stepsOf(*raw), (std::vector<Step>{Step::Diagnostics})) << errorsOf(*raw);
  ASSERT_NE(base::As<TimeBudgetSpent>(raw->Errors.at(0)), nullptr) << raw->Errors[0].Text();
  EXPECT_TRUE(raw->MC);
  EXPECT_TRUE(raw->AFC2);
  EXPECT_FALSE(raw->Apps.empty());
  EXPECT_FALSE(raw->Domains.empty());
}

// Running out of memory on a lane's thread reaches the caller as it would
// reading one thing after another (the window and the command line turn it
// into an error), after every lane has ended, instead of ending the program.
TEST(Lanes, AJobThatThrowsOnALaneThrowsInTheCaller) {
  const Opener refused = [] { return base::Result<std::unique_ptr<lockdown::Client>>(base::Error("refused")); };
  session first(refused);
  std::atomic<int> ran = 0;
  laneJobs work;
  for (int i = 0; i < 4; ++i) {
    work.jobs.push_back({Step::Apps, [&ran, i](RawData&, session&) {
                           ++ran;
                           if (i == 1) throw std::bad_alloc();
                         }});
    work.startOrder.push_back(size_t(i));
  }
  RawData raw;
  EXPECT_THROW(runLanes(raw, first, refused, work, kCollectSessions, {}, Step::DeviceInfo), std::bad_alloc);
  EXPECT_EQ(ran, 4);
}

TEST_F(CollectTest, ReplyToAnotherRequestIsRetriedOnceOnANewSession) {
  devicesim::Profile phone = ShippedPhone("clean-iphone15");
  phone.faults.wrongReplyOn = "GetValue:com.apple.mobile.battery";
  phone.faults.wrongReplyTimes = 1;
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);
  auto opened = device::Open(dev);
  ASSERT_TRUE(opened.ok()) << opened.error().Text();

  // The front end's session is used first; the opener only for the retry.
  auto raw = CollectInfo(Reuse(std::move(*opened), Counting(dev)));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_TRUE(raw->Errors.empty()) << errorsOf(*raw);
  EXPECT_TRUE(raw->Domains.contains("com.apple.mobile.battery"));
  EXPECT_EQ(*m_opened, 1);
}

TEST_F(CollectTest, OpenerFailingOnReopenIsNestedInEachStepsError) {
  devicesim::Profile phone = ShippedPhone("clean-iphone15");
  phone.faults.wrongReplyOn = "GetValue:com.apple.fmip";
  phone.faults.wrongReplyTimes = 1;
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);
  auto opened = device::Open(dev);
  ASSERT_TRUE(opened.ok()) << opened.error().Text();

  auto raw = CollectInfo(Reuse(std::move(*opened), [] { return device::Open({99, "gone", "USB"}); }));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  // The broken reply is the domain's own failure; every later piece of work
  // finds no session.
  ASSERT_GE(raw->Errors.size(), 2u);
  EXPECT_EQ(stepOf(raw->Errors[0])->Target, "com.apple.fmip");
  EXPECT_TRUE(base::Is(raw->Errors[0], lockdown::ErrBroken)) << raw->Errors[0].Text();
  const base::Error& next = raw->Errors[1];
  EXPECT_EQ(stepOf(next)->step, Step::ReadDomain);
  EXPECT_EQ(stepOf(next)->Target, "com.apple.mobile.chaperone");
  const StepError* nested = stepOf(stepOf(next)->Err);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->step, Step::Reconnect);
  EXPECT_EQ(ErrorText("en", next).rfind("Reading com.apple.mobile.chaperone failed: Opening a new session failed: ", 0),
            0u)
      << ErrorText("en", next);
  EXPECT_EQ(stepsOf(*raw).back(), Step::StartDiagnostics);
  EXPECT_FALSE(raw->Domains.contains("com.apple.mobile.chaperone"));
}

TEST_F(CollectTest, UnreadableRootDomainEndsTheCollectionAfterOneRetry) {
  const usbmux::Device dev = AttachPaired(ShippedPhone("clean-iphone15"));
  ASSERT_NE(dev.DeviceID, 0);
  // Pairing reads values too, so the fault comes after it.
  devicesim::Faults faults;
  faults.closeMidFrameOn = "GetValue";
  ASSERT_TRUE(m_sim.SetFaults(dev.UDID, faults).ok());
  std::vector<Step> progress;
  auto raw = Collect(Counting(dev), [&](Step step) { progress.push_back(step); });
  ASSERT_FALSE(raw.ok());
  ASSERT_NE(stepOf(raw.error()), nullptr);
  EXPECT_EQ(stepOf(raw.error())->step, Step::DeviceInfo);
  EXPECT_EQ(ErrorText("en", raw.error()).rfind("Reading the device information failed: ", 0), 0u);
  EXPECT_EQ(*m_opened, 2);
  EXPECT_EQ(progress, std::vector<Step>{Step::DeviceInfo});
}

TEST_F(CollectTest, RelayThatCannotBeOpenedIsOneErrorAndTheRestIsStillRead) {
  devicesim::Profile phone = ShippedPhone("clean-iphone15");
  for (const char* relay : {services::kDiagnosticsService, services::kDiagnosticsFallbackService}) {
    phone.faults.refuseServiceConnects[relay] = 100;
    phone.faults.refuseServiceCode[relay] = 2;  // not the refusal worth waiting for
  }
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);
  auto raw = Collect(Counting(dev));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_EQ(stepsOf(*raw), std::vector<Step>{Step::StartDiagnostics}) << errorsOf(*raw);
  EXPECT_FALSE(raw->BatteryReg.has_value());
  EXPECT_FALSE(raw->Gestalt.has_value());
  EXPECT_FALSE(raw->GestaltErr.has_value());
  EXPECT_FALSE(raw->SysCfg.has_value());
  EXPECT_TRUE(raw->Parts.empty());
  EXPECT_FALSE(raw->Apps.empty());
  EXPECT_TRUE(raw->MC.has_value());
  EXPECT_EQ(raw->AFC2, false);
  EXPECT_TRUE(raw->Analytics.has_value());
  EXPECT_LE(*m_opened, kCollectSessions);
}

TEST_F(CollectTest, CollectInfoReadsOnlyTheOverview) {
  devicesim::Profile phone = ShippedPhone("demo-unit");  // answers MobileGestalt, has apps, profiles and afc2
  // Starting the app or profile service would unplug the phone or stop the
  // daemon.
  phone.faults.detachOn = "StartService:" + std::string(services::kInstallationProxyService);
  phone.faults.stopDaemonOn = "StartService:" + std::string(services::kProfileService);
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);
  auto raw = CollectInfo(Counting(dev));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_TRUE(raw->Errors.empty()) << errorsOf(*raw);
  EXPECT_EQ(raw->UDID, dev.UDID);
  EXPECT_TRUE(raw->Root.contains("ProductType"));
  EXPECT_TRUE(raw->Domains.contains("com.apple.disk_usage"));
  EXPECT_TRUE(raw->BatteryReg.has_value());
  std::vector<std::string> parts;
  for (const auto& part : raw->Parts) parts.push_back(part.first);
  EXPECT_EQ(parts, std::vector<std::string>{"storage"});
  EXPECT_FALSE(raw->Gestalt || raw->GestaltErr || raw->SysCfg || raw->SysCfgErr || raw->PlatformReg || raw->DiagAll);
  EXPECT_FALSE(raw->AppsErr || raw->AFC2 || raw->AFC2Err || raw->MC || raw->MCErr);
  EXPECT_FALSE(raw->Analytics || raw->AnalyticsScan || raw->AnalyticsErr);
  EXPECT_TRUE(raw->Apps.empty());
  EXPECT_FALSE(raw->inspected());
  EXPECT_EQ(m_sim.Attached(), std::vector<std::string>{dev.UDID});
}

TEST_F(CollectTest, BatteryIsFoundByNameWhenTheClassQueryAnswersEmpty) {
  // This phone's system answers a class it does not use with Success and
  // no properties.
  devicesim::Profile phone = ShippedPhone("wifi-iphone");
  ASSERT_EQ(plistx::String(plistx::Path(phone.dict, {"IORegistry", "MissStatus"})), "Success");
  devicesim::Profile without = phone;
  Sub(Sub(without.dict, "Lockdown"), "Root")["UniqueDeviceID"] = "00008101-000A1B2C3D4E5F99";
  dropEntry(without, "AppleSmartBattery");

  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);
  auto raw = CollectInfo(Counting(dev));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_TRUE(raw->Errors.empty()) << errorsOf(*raw);
  ASSERT_TRUE(raw->BatteryReg.has_value());
  EXPECT_EQ(plistx::String(plistx::Get(*raw->BatteryReg, "Serial")), "F8Y04331A9CQ04MAF");

  const usbmux::Device other = AttachPaired(std::move(without));
  ASSERT_NE(other.DeviceID, 0);
  raw = CollectInfo(Counting(other));
  ASSERT_TRUE(raw.ok()) << raw.error().Text();
  EXPECT_FALSE(raw->BatteryReg.has_value());
  EXPECT_EQ(stepsOf(*raw), std::vector<Step>{Step::ReadBattery}) << errorsOf(*raw);
}

TEST_F(CollectTest, PartsThatCouldNotBeReadAreToldFromAbsentOnes) {
  struct Case {
    const char* udid;
    bool cut;  // the relay's first IORegistry answer breaks off half way
  };
  for (const Case& c : {Case{"1111111111111111111111111111111111111111", false},
                        Case{"2222222222222222222222222222222222222222", true}}) {
    SCOPED_TRACE(c.cut ? "relay broken" : "relay sound");
    devicesim::Profile phone = ShippedPhone("repaired-iphone8");  // Touch ID: no Face ID parts
    Sub(Sub(phone.dict, "Lockdown"), "Root")["UniqueDeviceID"] = c.udid;
    if (c.cut) {
      phone.faults.closeMidFrameOn = "IORegistry";
      phone.faults.closeMidFrameTimes = 1;
    }
    const usbmux::Device dev = AttachPaired(std::move(phone));
    ASSERT_NE(dev.DeviceID, 0);
    auto client = device::Open(dev);
    ASSERT_TRUE(client.ok()) << client.error().Text();
    auto relay = services::OpenDiagnostics(**client);
    ASSERT_TRUE(relay.ok()) << relay.error().Text();
    partsRead read = readParts(**relay, {});
    (*relay)->Close();
    base::IgnoreErrorBecause((*client)->Close(), "the test is done with the phone");

    std::set<std::string> all;
    for (const partQuery& query : partQueries) all.insert(query.Name);
    if (c.cut) {
      EXPECT_TRUE(read.Parts.empty());
      EXPECT_EQ(read.Failed, all);
    } else {
      EXPECT_TRUE(read.Failed.empty());
      for (const char* part : {"touchid", "display", "touch", "storage", "product"}) {
        EXPECT_TRUE(read.Parts.contains(part)) << part;
      }
      EXPECT_FALSE(read.Parts.contains("pearl"));
    }
  }
}

TEST_F(CollectTest, EveryShippedPhoneIsCollectedWhole) {
  auto phones = devicesim::LoadProfiles(devicesim::ShippedProfilesDir());
  ASSERT_TRUE(phones.ok()) << phones.error().Text();
  ASSERT_FALSE(phones->empty());
  for (devicesim::Profile& phone : *phones) {
    SCOPED_TRACE(phone.name);
    const usbmux::Device dev = AttachPaired(trustingPhone(std::move(phone)));
    ASSERT_NE(dev.DeviceID, 0);
    std::vector<Step> progress;
    auto raw = Collect(Counting(dev), [&](Step step) { progress.push_back(step); });
    ASSERT_TRUE(raw.ok()) << raw.error().Text();
    EXPECT_EQ(progress, (std::vector<Step>{Step::DeviceInfo, Step::Diagnostics, Step::Analytics, Step::Apps,
                                           Step::Jailbreak, Step::Profiles}));
    EXPECT_EQ(raw->UDID, dev.UDID);
    EXPECT_TRUE(raw->Root.contains("ProductType"));
    // Some phones leave records out on purpose (a battery the registry
    // does not show, say); a sound link still reads every domain and the
    // relay, and a missing battery is recorded.
    const std::vector<Step> steps = stepsOf(*raw);
    for (Step linkStep : {Step::ReadDomain, Step::StartDiagnostics, Step::Reconnect}) {
      EXPECT_EQ(std::count(steps.begin(), steps.end(), linkStep), 0) << errorsOf(*raw);
    }
    EXPECT_NE(raw->BatteryReg.has_value(), std::count(steps.begin(), steps.end(), Step::ReadBattery) == 1)
        << errorsOf(*raw);
    EXPECT_TRUE(raw->PlatformReg.has_value());
    EXPECT_TRUE(raw->Parts.contains("storage"));
    EXPECT_TRUE(raw->PartsFailed.empty());
    EXPECT_TRUE(raw->Gestalt.has_value() != raw->GestaltErr.has_value());
    EXPECT_TRUE(raw->inspected());
    EXPECT_FALSE(holdsSubscriberKey(plistx::Value(raw->Root)));
    for (const auto& [name, domain] : raw->Domains) EXPECT_FALSE(holdsSubscriberKey(plistx::Value(domain))) << name;
    if (raw->Gestalt) {
      EXPECT_FALSE(holdsSubscriberKey(plistx::Value(*raw->Gestalt)));
    }
    EXPECT_LE(*m_opened, kCollectSessions) << "a sound phone needs no session opened again";
    *m_opened = 0;
    m_sim.Detach(dev.UDID);
  }
}

// Reads that overlap over several sessions give the record that one
// session gives, reading one thing after another: every field and every
// error alike, byte for byte in a capture, and the same progress steps.
TEST_F(CollectTest, OverlappedReadsGiveTheRecordOfOneSessionForEveryShippedPhone) {
  auto phones = devicesim::LoadProfiles(devicesim::ShippedProfilesDir());
  ASSERT_TRUE(phones.ok()) << phones.error().Text();
  for (devicesim::Profile& phone : *phones) {
    SCOPED_TRACE(phone.name);
    const usbmux::Device dev = AttachPaired(trustingPhone(std::move(phone)));
    ASSERT_NE(dev.DeviceID, 0);
    std::vector<Step> oneByOne, overlapped;
    auto one = Collect(Counting(dev), [&](Step step) { oneByOne.push_back(step); }, 1);
    auto several = Collect(Counting(dev), [&](Step step) { overlapped.push_back(step); });
    ASSERT_TRUE(one.ok() && several.ok());
    EXPECT_TRUE(captured(*one) == captured(*several)) << errorsOf(*one) << "\nversus" << errorsOf(*several);
    EXPECT_EQ(oneByOne, overlapped);
    auto infoOne = CollectInfo(Counting(dev), 1);
    auto infoSeveral = CollectInfo(Counting(dev), kCollectSessions);
    ASSERT_TRUE(infoOne.ok() && infoSeveral.ok());
    EXPECT_TRUE(captured(*infoOne) == captured(*infoSeveral));
    m_sim.Detach(dev.UDID);
  }
}

// A phone that takes one lockdown connection at a time refuses the extra
// sessions; the collection goes on over the one it has, says nothing about
// the refusals and reads everything.
TEST_F(CollectTest, PhoneRefusingASecondConnectionIsReadWholeOverOne) {
  devicesim::Profile phone = ShippedPhone("demo-unit");  // everything to read: gestalt, apps, profiles, afc2
  phone.faults.lockdownConnections = 1;
  phone.faults.delayMillis = 2;  // the extra sessions are asked for while the first one works
  const usbmux::Device dev = AttachPaired(std::move(phone));
  ASSERT_NE(dev.DeviceID, 0);

  auto refused = Collect(Counting(dev));
  ASSERT_TRUE(refused.ok()) << refused.error().Text();
  EXPECT_GT(*m_opened, 1) << "extra sessions were asked for";
  auto one = Collect(Counting(dev), {}, 1);
  ASSERT_TRUE(one.ok()) << one.error().Text();
  EXPECT_TRUE(captured(*refused) == captured(*one)) << errorsOf(*refused);
  EXPECT_EQ(stepsOf(*refused), stepsOf(*one)) << errorsOf(*refused);
  EXPECT_TRUE(refused->Gestalt && refused->MC && refused->AFC2 && refused->DiagAll && !refused->Apps.empty());
}

}  // namespace
}  // namespace inspect
