#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "flags.h"
#include "listing.h"
#include "report_folder.h"
#include "run_program.h"
#include "system_language.h"

namespace {

using testing_cli::RunProgram;

const std::string kTarnwick = TARNWICK_BINARY;
const std::string kNoDaemon = "USBMUXD_SOCKET_ADDRESS=tcp://127.0.0.1:1";
const std::vector<std::string> kEnglish = {"LC_ALL=", "LC_MESSAGES=", "LANG=C"};

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string>& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// A phone names its own serial number: whatever it says, the name stays a
// plain file in the report folder.
TEST(ReportSetNames, AreSafeFileNamesFromTheSerialOrTheUDID) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1741257000));
  const struct {
    std::string serial, udid, want;
  } cases[] = {
      {"K7QH3V9D2M", "00008120-001F5DACDCC99396", "K7QH3V9D2M-20250306T103000Z"},
      {"", "00008120-001F5DACDCC99396", "00008120-001F5DACDCC99396-20250306T103000Z"},
      {"../../etc/passwd", "u", "_._.._etc_passwd-20250306T103000Z"},
      {".hidden", "u", "_hidden-20250306T103000Z"},
      {"..", "u", "_.-20250306T103000Z"},
      {"A/B\\C D\n\xe2\x80\xae", "u", "A_B_C_D____-20250306T103000Z"},
      {"", "", "device-20250306T103000Z"},
      {std::string(100, 'X'), "u", std::string(64, 'X') + "-20250306T103000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ReportSetName(c.serial, c.udid, at), c.want) << c.serial;
}

TEST(SystemLanguage, TakesTheFirstUsableLocaleVariable) {
  const struct {
    const char *lcAll, *lcMessages, *lang;
    std::string want;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"C", "POSIX", "zh_CN.UTF-8", "zh-Hans"},
      {"en_GB.UTF-8", nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, "fr_FR.UTF-8", ""},
  };
  for (const auto& c : cases) {
    for (auto [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}}) {
      if (value) ::setenv(name, value, 1);
      else ::unsetenv(name);
    }
    EXPECT_EQ(cli::systemLanguage(), c.want) << c.lang;
  }
}

TEST(Flags, ParseAsGoDoes) {
  const std::vector<cli::FlagSpec> specs{{"list", true, ""}, {"udid", false, ""}};
  const auto parsed = [&](std::vector<std::string> args) {
    return std::get<cli::ParsedFlags>(cli::ParseFlags(specs, args));
  };
  EXPECT_TRUE(parsed({"--list"}).bools["list"]);
  EXPECT_FALSE(parsed({"-list=false"}).bools["list"]);
  EXPECT_EQ(parsed({"-udid", "abc"}).strings["udid"], "abc");
  EXPECT_EQ(parsed({"--udid=abc", "rest"}).rest, std::vector<std::string>{"rest"});
  EXPECT_TRUE(parsed({"x", "-list"}).rest.size() == 2) << "flags stop at the first non-flag";

  const struct {
    std::vector<std::string> args;
    std::string problem;
  } bad[] = {
      {{"-nope"}, "flag provided but not defined: -nope"},
      {{"-udid"}, "flag needs an argument: -udid"},
      {{"-list=maybe"}, "invalid boolean value \"maybe\" for -list: parse error"},
  };
  for (const auto& c : bad) {
    auto outcome = cli::ParseFlags(specs, c.args);
    ASSERT_TRUE(std::holds_alternative<cli::FlagsProblem>(outcome));
    EXPECT_EQ(std::get<cli::FlagsProblem>(outcome).message, c.problem);
  }
  EXPECT_TRUE(std::holds_alternative<cli::FlagsHelp>(cli::ParseFlags(specs, {"-help"})));
}

TEST(Listing, LineHasTheFixedColumns) {
  cli::ListedDevice entry{{1, "00008030-001618EBC70E002E", "USB"}, "Anna’s iPhone", "iPhone12,1", "17.3.1"};
  EXPECT_EQ(cli::ListingLine(entry), "00008030-001618EBC70E002E  USB      iPhone12,1   iOS 17.3.1   Anna’s iPhone\n");
  cli::ListedDevice forged{{3, "u", "USB"}, "x\n[Pass] y\x1b[2J\u202e", "iPhone1,1", "1"};
  EXPECT_EQ(cli::ListingLine(forged), "u  USB      iPhone1,1    iOS 1        x\\n[Pass] y\\x1b[2J\\u202e\n");
  cli::ListedDevice bare{{2, "abc", "Network"}, "", "", ""};
  EXPECT_EQ(cli::ListingLine(bare), "abc  Network               iOS          \n");
}

