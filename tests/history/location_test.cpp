// Where the history is, how it names itself without credentials, how keys
// compare, and what the record takes from a report.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "history/from_report.h"
#include "history/keys.h"
#include "history/location.h"
#include "history/store.h"
#include "inspect/capture/capture.h"

namespace history {
namespace {

TEST(Keys, NormalizedKeyTable) {
  struct Case {
    const char* key;
    const char* want;
  };
  for (const Case& c : {Case{" k7qh3v9d2m\t\n", "K7QH3V9D2M"}, Case{"0x1f5dacdcc99396", "1F5DACDCC99396"},
                        Case{"0X1F5D", "1F5D"}, Case{"0xZZ", "0XZZ"}, Case{"0x", "0X"}, Case{"   ", ""},
                        Case{"e07b3c59a14d2f6081b9c3e5d7f2a4068e1c3b5d", "E07B3C59A14D2F6081B9C3E5D7F2A4068E1C3B5D"}}) {
    EXPECT_EQ(NormalizedKey(c.key), c.want) << c.key;
  }
}

TEST(Keys, SearchKeysAndDeviceIdentity) {
  DeviceKeys d{.UDID = "00008120-001F5DACDCC99396",
               .ECID = "1F5DACDCC99396",
               .Serial = "K7QH3V9D2M",
               .IMEI = "356789012345675",
               .IMEI2 = "356789012345675"};
  EXPECT_EQ(SearchKeys(d), (std::vector<std::string>{"00008120-001F5DACDCC99396", "K7QH3V9D2M", "356789012345675",
                                                      "1F5DACDCC99396", "8828721297986454", "001F5DACDCC99396"}));
  EXPECT_EQ(DeviceIdentity(d), "ecid:1F5DACDCC99396");
  d.ECID = "";
  EXPECT_EQ(DeviceIdentity(d), "serial:K7QH3V9D2M");
  d.Serial = " ";
  EXPECT_EQ(DeviceIdentity(d), "");
  EXPECT_EQ(SearchKeys(DeviceKeys{}), std::vector<std::string>{});
}

TEST(LocationText, SaysWhereWithoutCredentials) {
  struct Case {
    const char* url;
    const char* want;
  };
  for (const Case& c :
       {Case{"postgresql://shop:s3cret@db.shop.lan:5433/tarnwick?sslmode=require", "postgresql://db.shop.lan:5433/tarnwick"},
        Case{"postgres://db.shop.lan/tarnwick", "postgresql://db.shop.lan/tarnwick"},
        Case{"postgresql:///tarnwick?host=/run/postgresql&password=s3cret", "postgresql:///tarnwick?host=/run/postgresql"},
        Case{"postgresql://shop@%2Fvar%2Frun%2Fpostgresql/history", "postgresql:///history?host=/var/run/postgresql"}}) {
    auto where = ServerLocation(c.url);
    ASSERT_TRUE(where.ok()) << where.error().Text();
    EXPECT_EQ(where->Kind, LocationKind::Server);
    EXPECT_EQ(where->Text(), c.want) << c.url;
  }
  Location file;
  file.Path = "/home/anna/.local/share/tarnwick/history.sqlite";
  EXPECT_EQ(file.Text(), file.Path);
}

TEST(LocationText, PasswordsAreFoundAndRedacted) {
  const std::string url = "postgresql://shop:p%40ss@db/tarnwick?sslpassword=keypass&password=other";
  EXPECT_EQ(SecretsOf(url), (std::vector<std::string>{"p%40ss", "p@ss", "keypass", "other"}));
  EXPECT_EQ(Redact("user shop p@ss, p%40ss, keypass", SecretsOf(url)), "user shop ***, ***, ***");
  EXPECT_EQ(SecretsOf("postgresql://shop@db/tarnwick"), std::vector<std::string>{});
}

TEST(OpenErrors, NeverShowAPassword) {
  struct Case {
    const char* location;
    const char* mentions;
  };
  for (const Case& c : {
           // libpq echoes a URL it cannot read whole.
           Case{"postgresql://shop:s3cret@[::1/tarnwick", "read database URL"},
           Case{"postgresql://shop:s3cret@/tarnwick?host=/nonexistent-folder", "postgresql:///tarnwick?host=/nonexistent-folder"},
           Case{"postgresql:///tarnwick?host=/nonexistent-folder&password=s3cret", "/nonexistent-folder"},
           Case{"mysql://shop:s3cret@db/tarnwick", "postgresql://"},
       }) {
    auto store = Store::Open(c.location);
    ASSERT_FALSE(store.ok()) << c.location;
    EXPECT_EQ(store.error().Text().find("s3cret"), std::string::npos) << store.error().Text();
    EXPECT_NE(store.error().Text().find(c.mentions), std::string::npos) << store.error().Text();
  }
}

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/history-location-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    m_folder = folder;
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(m_folder);
  }
  std::string m_folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(FolderTest, TheDefaultStoreIsAPrivateFileInTheDataFolder) {
  struct Case {
    const char* xdg;  // null: unset
    std::string want;
  };
  ::setenv("HOME", (m_folder + "/home").c_str(), 1);
  for (const Case& c : {Case{nullptr, m_folder + "/home/.local/share/tarnwick/history.sqlite"},
                        Case{"relative/data", m_folder + "/home/.local/share/tarnwick/history.sqlite"},
                        Case{"", m_folder + "/home/.local/share/tarnwick/history.sqlite"}}) {
    if (c.xdg) {
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(DefaultFilePath().ValueOrBecauseErrorIsIgnored(""), c.want) << (c.xdg ? c.xdg : "unset");
  }
  ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
  auto store = Store::Open("");
  ASSERT_TRUE(store.ok()) << store.error().Text();
  EXPECT_EQ((*store)->Where().Text(), m_folder + "/data/tarnwick/history.sqlite");
  struct stat info {};
  ASSERT_EQ(::stat((m_folder + "/data/tarnwick").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_TRUE((*store)->Record(Inspection{}).ok());
  for (const char* file : {"history.sqlite", "history.sqlite-wal"}) {
    ASSERT_EQ(::stat((m_folder + "/data/tarnwick/" + file).c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }

  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(DefaultFilePath().ok());
  EXPECT_FALSE(Store::Open("").ok());
}

TEST_F(FolderTest, AFileThatCannotBeAStoreSaysWhichFile) {
  std::ofstream(m_folder + "/notes.txt") << "not a database, but long enough to have a header of one\n";
  for (const std::string& path : {m_folder + "/notes.txt/history.sqlite", m_folder + "/notes.txt"}) {
    auto store = Store::Open(path);
    ASSERT_FALSE(store.ok()) << path;
    EXPECT_NE(store.error().Text().find(path), std::string::npos) << store.error().Text();
  }
}

TEST(FromReport, TakesEverythingTheReportCarriesByKey) {
  inspect::RawData raw;
  raw.UDID = "00008120-001F5DACDCC99396";
  raw.Root = plistx::Dictionary{{"UniqueChipID", int64_t{8828721297986454}},
                                {"SerialNumber", " K7QH3V9D2M "},
                                {"InternationalMobileEquipmentIdentity", "356789012345675"},
                                {"ProductType", "iPhone15,4"},
                                {"ProductVersion", "18.3.1"},
                                {"BuildVersion", "22D72"},
                                {"DeviceName", "Anna’s iPhone"}};
  inspect::Report report;
  report.Lang = "de";
  report.Time = inspect::Time(std::chrono::seconds(1741255800));
  for (inspect::Status s : {inspect::Status::Pass, inspect::Status::Pass, inspect::Status::Warn,
                            inspect::Status::Fail, inspect::Status::Unknown, inspect::Status::Info}) {
    report.Checks.push_back(inspect::KeyedCheck("de", "categoryBattery", "checkBatteryHealth", s, "87 %"));
  }

  auto in = FromReport(report, raw);
  ASSERT_TRUE(in.ok()) << in.error().Text();
  EXPECT_EQ(in->Device, (DeviceKeys{"00008120-001F5DACDCC99396", "1F5DACDCC99396", "K7QH3V9D2M", "356789012345675",
                                    "", "iPhone15,4", "18.3.1", "22D72", "Anna’s iPhone"}));
  EXPECT_EQ(in->Time, report.Time);
  EXPECT_EQ(in->Verdict, "problems");
  EXPECT_EQ(in->Counts, (StatusCounts{2, 1, 1, 1, 1}));
  EXPECT_EQ(in->Checks.at(2), (CheckRecord{"categoryBattery", "checkBatteryHealth", inspect::Status::Warn, "87 %"}));
  EXPECT_EQ(in->Battery, BatteryRecord{});
  auto capture = inspect::DecodeCapture(in->Capture);
  ASSERT_TRUE(capture.ok()) << capture.error().Text();
  EXPECT_EQ(capture->Time, report.Time);
  EXPECT_EQ(capture->Raw.Root, raw.Root);

  inspect::Battery battery;
  battery.SystemHealth = 87;
  battery.Serial = "F8Y33516A7N0000RRD ";
  report.Battery = battery;
  EXPECT_EQ(FromReport(report, raw)->Battery, (BatteryRecord{87.0, std::nullopt, "F8Y33516A7N0000RRD"}));
  report.Battery->HasCycleCount = true;  // a new cell may have counted none yet
  EXPECT_EQ(FromReport(report, raw)->Battery.Cycles, int64_t{0});
}

}  // namespace
}  // namespace history
