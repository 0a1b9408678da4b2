// The battery phones of the simulator, collected and analysed as an
// inspection does: each shows its battery's story in the battery checks and
// the factory record, and nothing else about the phone alarms.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using namespace std::chrono;

// A few days after the phones' newest logs (2025-03-04).
const Time kNow = sys_days{2025y / March / 5} + 10h;

struct Expected {
  Status status;
  std::string value;
  std::string detail;  // empty: not compared
};

// profile names a simulator phone. checks lists the checks it must show; every check not listed
// must grade below Warn.
struct Phone {
  const char* profile;
  std::map<std::string, Expected> checks;  // by title
};

const std::string kGenuine =
    "Whether the battery is genuine is shown in Settings > Battery and Parts and Service History";

// Built afresh on each call. The texts are the English analysis output at kNow, so their dates and
// ages stay fixed only because kNow does.
std::vector<Phone> phones() {
  return {
      {"new-battery-iphone13",
       {{"Battery health", {Status::Pass, "100%", ""}},
        {"Charge cycles", {Status::Pass, "4", ""}},
        {"Battery origin",
         {Status::Pass, "No signs found",
          "No record of a replacement found: the cycle count is not lower than in the analytics log of 2025-03-04. "
          "The cell's date was not compared. The device's serial number gives no manufacturing date. " + kGenuine}}}},
      {"worn-battery-iphone8",
       {{"Battery health",
         {Status::Warn, "79.6%",
          "Computed from the full charge capacity of 1450 mAh and the design capacity of 1821 mAh; may differ "
          "slightly from Settings. The device holds no analytics logs. Below 80%: replacing the battery is "
          "advised"}},
        {"Charge cycles",
         {Status::Info, "731",
          "Past the 500 full charge cycles Apple rates the battery to keep 80% of its capacity through"}},
        {"Battery origin",
         {Status::Pass, "No signs found",
          "No record of a replacement found: the cell was not made after the device (about 2018-03-11). The cycle "
          "count was not compared. No analytics log with a cycle count was read. The device holds no analytics "
          "logs. " + kGenuine}},
        {"Battery vs. factory record", {Status::Pass, "Consistent", ""}}}},
      {"aftermarket-battery-iphone8",
       {{"Battery health", {Status::Pass, "101%", ""}},
        {"Charge cycles", {Status::Pass, "9", ""}},
        {"Battery origin",
         {Status::Warn, "Likely replaced",
          "The battery's serial number dates it to about 2024-10-12, after the device (about 2018-03-11), so it "
          "was fitted later. The factory record names the battery F5D8052A9PMHK7QA1, the battery now reports "
          "DTP4416T0NB8X93KA: it is not the battery fitted at the factory. The battery reports a design capacity "
          "of 2200 mAh, the model's genuine cell has 1821 mAh: it is no genuine cell of this model, and its health "
          "is measured against its own label"}},
        {"Battery vs. factory record", {Status::Warn, "Inconsistent", ""}}}},
      {"donor-battery-iphone8",
       {{"Battery health", {Status::Pass, "88%", ""}},
        {"Charge cycles", {Status::Pass, "344", ""}},
        // The factory record names another cell: never "No signs found".
        {"Battery origin",
         {Status::Warn, "Likely replaced",
          "The factory record names the battery F5D8053B4RNHK7QA1, the battery now reports F5D7483A6LGHK7QA3: it "
          "is not the battery fitted at the factory"}},
        {"Battery vs. factory record", {Status::Warn, "Inconsistent", ""}}}},
      {"log-battery-iphone8",
       {{"Battery health",
         {Status::Pass, "84%",
          "The maximum capacity in the system's analytics log, as Settings > Battery Health shows it (logged "
          "2025-03-02)"}},
        {"Charge cycles",
         {Status::Pass, "488", "Not read from the gas gauge; from the system's analytics log (2025-03-02)"}},
        {"Battery origin",
         {Status::Unknown, "",
          "The battery could not be compared with earlier records. No cycle count was read from the battery "
          "itself. The battery's serial number was not read"}},
        {"Battery vs. factory record", {Status::Unknown, "", ""}}}},
      {"lockdown-battery-iphone8",
       {{"Battery health", {Status::Unknown, "", "The battery's capacity was not read"}},
        {"Charge cycles", {Status::Unknown, "", ""}},
        {"Battery origin", {Status::Unknown, "", "The battery's capacity and cycle count were not read"}},
        {"Battery vs. factory record", {Status::Unknown, "", ""}}}},
  };
}

