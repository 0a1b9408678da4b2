#include "app.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>

#include "devtable/startup.h"
#include "flags.h"
#include "inspect/error_text.h"
#include "listing.h"
#include "locales/format.h"
#include "locales/match.h"
#include "system_language.h"
#include "usbmux/usbmux.h"

namespace cli {
namespace {

constexpr const char* kProgram = "tarnwick";

std::vector<FlagSpec> flagSpecs(const std::string& lang) {
  const auto help = [&](const char* key) { return locales::Format(lang, key); };
  return {
      {"list", true, help("cliList")},        {"report", true, help("cliReport")},
      {"json", true, help("cliJSON")},        {"udid", false, help("cliUDID")},
      {"dump-ioreg", false, help("cliDump")}, {"lang", false, help("cliLang")},
  };
}

void printErr(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// The failure routine: the error in the user's language, exit status 1.
int fail(const std::string& lang, const base::Error& err) {
  printErr(locales::Format(lang, "cliError", {{"error", inspect::ErrorText(lang, err)}}) + "\n");
  return 1;
}

std::string resolveLanguage(const std::string& requested) {
  if (requested.empty()) return systemLanguage();
  return locales::Match({requested}, locales::Languages());
}

void loadDeviceTable(const std::string& systemLang) {
  devtable::LoadAtStartup([&](const std::string& path, const base::Error& err) {
    printErr(locales::Format(systemLang, "cliTableUnread", {{"path", path}, {"error", err.Text()}}) + "\n");
  });
}

// Modes that later parts of the program fill in end with a clear error
// rather than a silent success.
int notAvailable(const std::string& lang, const char* what) {
  return fail(lang, base::Error(fmt::format("{} is not available in this build of tarnwick", what)));
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  usbmux::SetProgName(kProgram);
  usbmux::SetBundleID(kBundleID);

  const std::string systemLang = systemLanguage();
  const std::vector<FlagSpec> specs = flagSpecs(systemLang);
  FlagsOutcome outcome = ParseFlags(specs, args);
  if (std::holds_alternative<FlagsHelp>(outcome)) {
    printErr(Usage(kProgram, specs));
    return 0;
  }
  if (const auto* problem = std::get_if<FlagsProblem>(&outcome)) {
    printErr(problem->message + "\n" + Usage(kProgram, specs));
    return 2;
  }
  const ParsedFlags& flags = std::get<ParsedFlags>(outcome);

  loadDeviceTable(systemLang);
  const std::string lang = resolveLanguage(flags.strings.at("lang"));

  if (flags.bools.at("list")) {
    base::Status listed = ListDevices(stdout);
    return listed.ok() ? 0 : fail(lang, listed.error());
  }
  if (!flags.strings.at("dump-ioreg").empty()) return notAvailable(lang, "the IORegistry probe");
  if (flags.bools.at("report") || flags.bools.at("json")) return notAvailable(lang, "the inspection report");
  return notAvailable(lang, "the window");
}

}  // namespace cli
