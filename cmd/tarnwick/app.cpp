#include "app.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <new>

#include "base/version.h"
#include "devtable/startup.h"
#include "dump_ioreg.h"
#include "flags.h"
#include "gui/app/run.h"
#include "inspect/collect/error_text.h"
#include "inspect/text/terminal_text.h"
#include "history_use.h"
#include "inspection.h"
#include "listing.h"
#include "locales/format.h"
#include "locales/match.h"
#include "output.h"
#include "station.h"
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
      {"save", false, help("cliSave")},       {"load", false, help("cliLoad")},
      {"pdf", false, help("cliPDF")},         {"hide-serials", true, help("cliHideSerials")},
      {"version", true, help("cliVersion")},  {"no-history", true, help("cliNoHistory")},
      {"history-db", false, help("cliHistoryDB")}, {"history", false, help("cliHistory")},
      {"inspection", false, help("cliInspection")},
      {"all", true, help("cliAll")},          {"out", false, help("cliOut")},
      {"watch", true, help("cliWatch")},
  };
}

void printErr(const std::string& text) { PrintErr(text); }

// The failure routine: the error in the user's language, exit status 1.
// Error texts may carry device texts (a lockdown answer, a file name), so
// they are escaped like every other device text on the terminal.
int fail(const std::string& lang, const base::Error& err) {
  printErr(inspect::TerminalSafe(locales::Format(lang, "cliError", {{"error", inspect::ErrorText(lang, err)}})) + "\n");
  return 1;
}

int run(const std::string& lang, const base::Status& outcome) { return outcome.ok() ? 0 : fail(lang, outcome.error()); }

// The language of reports and messages. When nothing matches, texts fall back
// to English, so the report says "en" rather than an empty tag.
std::string resolveLanguage(const std::string& requested) {
  std::string lang = requested.empty() ? systemLanguage() : locales::Match({requested}, locales::Languages());
  return lang.empty() ? "en" : lang;
}

void loadDeviceTable(const std::string& systemLang) {
  devtable::LoadAtStartup([&](const std::string& path, const base::Error& err) {
    printErr(inspect::TerminalSafe(
                 locales::Format(systemLang, "cliTableUnread", {{"path", path}, {"error", err.Text()}})) +
             "\n");
  });
}

// Says once, before a mode that opens devices, when their pair records
// would cross the network unencrypted.
void warnOfRemoteDaemon(const std::string& lang) {
  const usbmux::DaemonAddress where = usbmux::Address();
  if (!usbmux::LeavesThisComputer(where)) return;
  printErr(inspect::TerminalSafe(locales::Format(lang, "cliPairRecordsInClear", {{"address", where.address}})) + "\n");
}

// A flag that makes no sense together with -all, or empty.
std::string clashingWithAll(const ParsedFlags& flags) {
  if (flags.bools.at("list")) return "-list";
  for (const char* name : {"udid", "load", "save", "pdf", "inspection", "history", "dump-ioreg"}) {
    if (!flags.strings.at(name).empty()) return std::string("-") + name;
  }
  return "";
}

// Station mode (-all, -out, -watch): every attached phone, its reports
// written into a folder. The flags are checked before anything is read.
int runStation(const ParsedFlags& flags, const std::string& lang, const std::string& systemLang,
               const std::vector<FlagSpec>& specs) {
  const auto wrong = [&](const std::string& text) {
    printErr(text + "\n" + Usage(kProgram, specs));
    return 2;
  };
  if (!flags.bools.at("all")) return wrong(locales::Format(systemLang, "stationNeedsAll"));
  if (const std::string clash = clashingWithAll(flags); !clash.empty()) {
    return wrong(locales::Format(systemLang, "stationFlagClash", {{"flag", clash}}));
  }
  if (!flags.bools.at("report") && !flags.bools.at("json")) return wrong(locales::Format(systemLang, "stationNeedsReport"));
  if (flags.strings.at("out").empty()) return wrong(locales::Format(systemLang, "stationNeedsOut"));
  StationOptions options;
  options.inspect.lang = lang;
  options.inspect.record = !flags.bools.at("no-history");
  options.inspect.historyLocation = HistoryLocation(flags.strings.at("history-db"));
  options.folder = flags.strings.at("out");
  options.watch = flags.bools.at("watch");
  warnOfRemoteDaemon(lang);
  base::Result<int> status = RunStation(options);
  return status.ok() ? *status : fail(lang, status.error());
}

// Runs the first mode that applies: station, listing, probe, history
// listing, inspection, window.
int runMode(const ParsedFlags& flags, const std::string& lang, const std::string& systemLang,
            const std::vector<FlagSpec>& specs) {
  if (flags.bools.at("all") || flags.bools.at("watch") || !flags.strings.at("out").empty()) {
    return runStation(flags, lang, systemLang, specs);
  }
  if (flags.bools.at("list")) return run(lang, ListDevices(stdout));
  const std::string& dump = flags.strings.at("dump-ioreg");
  if (!dump.empty()) {
    warnOfRemoteDaemon(lang);
    return run(lang, dumpIORegistry(lang, flags.strings.at("udid"), dump));
  }
  const std::string historyLocation = HistoryLocation(flags.strings.at("history-db"));
  const std::string& key = flags.strings.at("history");
  if (!key.empty()) return run(lang, ListInspections(lang, historyLocation, key));
  const InspectOptions options{lang,
                               flags.strings.at("udid"),
                               flags.bools.at("json"),
                               flags.strings.at("save"),
                               flags.strings.at("load"),
                               flags.strings.at("pdf"),
                               flags.bools.at("hide-serials"),
                               flags.strings.at("inspection"),
                               !flags.bools.at("no-history"),
                               historyLocation};
  if (!options.inspection.empty() && !options.loadPath.empty()) {
    printErr(locales::Format(systemLang, "cliInspectionOrLoad") + "\n" + Usage(kProgram, specs));
    return 2;
  }
  if (flags.bools.at("report") || options.json) {
    if (options.loadPath.empty() && options.inspection.empty()) warnOfRemoteDaemon(lang);
    return run(lang, cli(options));
  }
  if (!options.inspection.empty()) {
    printErr(locales::Format(systemLang, "cliInspectionNeedsReport") + "\n" + Usage(kProgram, specs));
    return 2;
  }
  if (!options.savePath.empty() || !options.loadPath.empty() || !options.pdfPath.empty()) {
    printErr(locales::Format(systemLang, "cliCaptureNeedsReport") + "\n" + Usage(kProgram, specs));
    return 2;
  }
  warnOfRemoteDaemon(lang);
  return gui::Run(lang, flags.strings.at("lang").empty() ? gui::LanguageSource::System : gui::LanguageSource::Flag);
}

// "tarnwick 0.1.0" on standard output, whatever else was asked.
int printVersion() {
  return WriteStdout(fmt::format("{} {}\n", kProgram, base::kVersion)).ok() ? 0 : 1;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  // A closed pipe must come back as a write error (and exit status 1), not
  // end the program silently; so must a file-size limit, which would
  // otherwise kill the program in the middle of writing a file.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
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
  if (flags.bools.at("version")) return printVersion();

  loadDeviceTable(systemLang);
  const std::string lang = resolveLanguage(flags.strings.at("lang"));

  // Decoders keep hostile input within budgets, but memory can run short
  // anyway: that is an error like any other, not an abort.
  try {
    return runMode(flags, lang, systemLang, specs);
  } catch (const std::bad_alloc&) {
    return fail(lang, base::Error("out of memory"));
  }
}

}  // namespace cli
