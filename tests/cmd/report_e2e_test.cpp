// The built tarnwick against simulated phones: the reports of every shipped
// phone in every catalogue language compared with the expected files in
// golden/, saved captures that give the same reports again, PDF reports read
// back with poppler-utils, the pairing loop's answers, and the ways a report,
// a capture, a PDF or a probe can fail.
//
// TARNWICK_UPDATE_GOLDEN=1 writes the expected files instead of comparing
// (read every changed one before committing it: they are the product's face).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "locales/format.h"
#include "pg_server.h"
#include "profile.h"
#include "run_program.h"
#include "simulator.h"

namespace {

namespace fs = std::filesystem;
using testing_cli::Outcome;
using testing_cli::RunProgram;

const std::string kTarnwick = TARNWICK_BINARY;
const fs::path kGolden = GOLDEN_DIR;
// 2025-03-06 10:30:00 UTC, a day after the newest record of the shipped
// phones; with TZ=UTC the reports say the same wherever they run.
const std::string kNow = "1741257000";
const char* const kLanguages[] = {"en", "de", "zh-Hans"};
// How many phones station mode reads at once.
constexpr int kAtOnceInTest = 4;

// What a program started in the background has written to standard error so far.
std::string slurpErr(const testing_cli::Started& started) { return testing_cli::slurp(started.errPath); }

bool updating() {
  const char* update = std::getenv("TARNWICK_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first 32 hexadecimal digits of what sha256sum prints for path: the
// digest a report made from that capture shows.
std::string shortDigestOf(const std::string& path) {
  const Outcome sum = RunProgram("/usr/bin/sha256sum", {path});
  return sum.status == 0 ? sum.out.substr(0, 32) : "<sha256sum failed>";
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The root value of a loaded profile's lockdown domain.
plistx::Value& rootValue(devicesim::Profile& p, const char* key) {
  plistx::Value& lockdown = p.dict["Lockdown"];
  return (*(*lockdown.AsDict())["Root"].AsDict())[key];
}

void setPairing(devicesim::Profile& p, const char* state, int64_t times) {
  plistx::Dictionary& pairing = *p.dict["Pairing"].AsDict();
  pairing["State"] = state;
  pairing["Times"] = times;
}

devicesim::Profile shipped(const std::string& name) {
  auto p = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/" + name);
  EXPECT_TRUE(p.ok()) << name << ": " << (p.ok() ? "" : p.error().Text());
  return p.ok() ? std::move(*p) : devicesim::Profile{};
}

std::string udidOf(devicesim::Profile& p) { return *rootValue(p, "UniqueDeviceID").AsString(); }

class SimulatedPhones : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarnwick-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    auto started = m_sim.Start("unix:" + m_dir + "/usbmuxd.sock");
    ASSERT_TRUE(started.ok()) << started.error().Text();
  }
  void TearDown() override {
    m_sim.Stop();
    fs::remove_all(m_dir);
  }

  void attach(devicesim::Profile p) {
    auto id = m_sim.Attach(std::move(p));
    ASSERT_TRUE(id.ok()) << id.error().Text();
  }

  // English messages, the simulator as usbmuxd, the fixed report time, and
  // a history of this test's own (env entries given first win).
  Outcome tarnwick(const std::vector<std::string>& args, int stdoutFd = -1, std::vector<std::string> env = {}) {
    return RunProgram(kTarnwick, args, testEnvironment(std::move(env)), stdoutFd);
  }
  // The same, started in the background.
  testing_cli::Started startTarnwick(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    return testing_cli::StartProgram(kTarnwick, args, testEnvironment(std::move(env)));
  }
  std::vector<std::string> testEnvironment(std::vector<std::string> env) {
    env.insert(env.end(), {"LC_ALL=", "LC_MESSAGES=", "LANG=C", "TZ=UTC", "TARNWICK_TEST_NOW=" + kNow,
                           "USBMUXD_SOCKET_ADDRESS=" + m_sim.Address(), "XDG_DATA_HOME=" + m_dir + "/data",
                           "TARNWICK_HISTORY_DB="});
    return env;
  }

  devicesim::Simulator m_sim;
  std::string m_dir;
};

// ---- Every shipped phone, every language, both formats.

std::vector<std::string> shippedNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TARNWICK_DEVICESIM_PROFILES)) {
    if (entry.is_directory()) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ShippedPhoneReports : public SimulatedPhones, public ::testing::WithParamInterface<std::string> {};

// A report made from a capture says so, in the text's third line and in the
// JSON's Source; without that label it is the live report. Returns the
// report without its label, or a note when the label is missing.
std::string withoutCaptureLabel(const std::string& report, const std::string& capture, bool json) {
  if (json) {
    const std::string label = "\"Source\": {\n    \"Kind\": \"capture\",\n    \"File\": \"" + capture + "\"\n  }";
    const size_t at = report.find(label);
    if (at == std::string::npos) return "no capture label in the JSON";
    return report.substr(0, at) + "\"Source\": {\n    \"Kind\": \"device\"\n  }" + report.substr(at + label.size());
  }
  const size_t lineStart = report.find('\n', report.find('\n') + 1) + 1;
  const size_t lineEnd = report.find('\n', lineStart);
  if (report.substr(lineStart, lineEnd - lineStart).find(capture) == std::string::npos) {
    return "no capture label in the third line";
  }
  return report.substr(0, lineStart) + report.substr(lineEnd + 1);
}

TEST_P(ShippedPhoneReports, MatchTheExpectedFilesAndTheirCaptures) {
  devicesim::Profile phone = shipped(GetParam());
  // The locked phone as shipped stays locked for ever; here it is unlocked
  // after the first request, so that its report can be made.
  if (GetParam() == "locked-iphone") setPairing(phone, "Locked", 1);
  const std::string udid = udidOf(phone);
  attach(std::move(phone));

  const std::string capture = m_dir + "/phone.capture";
  for (const char* lang : kLanguages) {
    for (const std::string format : {"report", "json"}) {
      // Each expected file is the phone's report on its own: the runs are
      // not recorded, so that none is compared with the one before.
      std::vector<std::string> args{"-" + format, "-lang", lang, "-udid", udid, "-no-history"};
      const bool saving = lang == std::string("en") && format == "report";
      if (saving) args.insert(args.end(), {"-save", capture});
      const Outcome live = tarnwick(args);
      ASSERT_EQ(live.status, 0) << lang << " " << format << ": " << live.err;
      EXPECT_NE(live.err.find("· "), std::string::npos) << "progress lines";

      const fs::path golden = kGolden / GetParam() / (std::string(lang) + (format == "json" ? ".json" : ".txt"));
      if (updating()) {
        writeFile(golden, live.out);
      } else {
        ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run with TARNWICK_UPDATE_GOLDEN=1";
        EXPECT_EQ(live.out, readFile(golden)) << golden;
      }
    }
  }
  // The capture of the first run gives every report again, byte for byte,
  // but for the label that says where it came from.
  const std::string digest = shortDigestOf(capture);
  for (const char* lang : kLanguages) {
    for (const std::string format : {"report", "json"}) {
      const Outcome loaded = tarnwick({"-" + format, "-lang", lang, "-load", capture});
      ASSERT_EQ(loaded.status, 0) << loaded.err;
      EXPECT_EQ(loaded.err, locales::Format(lang, "captureDigest", {{"digest", digest}}) + "\n")
          << "no device, no progress; only the capture's digest";
      const fs::path golden = kGolden / GetParam() / (std::string(lang) + (format == "json" ? ".json" : ".txt"));
      EXPECT_EQ(withoutCaptureLabel(loaded.out, capture, format == "json"), readFile(golden))
          << "from the capture: " << golden;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPhoneReports, ::testing::ValuesIn(shippedNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// ---- PDF reports, read back with poppler-utils.

struct PdfRead {
  std::string text;   // pdftotext in content order, without white space
  std::string fonts;  // pdffonts
  std::string info;   // pdfinfo
  int pages = 0;
};

std::string squeezed(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
  return text;
}

PdfRead readPdf(const std::string& path) {
  PdfRead pdf;
  pdf.text = squeezed(RunProgram("/usr/bin/pdftotext", {"-raw", path, "-"}).out);
  pdf.fonts = RunProgram("/usr/bin/pdffonts", {path}).out;
  pdf.info = RunProgram("/usr/bin/pdfinfo", {path}).out;
  std::smatch pages;
  if (std::regex_search(pdf.info, pages, std::regex("Pages:\\s+(\\d+)"))) pdf.pages = std::stoi(pages[1]);
  return pdf;
}

bool holds(const PdfRead& pdf, const std::string& text) { return pdf.text.find(squeezed(text)) != std::string::npos; }

// True when pdffonts lists fonts and each is embedded ("emb", the fifth
// column from the right, says "yes").
bool allEmbedded(const std::string& pdffonts) {
  std::istringstream lines(pdffonts);
  std::string line;
  int fonts = 0;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2 || line.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
    if (columns.size() < 6 || columns[columns.size() - 5] != "yes") return false;
    ++fonts;
  }
  return fonts > 0;
}

// How the window masks a serial number longer than six characters.
std::string masked(const std::string& id) { return id.substr(0, 3) + "***" + id.substr(id.size() - 3); }

// The program run with no display and no runtime folder at all, as from a
// plain terminal, a cron job or an SSH session.
class PdfReports : public SimulatedPhones {
 protected:
  Outcome headless(const std::vector<std::string>& args) {
    return tarnwick(args, -1, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR="});
  }
};

// Three phones (clean, repaired, and one whose battery could not be read),
// each read once and saved; its capture then gives the PDF in every
// language, with identifiers shown and hidden. pdftotext finds the verdict,
// every check's title, the hand checks, what was not read and the serial
// number or its mask; all fonts are embedded, Chinese in a CJK face; the
// paper is the language's; the capture's digest is the one -load prints and
// sha256sum computes.
TEST_F(PdfReports, ThreePhonesInEveryLanguageReadBack) {
  for (const std::string name : {"clean-iphone15", "repaired-iphone11pro", "lockdown-battery-iphone8"}) {
    devicesim::Profile phone = shipped(name);
    const std::string udid = udidOf(phone);
    attach(std::move(phone));
    const std::string capture = m_dir + "/" + name + ".capture", live = m_dir + "/" + name + ".pdf";
    const Outcome read = headless({"-report", "-udid", udid, "-save", capture, "-pdf", live});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err.find("QStandardPaths"), std::string::npos) << read.err;
    const std::string digest = shortDigestOf(capture);
    EXPECT_NE(read.err.find("SHA-256 of the capture: " + digest + "\n"), std::string::npos) << read.err;
    EXPECT_TRUE(holds(readPdf(live), digest)) << name;

    for (const char* lang : kLanguages) {
      const std::string pdfPath = m_dir + "/" + name + "-" + lang + ".pdf", hiddenPath = pdfPath + ".hidden.pdf";
      const Outcome json = headless({"-json", "-lang", lang, "-load", capture, "-pdf", pdfPath});
      ASSERT_EQ(json.status, 0) << json.err;
      const Outcome hidden = headless({"-report", "-lang", lang, "-load", capture, "-hide-serials", "-pdf", hiddenPath});
      ASSERT_EQ(hidden.status, 0) << hidden.err;
      EXPECT_EQ(json.err, locales::Format(lang, "captureDigest", {{"digest", digest}}) + "\n");

      const nlohmann::json report = nlohmann::json::parse(json.out);
      const std::string serial = report["Summary"]["Serial"];
      const std::string where = name + " " + lang;
      const PdfRead pdf = readPdf(pdfPath), masks = readPdf(hiddenPath);
      for (const PdfRead* p : {&pdf, &masks}) {
        EXPECT_TRUE(holds(*p, report["Verdict"])) << where;
        for (const auto& check : report["Checks"]) EXPECT_TRUE(holds(*p, check["Title"])) << where << ": " << check;
        for (const char* list : {"Manual", "Errors"}) {
          for (const auto& item : report[list]) EXPECT_TRUE(holds(*p, item)) << where << ": " << item;
        }
        EXPECT_TRUE(holds(*p, locales::Format(lang, "captureDigest", {{"digest", digest}}))) << where;
        EXPECT_TRUE(holds(*p, locales::Format(lang, "pdfFromCapture"))) << where;
        EXPECT_TRUE(allEmbedded(p->fonts)) << where << "\n" << p->fonts;
        EXPECT_EQ(p->fonts.find("WenQuanYi") != std::string::npos, lang == std::string("zh-Hans")) << p->fonts;
        EXPECT_GE(p->pages, 2) << where;
        EXPECT_LE(p->pages, 6) << where;
        // LANG=C: English on the paper of the catalogue's American English.
        EXPECT_NE(p->info.find(lang == std::string("en") ? "(letter)" : "(A4)"), std::string::npos) << p->info;
        EXPECT_EQ(p->info.find(serial), std::string::npos) << "the title names no identifier";
      }
      EXPECT_TRUE(holds(pdf, serial)) << where;
      EXPECT_FALSE(holds(masks, serial)) << where;
      EXPECT_TRUE(holds(masks, masked(serial))) << where;
      for (const std::string& id : {std::string(report["UDID"]), std::string(report["Summary"]["IMEI"])}) {
        if (!id.empty()) {
          EXPECT_FALSE(holds(masks, id)) << where << ": " << id;
        }
      }
    }
  }
}

// A device name made of markup and of characters that steer text is
// printed as those characters, the steering ones as the escapes the text
// report shows.
TEST_F(PdfReports, DeviceTextIsPrintedAsItsCharacters) {
  devicesim::Profile phone = shipped("wifi-iphone");
  const std::string name = "<b>Bold</b> <i>x</i> &amp; <script>alert(1)</script>\n[Pass] Off\u202e";
  rootValue(phone, "DeviceName") = name;
  attach(std::move(phone));
  const std::string path = m_dir + "/markup.pdf";
  const Outcome r = headless({"-report", "-lang", "de", "-pdf", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const PdfRead pdf = readPdf(path);
  EXPECT_TRUE(holds(pdf, "<b>Bold</b> <i>x</i> &amp; <script>alert(1)</script>\\n[Pass] Off\\u202e")) << pdf.text;
}

// A PDF whose folder is missing is said before the phone is read, so that a
// mistyped path costs no inspection; -pdf alone is a flag error.
TEST_F(PdfReports, APdfThatCannotBeWrittenIsSaid) {
  attach(shipped("clean-iphone15"));
  const std::string path = m_dir + "/no/such/dir/r.pdf";
  const Outcome r = headless({"-report", "-pdf", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: Cannot write the PDF " + path + ": the folder " + m_dir + "/no/such/dir does not exist\n");
  const Outcome alone = headless({"-pdf", m_dir + "/r.pdf"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_FALSE(fs::exists(m_dir + "/r.pdf"));
}

// ---- Pairing and choosing the device.

const std::string kProgress =
    "· Reading the device information\n"
    "· Reading the battery and hardware diagnostics\n"
    "· Reading battery records from the analytics logs\n"
    "· Checking the installed apps\n"
    "· Checking for jailbreak services\n"
    "· Checking profiles and device management\n";
const std::string kAsking = "The device does not trust this computer yet; asking to pair…\n";
const std::string kCleanUDID = "00008120-001F5DACDCC99396";

// The line that names the phone read.
std::string deviceLine(const std::string& name, const std::string& model, const std::string& udid) {
  return "Device: " + name + " · " + model + " · UDID " + udid + "\n";
}

TEST_F(SimulatedPhones, PairingLoopWaitsWhilePendingOrLockedAndStopsWhenRefused) {
  const struct {
    const char* udid;
    const char* state;
    int status;
    std::string err;
  } cases[] = {
      {"00008110-0000000000E2E001", "Pending", 0, kAsking + "Tap “Trust” on the iPhone and enter its passcode\n" + kProgress},
      {"00008110-0000000000E2E002", "Locked", 0, kAsking + "Unlock the iPhone's screen first to pair it\n" + kProgress},
      {"00008110-0000000000E2E003", "Denied", 1,
       kAsking + "Error: “Don't Trust” was chosen on the iPhone; unplug the iPhone and connect it again to be asked "
                 "again\n"},
  };
  for (const auto& c : cases) {
    devicesim::Profile phone = shipped("untrusted-iphone13");
    rootValue(phone, "UniqueDeviceID") = c.udid;
    setPairing(phone, c.state, std::string(c.state) == "Denied" ? 0 : 1);
    attach(std::move(phone));
  }
  for (const auto& c : cases) {
    const Outcome r = tarnwick({"-report", "-udid", c.udid});
    EXPECT_EQ(r.status, c.status) << c.state;
    EXPECT_EQ(r.err, deviceLine("Oliver’s iPhone", "iPhone 13", c.udid) + c.err) << c.state;
    EXPECT_EQ(r.out.empty(), c.status != 0) << c.state;
  }
}

// A phone that stays locked is asked until the time limit, which the test
// shortens, with the prompt said once; the error says what to do.
TEST_F(SimulatedPhones, APhoneThatStaysLockedEndsWithAClearError) {
  devicesim::Profile phone = shipped("untrusted-iphone13");
  setPairing(phone, "Locked", 0);
  const std::string udid = udidOf(phone);
  attach(std::move(phone));
  const Outcome r = tarnwick({"-report"}, -1, {"TARNWICK_TEST_PAIRING_LIMIT_MS=300"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, deviceLine("Oliver’s iPhone", "iPhone 13", udid) + kAsking + "Unlock the iPhone's screen first to pair it\n" +
                       "Error: The iPhone stayed locked, so it could not be asked to trust this computer; unlock it "
                       "and run tarnwick again\n");
}

// With several phones attached, standard error names the one read and how
// to pick another; the report names it by its UDID.
TEST_F(SimulatedPhones, SeveralPhonesTheOneReadIsNamed) {
  attach(shipped("clean-iphone15"));
  attach(shipped("repaired-iphone8"));
  attach(shipped("wifi-iphone"));
  const Outcome first = tarnwick({"-report"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err.rfind(deviceLine("Anna’s iPhone", "iPhone 15", kCleanUDID) +
                                "2 more devices are attached; -udid picks another one (tarnwick -list lists them)\n",
                            0),
            0u)
      << first.err;
  EXPECT_NE(first.out.find("\nUDID: " + kCleanUDID + "\n"), std::string::npos);

  // A UDID typed in another letter case is the same UDID.
  const std::string repaired = "3577e18a0a5abcca95bf8e2f8559f823cdef7f73";
  const Outcome lower = tarnwick({"-report", "-udid", "3577E18A0A5ABCCA95BF8E2F8559F823CDEF7F73"});
  ASSERT_EQ(lower.status, 0) << lower.err;
  EXPECT_EQ(lower.err.rfind(deviceLine("iPhone", "iPhone 8", repaired) + kAsking, 0), 0u) << lower.err;
  EXPECT_NE(lower.out.find("\nUDID: " + repaired + "\n"), std::string::npos);

  const Outcome unknown = tarnwick({"-json", "-udid", "0000"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "Error: No attached device has the UDID 0000; attached: " + kCleanUDID + ", " + repaired +
                             ", 00008101-000766416887D5E7 (tarnwick -list shows them with their names)\n");
}

// -save that cannot be written fails before the phone is read.
TEST_F(SimulatedPhones, TheSaveTargetIsCheckedBeforeThePhoneIsRead) {
  attach(shipped("clean-iphone15"));
  const std::string missing = m_dir + "/no/such";
  const struct {
    std::string path;
    std::string err;
  } cases[] = {
      {missing + "/x.capture", "Cannot write the capture " + missing + "/x.capture: the folder " + missing +
                                   " does not exist"},
      {m_dir + "/usbmuxd.sock/x", "Cannot write the capture " + m_dir + "/usbmuxd.sock/x: " + m_dir +
                                      "/usbmuxd.sock is not a folder"},
      {m_dir, "Cannot write the capture " + m_dir + ": it is a folder"},
  };
  for (const auto& c : cases) {
    const Outcome r = tarnwick({"-report", "-save", c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + c.err + "\n") << "no device line, no progress: nothing was read";
  }
}

TEST_F(SimulatedPhones, WithoutAPhoneItSaysHowToConnectOne) {
  const Outcome r = tarnwick({"-json", "-udid", "0000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: No device found; connect an iPhone with a cable\n");
}

TEST_F(SimulatedPhones, ListingEscapesTheDeviceName) {
  devicesim::Profile phone = shipped("wifi-iphone");
  rootValue(phone, "DeviceName") = "Evil\n[Pass] Activation Lock: Off\xc2\x9b" "2J\u202e";
  attach(std::move(phone));
  const Outcome r = tarnwick({"-list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find("   iOS 18.2     ") + 16),
            "Evil\\n[Pass] Activation Lock: Off\\u009b2J\\u202e\n");
}

// ---- The inspection history.

// The clean iPhone 15's keys, as the report shows them.
const char* const kCleanSerial = "K7QH3V9D2M";
const char* const kCleanIMEI2 = "356209667229717";
const char* const kCleanECID = "1F5DACDCC99396";

TEST_F(SimulatedPhones, InspectionsAreRecordedListedAndMadeAgainInAnyLanguage) {
  attach(shipped("clean-iphone15"));
  const std::string later = std::to_string(std::stoll(kNow) + 86400);
  ASSERT_EQ(tarnwick({"-report"}).status, 0);
  ASSERT_EQ(tarnwick({"-json", "-lang", "de"}, -1, {"TARNWICK_TEST_NOW=" + later}).status, 0);
  // Not new inspections: a report made again, and one asked not to be kept.
  ASSERT_EQ(tarnwick({"-report", "-no-history"}).status, 0);
  ASSERT_EQ(tarnwick({"-report", "-inspection", "1"}).status, 0);

  const std::string station = [] {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return std::string(name);
  }();
  const std::string line = "  iPhone 15  iOS 18.3.1  Some items need attention  battery 100%, cycle count 86\n";
  const std::string expected = "     2  2025-03-07 10:30:00  " + station + line + "     1  2025-03-06 10:30:00  " + station + line;
  for (const std::string key : {kCleanSerial, "k7qh3v9d2m", kCleanIMEI2, kCleanECID, kCleanUDID.c_str()}) {
    const Outcome listed = tarnwick({"-history", key});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, expected) << key;
  }
  const Outcome german = tarnwick({"-history", kCleanSerial, "-lang", "de"});
  EXPECT_NE(german.out.find("Batterie 100 %, Ladezyklen 86\n"), std::string::npos) << german.out;

  // The first inspection's report again, in every language and format: the
  // live report, labelled as made from the capture the history keeps.
  const std::string stored = m_dir + "/data/tarnwick/history.sqlite#1";
  for (const char* lang : kLanguages) {
    for (const std::string format : {"report", "json"}) {
      const Outcome again = tarnwick({"-" + format, "-lang", lang, "-inspection", "1"});
      ASSERT_EQ(again.status, 0) << again.err;
      // No device, no progress; the kept capture's digest, as -load prints it.
      const std::string digestLine = locales::Format(lang, "captureDigest", {{"digest", "DIGEST"}}) + "\n";
      const size_t at = digestLine.find("DIGEST");
      EXPECT_TRUE(again.err.size() == digestLine.size() + 26 && again.err.starts_with(digestLine.substr(0, at)) &&
                  again.err.ends_with(digestLine.substr(at + 6)))
          << again.err;
      const fs::path golden = kGolden / "clean-iphone15" / (std::string(lang) + (format == "json" ? ".json" : ".txt"));
      EXPECT_EQ(withoutCaptureLabel(again.out, stored, format == "json"), readFile(golden)) << lang << " " << format;
    }
  }

  const Outcome none = tarnwick({"-history", "F2LXX0000000"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "The history has no inspection of a device with F2LXX0000000\n");
  for (const std::string number : {"3", "0", "x1"}) {
    const Outcome missing = tarnwick({"-report", "-inspection", number});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error: The history has no inspection number " + number + "\n");
  }
  const Outcome alone = tarnwick({"-inspection", "1"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err.rfind("-inspection works only together with -report or -json\n", 0), 0u) << alone.err;
}

// With a server named, inspections go there, and the program says so (the
// inspection left this computer) without the URL's password.
TEST_F(SimulatedPhones, InspectionsGoToTheServerNamedAndAreSaidToHaveGone) {
  auto server = history::testing::ThrowawayServer::Start({});
  ASSERT_TRUE(server.ok()) << server.error().Text();
  auto url = (*server)->NewDatabase();
  ASSERT_TRUE(url.ok()) << url.error().Text();
  std::string withPassword = *url;
  withPassword.replace(withPassword.find("tarnwick@"), 9, "tarnwick:s3cret@");
  attach(shipped("clean-iphone15"));

  const Outcome recorded = tarnwick({"-report", "-history-db", withPassword});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::string said = "· The inspection was recorded on the server postgresql:///";
  EXPECT_NE(recorded.err.find(said), std::string::npos) << recorded.err;
  EXPECT_EQ(recorded.err.find("s3cret"), std::string::npos) << recorded.err;

  const Outcome listed = tarnwick({"-history", kCleanSerial}, -1, {"TARNWICK_HISTORY_DB=" + withPassword});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("     1  2025-03-06 10:30:00  ", 0), 0u) << listed.out;
  const Outcome again = tarnwick({"-json", "-inspection", "1", "-history-db", withPassword});
  const std::string stored = "postgresql:///t1?host=" + (*server)->Folder();
  EXPECT_NE(again.out.find("\"File\": \"" + stored), std::string::npos) << again.out.substr(0, 300);
  EXPECT_EQ(again.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(tarnwick({"-history", kCleanSerial}).out, "") << "the file on this computer got nothing";
}

// A store that cannot be opened or written still gives the report, and
// says that the inspection was not recorded, never with the URL's password.
TEST_F(SimulatedPhones, AStoreThatFailsCostsNotTheReportAndIsSaid) {
  attach(shipped("clean-iphone15"));
  const std::string notAFolder = m_dir + "/plain-file";
  writeFile(notAFolder, "");
  const std::string url = "postgresql://desk:s3cr%65t@127.0.0.1:1/shop?sslpassword=k3y";
  struct Case {
    const char* name;
    std::vector<std::string> args, env;
  } cases[] = {
      {"server by flag", {"-report", "-history-db", url}, {}},
      {"server by environment", {"-report"}, {"TARNWICK_HISTORY_DB=" + url}},
      {"file in a folder that cannot be made", {"-report"}, {"XDG_DATA_HOME=" + notAFolder}},
      {"another kind of URL", {"-report", "-history-db", "mysql://desk:s3cret@127.0.0.1/shop"}, {}},
  };
  const std::string expected = readFile(kGolden / "clean-iphone15" / "en.txt");
  for (const Case& c : cases) {
    const Outcome r = tarnwick(c.args, -1, c.env);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, expected) << c.name;
    EXPECT_NE(r.err.find("Warning: this inspection was not recorded in the history: "), std::string::npos)
        << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("s3cr"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("k3y"), std::string::npos) << c.name << ": " << r.err;
  }
  const Outcome off = tarnwick({"-report", "-no-history", "-history-db", url});
  EXPECT_EQ(off.status, 0);
  EXPECT_EQ(off.err.find("Warning"), std::string::npos) << off.err;
  const Outcome listing = tarnwick({"-history", kCleanSerial, "-history-db", url});
  EXPECT_EQ(listing.status, 1);
  EXPECT_EQ(listing.err.rfind("Error: Could not read the history: ", 0), 0u) << listing.err;
  EXPECT_EQ(listing.err.find("s3cr"), std::string::npos) << listing.err;
}

// A server that hangs up is asked once per inspection, not once for the
// comparison and again for the recording: a server that cannot be reached
// costs one time-out. Both consequences are still said.
TEST_F(SimulatedPhones, AFailingServerIsAskedOncePerInspection) {
  attach(shipped("clean-iphone15"));
  // Where a server in folder would listen: it takes each connection and
  // closes it at once.
  const std::string folder = m_dir + "/server";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder + "/.s.PGSQL.5432";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  std::atomic<int> connections = 0;
  std::thread hangingUp([&] {
    for (int conn; (conn = ::accept(listener, nullptr, nullptr)) >= 0; ::close(conn)) ++connections;
  });

  const Outcome r = tarnwick({"-report", "-history-db", "postgresql:///shop?host=" + folder});
  ::shutdown(listener, SHUT_RDWR);
  hangingUp.join();
  ::close(listener);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kGolden / "clean-iphone15" / "en.txt"));
  EXPECT_EQ(connections.load(), 1) << r.err;
  EXPECT_NE(r.err.find("Warning: this report is not compared with the phone’s last inspection: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Warning: this inspection was not recorded in the history: "), std::string::npos) << r.err;
}

// ---- Station mode: every attached phone at once, reports into a folder.

// The files in folder, by name.
std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Waits until path exists; false after a minute (the program is stuck).
bool appears(const fs::path& path) {
  for (int i = 0; i < 1200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

const char* const kStationPhones[] = {"clean-iphone15",  "repaired-iphone8",     "wifi-iphone",
                                      "demo-unit",       "worn-battery-iphone8", "new-battery-iphone13"};
const char* const kStationSerials[] = {"K7QH3V9D2M",   "F2LWC0ZWJC67", "F4HDN2XY0D42",
                                       "DX3ZH0N1N735", "F2LWC1A3JC67", "H7WQ2KX9MT"};
const std::string kSetTime = "-20250306T103000Z";

// Each phone's first session waits at the simulator's gate until the test
// opens it: the most sessions held at once is how many phones were read at
// the same time.
TEST_F(SimulatedPhones, StationWritesACompleteReportSetPerPhoneFourAtATime) {
  for (const char* name : kStationPhones) {
    devicesim::Profile phone = shipped(name);
    phone.faults.holdOn = "StartSession";
    attach(std::move(phone));
  }
  const fs::path out = m_dir + "/shop/reports";
  testing_cli::Started started = startTarnwick({"-all", "-report", "-out", out});
  EXPECT_TRUE(m_sim.WaitForHeld(kAtOnceInTest, std::chrono::seconds(60)));
  m_sim.OpenGate();
  const Outcome r = testing_cli::FinishProgram(started);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(m_sim.MostHeld(), kAtOnceInTest) << "four phones read at once, never more";
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_all) << "made private";
  EXPECT_NE(r.err.find("Inspecting 6 devices, at most 4 at a time; the reports go to " + out.string() + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("iPhone 15 K7QH3V9D2M: Some items need attention · Activation Lock: On → K7QH3V9D2M" +
                       kSetTime + ".txt\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("Inspected: 6 devices\n  Problems found, check carefully: 1\n"
                              "  Some items need attention: 4\n  No problems found: 1\n"))
      << r.out;

  ASSERT_EQ(filesIn(out).size(), 18u);
  for (const std::string serial : kStationSerials) {
    SCOPED_TRACE(serial);
    const fs::path set = out / (serial + kSetTime);
    const std::string text = readFile(set.string() + ".txt");
    EXPECT_NE(text.find("Serial number: " + serial + " "), std::string::npos);
    const auto json = nlohmann::json::parse(readFile(set.string() + ".json"), nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    EXPECT_EQ(json["Summary"]["Serial"], serial);
    const std::string capture = set.string() + ".tarnwick";
    const Outcome loaded = tarnwick({"-report", "-load", capture});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(withoutCaptureLabel(loaded.out, capture, false), text);
    const Outcome listed = tarnwick({"-history", serial});
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;
  }

  // A second round at the same time keeps the first sets and names its own
  // apart; without the history it records nothing.
  const std::string before = readFile(out / ("K7QH3V9D2M" + kSetTime + ".json"));
  const Outcome again = tarnwick({"-all", "-json", "-out", out, "-no-history"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(filesIn(out).size(), 36u);
  EXPECT_TRUE(fs::exists(out / ("K7QH3V9D2M" + kSetTime + "-2.tarnwick")));
  EXPECT_EQ(readFile(out / ("K7QH3V9D2M" + kSetTime + ".json")), before);
  const Outcome listed = tarnwick({"-history", "K7QH3V9D2M"});
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;
}

// A phone whose owner refuses to trust the computer is not inspected: the
// others are, the line and the summary say why, and the exit status is 1.
TEST_F(SimulatedPhones, StationGoesOnPastAPhoneThatCannotBeInspected) {
  attach(shipped("clean-iphone15"));
  devicesim::Profile refusing = shipped("untrusted-iphone13");
  setPairing(refusing, "Denied", 0);
  const std::string udid = udidOf(refusing);
  attach(std::move(refusing));
  attach(shipped("repaired-iphone8"));
  const fs::path out = m_dir + "/out";
  const Outcome r = tarnwick({"-all", "-report", "-out", out});
  EXPECT_EQ(r.status, 1);
  const std::string phone = "Oliver’s iPhone · iPhone 13 · UDID " + udid;
  EXPECT_NE(r.err.find(phone + ": The device does not trust this computer yet; asking to pair…\n"), std::string::npos)
      << "the pairing prompt names its phone: " << r.err;
  const std::string why =
      "“Don't Trust” was chosen on the iPhone; unplug the iPhone and connect it again to be asked again";
  EXPECT_NE(r.out.find(phone + ": not inspected: " + why + "\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Inspected: 2 devices\n  Some items need attention: 2\nNot inspected: 1 device\n  " +
                              phone + ": " + why + "\n"))
      << r.out;
  EXPECT_EQ(filesIn(out).size(), 6u);
  EXPECT_TRUE(fs::exists(out / ("F2LWC0ZWJC67" + kSetTime + ".json")));
}

TEST_F(SimulatedPhones, StationRefusesFlagsAndFoldersThatMakeNoSense) {
  attach(shipped("clean-iphone15"));
  const std::string file = m_dir + "/plain-file";
  writeFile(file, "");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-report", "-out", m_dir}, 2, "-out and -watch work only together with -all\n"},
      {{"-report", "-watch"}, 2, "-out and -watch work only together with -all\n"},
      {{"-all", "-out", m_dir}, 2, "-all works only together with -report or -json\n"},
      {{"-all", "-report"}, 2, "-all needs -out FOLDER, the folder the reports are written into\n"},
      {{"-all", "-report", "-out", m_dir, "-udid", kCleanUDID}, 2, "-all cannot be used together with -udid\n"},
      {{"-all", "-report", "-out", m_dir, "-load", file}, 2, "-all cannot be used together with -load\n"},
      {{"-all", "-report", "-out", m_dir, "-save", file}, 2, "-all cannot be used together with -save\n"},
      {{"-all", "-report", "-out", file}, 1, "Error: Cannot write reports into " + file + ": it is not a folder\n"},
      {{"-all", "-report", "-out", file + "/sub"}, 1,
       "Error: Cannot write reports into " + file + "/sub: Not a directory\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = tarnwick(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err)) << "nothing read before: " << r.err;
  }
  EXPECT_FALSE(fs::exists(m_dir + "/data/tarnwick")) << "no phone was read, nothing recorded";
}

// The watch form inspects a phone attached while it runs, and one that is
// unplugged and plugged in again a second time. Ctrl-C lets the inspection
// under way finish (its phone waits at the gate until then) and keeps
// every set whole.
TEST_F(SimulatedPhones, StationWatchInspectsPhonesAsTheyComeAndStopsCleanly) {
  attach(shipped("clean-iphone15"));
  const fs::path out = m_dir + "/out";
  testing_cli::Started started = startTarnwick({"-all", "-watch", "-report", "-out", out});
  const fs::path first = out / ("K7QH3V9D2M" + kSetTime + ".json");
  ASSERT_TRUE(appears(first));
  attach(shipped("repaired-iphone8"));
  ASSERT_TRUE(appears(out / ("F2LWC0ZWJC67" + kSetTime + ".json")));
  ASSERT_TRUE(m_sim.Detach(kCleanUDID));
  attach(shipped("clean-iphone15"));
  ASSERT_TRUE(appears(out / ("K7QH3V9D2M" + kSetTime + "-2.json")));

  devicesim::Profile held = shipped("worn-battery-iphone8");
  held.faults.holdOn = "StartSession";
  attach(std::move(held));
  ASSERT_TRUE(m_sim.WaitForHeld(1, std::chrono::seconds(60)));
  ASSERT_EQ(::kill(started.pid, SIGINT), 0);
  // The program says it stops once the inspection under way is done.
  for (int i = 0; i < 1200 && slurpErr(started).find("Stopping") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m_sim.OpenGate();
  const Outcome r = testing_cli::FinishProgram(started);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("Waiting for devices: each iPhone connected is inspected, and its reports go to " +
                                out.string() + ". Press Ctrl-C to stop.\n"))
      << r.err;
  EXPECT_NE(r.err.find("Stopping once the inspection under way is finished; press Ctrl-C again to stop at once\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.out.ends_with("Inspected: 4 devices\n  Some items need attention: 4\n")) << r.out;
  EXPECT_EQ(filesIn(out).size(), 12u) << "four whole sets, no temporary file left";
  EXPECT_TRUE(fs::exists(out / ("F2LWC1A3JC67" + kSetTime + ".tarnwick")));
}

// A second Ctrl-C does not wait for the inspection under way: the summary
// names it as unfinished, the sets written stay, and the exit status is 1.
TEST_F(SimulatedPhones, StationStopsAtOnceOnASecondInterrupt) {
  attach(shipped("clean-iphone15"));
  const fs::path out = m_dir + "/out";
  testing_cli::Started started = startTarnwick({"-all", "-watch", "-report", "-out", out});
  ASSERT_TRUE(appears(out / ("K7QH3V9D2M" + kSetTime + ".json")));
  devicesim::Profile held = shipped("repaired-iphone8");
  held.faults.holdOn = "StartSession";
  const std::string udid = udidOf(held);
  attach(std::move(held));
  ASSERT_TRUE(m_sim.WaitForHeld(1, std::chrono::seconds(60)));
  ASSERT_EQ(::kill(started.pid, SIGINT), 0);
  for (int i = 0; i < 1200 && slurpErr(started).find("Stopping") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(::kill(started.pid, SIGINT), 0);
  const Outcome r = testing_cli::FinishProgram(started);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.out.ends_with("Inspected: 1 device\n  Some items need attention: 1\nNot inspected: 1 device\n"
                              "  iPhone · iPhone 8 · UDID " +
                              udid + ": stopped before its inspection was finished\n"))
      << r.out;
  EXPECT_EQ(filesIn(out).size(), 3u);
}

// ---- Since the last inspection.

// The station a report names shows as "<station>" in the expected files:
// it is the host name of the computer that runs the tests.
std::string withoutStation(std::string report, const std::string& station) {
  for (const std::string& form : {": " + station + "\n", "：" + station + "\n", "\"Station\": \"" + station + "\""}) {
    const std::string shown = form.substr(0, form.find(station)) + "<station>" + form.substr(form.find(station) + station.size());
    for (size_t at = report.find(form); at != std::string::npos; at = report.find(form, at + shown.size())) {
      report.replace(at, form.size(), shown);
    }
  }
  return report;
}

// A phone sold, repaired elsewhere with a new battery and display, and
// brought back: the second inspection warns of both and names the first.
TEST_F(SimulatedPhones, AReturnedPhoneWithAnotherBatteryAndDisplayIsComparedWithItsLastInspection) {
  devicesim::Profile phone = shipped("clean-iphone15");
  const std::string udid = udidOf(phone);
  attach(std::move(phone));
  const Outcome first = tarnwick({"-report"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, readFile(kGolden / "clean-iphone15" / "en.txt")) << "nothing to compare with yet";
  ASSERT_TRUE(m_sim.SwapParts(udid, {"battery", "display"}).ok());

  const std::string later = std::to_string(std::stoll(kNow) + 86400);
  const Outcome second = tarnwick({"-json"}, -1, {"TARNWICK_TEST_NOW=" + later});
  ASSERT_EQ(second.status, 0) << second.err;
  const nlohmann::json report = nlohmann::json::parse(second.out);
  EXPECT_EQ(report["PreviousInspection"]["ID"], 1);
  EXPECT_EQ(report["PreviousInspection"]["Time"], "2025-03-06T10:30:00Z");
  std::map<std::string, std::string> warned;
  for (const auto& check : report["Checks"]) {
    if (check["Status"] == "warn") warned[check["TitleKey"]] = check["Detail"];
  }
  EXPECT_NE(warned["checkBatterySinceLast"].find("F8Y33516A7N0000RRD → F8Y50231B2K0000RRM"), std::string::npos);
  for (const char* part : {"Cover glass: ", "Display panel record: ", "Touch module ID: "}) {
    EXPECT_NE(warned["checkPartsSinceLast"].find(part), std::string::npos) << part;
  }
  EXPECT_EQ(report["VerdictCode"], "attention");

  // Both are listed, and the second's report made again in any language is
  // compared with the first (the expected files are read by eye).
  const Outcome listed = tarnwick({"-history", kCleanSerial});
  EXPECT_NE(listed.out.find("     2  2025-03-07 10:30:00  "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("cycle count 3\n     1  2025-03-06 10:30:00  "), std::string::npos) << listed.out;
  const std::string station = report["PreviousInspection"]["Station"];
  const std::string stored = m_dir + "/data/tarnwick/history.sqlite#2";
  for (const char* lang : kLanguages) {
    for (const std::string format : {"report", "json"}) {
      const Outcome again = tarnwick({"-" + format, "-lang", lang, "-inspection", "2"});
      ASSERT_EQ(again.status, 0) << again.err;
      const std::string shown = withoutStation(withoutCaptureLabel(again.out, stored, format == "json"), station);
      const fs::path golden =
          kGolden / "returned-clean-iphone15" / (std::string(lang) + (format == "json" ? ".json" : ".txt"));
      if (updating()) writeFile(golden, shown);
      else EXPECT_EQ(shown, readFile(golden)) << golden;
      if (format == "json" && std::string(lang) == "en") {
        EXPECT_EQ(shown, withoutStation(second.out, station)) << "the live report and the one made again";
      }
    }
  }
  const std::string text = readFile(kGolden / "returned-clean-iphone15" / "en.txt");
  for (const char* line : {"  · Parts since the last inspection: 3 parts with other serial numbers\n",
                           "  · Battery since the last inspection: Another battery\n",
                           "[Since the last inspection]\n", "  Last inspected: 2025-03-06 10:30:00\n",
                           "  Station: <station>\n", "  Inspection number: 1\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// A history that cannot be read costs the report nothing: the report comes
// without the comparison, and one warning says so.
TEST_F(SimulatedPhones, AHistoryThatCannotBeReadLeavesTheReportUncompared) {
  attach(shipped("clean-iphone15"));
  const std::string notAFolder = m_dir + "/plain-file";
  writeFile(notAFolder, "");
  const Outcome r = tarnwick({"-report"}, -1, {"XDG_DATA_HOME=" + notAFolder});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kGolden / "clean-iphone15" / "en.txt"));
  const std::string warning = "Warning: this report is not compared with the phone’s last inspection: ";
  const size_t at = r.err.find(warning);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << r.err;
  // A saved capture is no inspection in the history: it is not compared.
  const std::string capture = m_dir + "/clean.capture";
  ASSERT_EQ(tarnwick({"-report", "-save", capture}).status, 0);
  ASSERT_EQ(tarnwick({"-report"}).status, 0);
  const Outcome loaded = tarnwick({"-json", "-load", capture});
  EXPECT_NE(loaded.out.find("\"PreviousInspection\": null"), std::string::npos);
}

// ---- Captures, written reports and the probe going wrong.

class SavedPhone : public SimulatedPhones {
 protected:
  void SetUp() override {
    SimulatedPhones::SetUp();
    attach(shipped("clean-iphone15"));
    m_capture = m_dir + "/clean.capture";
    const Outcome saved = tarnwick({"-report", "-save", m_capture});
    ASSERT_EQ(saved.status, 0) << saved.err;
    m_report = saved.out;
  }
  std::string m_capture, m_report;
};

TEST_F(SavedPhone, ReportsThatCannotBeWrittenEndWithAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const Outcome disk = tarnwick({"-report", "-load", m_capture}, full);
  ::close(full);
  EXPECT_EQ(disk.status, 1);
  const std::string digestLine = "SHA-256 of the capture: " + shortDigestOf(m_capture) + "\n";
  EXPECT_EQ(disk.err, digestLine + "Error: Could not write the report: No space left on device\n");

  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  ::close(pipeFds[0]);  // nobody reads: the first write fails
  const Outcome pipe = tarnwick({"-json", "-load", m_capture}, pipeFds[1]);
  ::close(pipeFds[1]);
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err, digestLine + "Error: Could not write the report: Broken pipe\n");
}

TEST_F(SavedPhone, LoadedReportSaysWhereItCameFrom) {
  const Outcome text = tarnwick({"-report", "-load", m_capture});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.substr(0, text.out.find("\n\n")),
            "iPhone Inspection Report · Tarnwick\nInspected: 2025-03-06 10:30:00\n"
            "From a saved capture (" + m_capture + "), not read from a device now");
  EXPECT_EQ(m_report.find("saved capture"), std::string::npos) << "a live report has no such line";

  const Outcome json = tarnwick({"-json", "-load", m_capture});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"Source\": {\n    \"Kind\": \"capture\",\n    \"File\": \"" + m_capture + "\"\n  },"),
            std::string::npos);
}

// A capture saved over the one it was loaded from, under a file-size limit
// smaller than the capture: the write fails with exit status 1 and a clear
// message, and the old capture stays whole (it used to be cut to the limit).
TEST_F(SavedPhone, CaptureSavedOverItselfSurvivesAFailedWrite) {
  const std::string before = readFile(m_capture);
  ASSERT_GT(before.size(), 4096u);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 1024;
  const int devNull = ::open("/dev/null", O_WRONLY);  // no file size limit for the report
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const Outcome r = tarnwick({"-report", "-load", m_capture, "-save", m_capture}, devNull);
  setrlimit(RLIMIT_FSIZE, &saved);
  ::close(devNull);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "SHA-256 of the capture: " + shortDigestOf(m_capture) + "\nError: Could not write the capture " +
                       m_capture + ": write " + m_capture + ": File too large\n");
  EXPECT_EQ(readFile(m_capture), before);
  EXPECT_EQ(fs::status(m_capture).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "left behind: " << entry.path();
  }
}

// With LANG=C no catalogue language matches and the texts are English: the
// report says so instead of leaving its language empty.
TEST_F(SavedPhone, UnmatchedLanguageReportsAsEnglish) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-json", "-load", m_capture},
                                               {"-json", "-lang", "fr", "-load", m_capture}}) {
    const Outcome json = tarnwick(args);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"Lang\": \"en\","), std::string::npos) << json.out.substr(0, 80);
  }
}

TEST_F(SavedPhone, FilesThatCannotBeReadOrWrittenAreSaid) {
  const std::string bytes = readFile(m_capture);
  const std::string cut = m_dir + "/cut.capture", other = m_dir + "/other.txt";
  writeFile(cut, bytes.substr(0, bytes.size() - 40));
  writeFile(other, "model,serial\n");
  const std::string missingDir = m_dir + "/no/such/dir/x.capture";

  const struct {
    std::vector<std::string> args;
    int status;
    std::string errStart;
    bool report;
  } cases[] = {
      {{"-report", "-load", cut}, 1, "Error: The capture " + cut + " is damaged or incomplete (decode plist: ", false},
      {{"-json", "-load", other}, 1, "Error: " + other + " is not a Tarnwick capture\n", false},
      {{"-report", "-load", m_dir + "/none"}, 1,
       "Error: Could not read the capture " + m_dir + "/none: open " + m_dir + "/none: No such file or directory\n",
       false},
      {{"-report", "-load", m_capture, "-save", missingDir}, 1,
       "Error: Cannot write the capture " + missingDir + ": the folder " + m_dir + "/no/such/dir does not exist\n",
       false},
      {{"-report", "-load", m_capture, "-pdf", missingDir + ".pdf"}, 1,
       "Error: Cannot write the PDF " + missingDir + ".pdf: the folder " + m_dir + "/no/such/dir does not exist\n",
       false},
      {{"-json", "-load", m_capture, "-pdf", m_dir}, 1, "Error: Cannot write the PDF " + m_dir + ": it is a folder\n",
       false},
      {{"-load", m_capture}, 2, "-save, -load and -pdf work only together with -report or -json\nUsage of tarnwick:\n",
       false},
  };
  for (const auto& c : cases) {
    const Outcome r = tarnwick(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[2];
    EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    EXPECT_EQ(c.report ? withoutCaptureLabel(r.out, m_capture, false) : r.out, c.report ? m_report : "")
        << c.args[2];
  }
}

TEST_F(SimulatedPhones, ProbeWritesTheListAndItsSummary) {
  attach(shipped("repaired-iphone8"));
  const std::string path = m_dir + "/probe.plist";
  const Outcome r = tarnwick({"-dump-ioreg", path, "-json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "") << "the probe prints no report";
  EXPECT_EQ(r.err, deviceLine("iPhone", "iPhone 8", "3577e18a0a5abcca95bf8e2f8559f823cdef7f73") + kAsking +
                       "Querying keys and the IORegistry (169 items)…\nWrote " + path + " and " + path + ".txt\n");
  EXPECT_EQ(readFile(path).rfind("bplist00", 0), 0u);
  const std::string summary = readFile(path + ".txt");
  EXPECT_EQ(summary.rfind("== Keys\nlockdown       SysCfg ", 0), 0u) << summary.substr(0, 200);
  EXPECT_NE(summary.find("\n== Fields that look like serial numbers or factory configuration\n["), std::string::npos);
  for (const std::string& file : {path, path + ".txt"}) {
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << file;
  }

  const Outcome failed = tarnwick({"-dump-ioreg", m_dir + "/no/dir/p.plist"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("Error: open " + m_dir + "/no/dir/p.plist: No such file or directory\n"), std::string::npos)
      << failed.err;
}

}  // namespace