TEST(Program, UnreachableDaemonIsALocalisedErrorWithTheCause) {
  auto r = RunProgram(kTarnwick, {"-list"}, with(kEnglish, {kNoDaemon}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: Cannot reach usbmuxd, the system service that connects to iPhones. On Debian, install the usbmuxd "
            "package (sudo apt install usbmuxd): it starts by itself when an iPhone is plugged in. Or start it by "
            "hand: sudo usbmuxd (nothing listens at 127.0.0.1:1)\n");
  auto de = RunProgram(kTarnwick, {"-lang", "de", "-list"},
                       with(kEnglish, {"USBMUXD_SOCKET_ADDRESS=unix:/nonexistent/usbmuxd"}));
  EXPECT_EQ(de.status, 1);
  EXPECT_NE(de.err.find("(/nonexistent/usbmuxd gibt es nicht)\n"), std::string::npos) << de.err;
}

// The version of the project, whatever else is asked.
TEST(Program, VersionFlagsPrintTheVersion) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-version"}, {"--version"}, {"-version", "-report"}}) {
    auto r = RunProgram(kTarnwick, args, with(kEnglish, {kNoDaemon}));
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, "tarnwick " TARNWICK_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
  auto help = RunProgram(kTarnwick, {"-h"}, kEnglish);
  EXPECT_NE(help.err.find("  -version\n    \tprint the program's version\n"), std::string::npos) << help.err;
}

// A usbmuxd on another computer gets the pair records in the clear: said
// once, before anything is sent. (The port is no number, so nothing is
// dialled: the test sends nothing beyond this computer.)
TEST(Program, RemoteDaemonIsToldOfOnce) {
  const std::string remote = "USBMUXD_SOCKET_ADDRESS=tcp://192.0.2.7:no-port";
  auto r = RunProgram(kTarnwick, {"-report"}, with(kEnglish, {remote}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "usbmuxd is reached over TCP at 192.0.2.7:no-port: pair records, private keys included, travel "
            "unencrypted to that address\n");
  EXPECT_EQ(r.err.find("pair records", r.err.find('\n')), std::string::npos) << r.err;

  auto local = RunProgram(kTarnwick, {"-report"}, with(kEnglish, {kNoDaemon}));
  EXPECT_EQ(local.err.find("unencrypted"), std::string::npos) << local.err;
}

TEST(Program, HelpFollowsTheSystemLanguageAndLangOnlyTheMessages) {
  auto help = RunProgram(kTarnwick, {"-h"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.err.find("  -list\n    \tverbundene Geräte auflisten\n"), std::string::npos) << help.err;

  auto zh = RunProgram(kTarnwick, {"-lang", "zh-Hans", "-list"}, with({"LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, {kNoDaemon}));
  EXPECT_EQ(zh.status, 1);
  EXPECT_EQ(zh.err.rfind("错误：", 0), 0u) << zh.err;
}

TEST(Program, FlagErrorsPrintTheUsageAndExitTwo) {
  auto r = RunProgram(kTarnwick, {"-bogus"}, kEnglish);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("flag provided but not defined: -bogus\nUsage of tarnwick:\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("  -udid string\n    \tthe UDID of the device\n"), std::string::npos);
  EXPECT_NE(r.err.find("  -load string\n    \tmake the report from a capture written with -save"), std::string::npos);
  EXPECT_NE(r.err.find("  -save string\n    \talso write the collected data to this file"), std::string::npos);
}

TEST(Program, BrokenDeviceTableIsReportedAndTheBuiltInOneUsed) {
  const std::string broken = ::testing::TempDir() + "/broken.json";
  {
    std::ofstream(broken) << "{\"cpus\": [{\"productType\": \"iPhone10,3\", \"coreCount\": 6}]}";
  }
  auto r = RunProgram(kTarnwick, {"-list"}, with(kEnglish, {kNoDaemon, "TARNWICK_DEVICES_TABLE=" + broken}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Could not read the device table " + broken + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Error: Cannot reach usbmuxd"), std::string::npos) << "the program goes on after the table";
}

}  // namespace