// Lists every check and error of a report, one per line, so that through SCOPED_TRACE a failing
// expectation shows the whole report.
std::string dump(const Report& r) {
  std::ostringstream out;
  for (const Check& c : r.Checks)
    out << "  [" << StatusString(c.Status) << "] " << c.Category << " / " << c.Title << ": " << c.Value << " — "
        << c.Detail << "\n";
  for (const std::string& e : r.Errors) out << "  error: " << e << "\n";
  return out.str();
}

class BatterySimTest : public testing::SimPhoneTest {
 protected:
  // Makes the built-in device table current once, before any test of the suite analyses a phone.
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }

  // Attaches the shipped profile as a paired phone and collects it. On failure the test is marked
  // failed and empty RawData is returned, so analysis still runs and the trace shows what is
  // missing.
  RawData collect(const char* profile) {
    const usbmux::Device dev = AttachPaired(testing::ShippedPhone(profile));
    EXPECT_NE(dev.DeviceID, 0);
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << (raw.ok() ? "" : raw.error().Text());
    return raw.ok() ? std::move(*raw) : RawData{};
  }
};

TEST_F(BatterySimTest, EachPhoneTellsItsBatteryStoryAndNothingElseAlarms) {
  for (const Phone& phone : phones()) {
    SCOPED_TRACE(phone.profile);
    const RawData raw = collect(phone.profile);
    // The fixed kNow keeps log ages and dates in the texts the same from run to run.
    const Report r = Analyze(raw, kNow, "en");
    SCOPED_TRACE(dump(r));
    // Records which listed titles appeared, so a listed check the report never produced fails
    // after the loop.
    std::map<std::string, bool> seen;
    for (const Check& c : r.Checks) {
      auto want = phone.checks.find(c.Title);
      if (want == phone.checks.end()) {
        // Everything else is as a clean phone's: nothing to warn about.
        EXPECT_LT(SeverityRank(c.Status), SeverityRank(Status::Warn)) << c.Title;
        continue;
      }
      seen[c.Title] = true;
      EXPECT_EQ(c.Status, want->second.status) << c.Title;
      EXPECT_EQ(c.Value, want->second.value) << c.Title;
      if (!want->second.detail.empty()) {
        EXPECT_EQ(c.Detail, want->second.detail) << c.Title;
      }
    }
    // For a title never seen, seen[title] inserts false, which the EXPECT then reports as a
    // missing check.
    for (const auto& [title, _] : phone.checks) EXPECT_TRUE(seen[title]) << "no check " << title;
  }
}

// The same phones in the other report languages: the same grades, texts in
// that language.
TEST_F(BatterySimTest, GradesHoldInEveryLanguage) {
  for (const Phone& phone : phones()) {
    SCOPED_TRACE(phone.profile);
    const RawData raw = collect(phone.profile);
    // English is the reference. Every other language must give the same number of checks, in the
    // same order, with the same statuses.
    const Report en = Analyze(raw, kNow, "en");
    for (const char* lang : {"de", "zh-Hans"}) {
      const Report other = Analyze(raw, kNow, lang);
      SCOPED_TRACE(dump(other));
      ASSERT_EQ(other.Checks.size(), en.Checks.size()) << lang;
      for (size_t i = 0; i < en.Checks.size(); ++i) {
        EXPECT_EQ(other.Checks[i].Status, en.Checks[i].Status) << lang << " " << en.Checks[i].Title;
        // Each non-empty battery detail must differ from the English one, so a text left
        // untranslated fails here.
        if (en.Checks[i].Category == "Battery" && !en.Checks[i].Detail.empty()) {
          EXPECT_NE(other.Checks[i].Detail, en.Checks[i].Detail);
        }
      }
    }
  }
}

}  // namespace
}  // namespace inspect
