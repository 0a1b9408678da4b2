/*
 * Parses arguments against a list of flag specs in the manner of Go's flag package, and builds the
 * matching usage text. ParseFlags fills the string and boolean maps with empty and false defaults,
 * then overwrites them with each flag it meets. Help requests and malformed input come back as
 * variant alternatives, not exceptions, and the caller prints the usage.
 */
#include "flags.h"

#include <algorithm>

namespace cli {
namespace {

const FlagSpec* findSpec(const std::vector<FlagSpec>& specs, const std::string& name) {
  for (const FlagSpec& spec : specs) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Go's strconv.ParseBool.
bool parseBool(const std::string& text, bool& value) {
  static const char* const kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* const kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* t : kTrue) {
    if (text == t) return value = true, true;
  }
  for (const char* f : kFalse) {
    if (text == f) return value = false, true;
  }
  return false;
}

}  // namespace

FlagsOutcome ParseFlags(const std::vector<FlagSpec>& specs, const std::vector<std::string>& args) {
  ParsedFlags parsed;
  for (const FlagSpec& spec : specs) {
    // Every declared flag gets an entry, so callers can use at() on any of them without it
    // throwing.
    if (spec.isBool) parsed.bools[spec.name] = false;
    else parsed.strings[spec.name] = "";
  }
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or any argument that does not start with '-' ends the flags; it and everything
    // after it go to rest.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) {
      ++i;  // "--" ends the flags
      break;
    }
    std::string name = arg.substr(dashes);
    // Rejects forms such as "---x" and "-=x".
    if (name.empty() || name[0] == '-' || name[0] == '=') return FlagsProblem{"bad flag syntax: " + arg};
    std::string value;
    bool hasValue = false;
    // Splits at the first '=': "-udid=a=b" gives the name udid and the value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    const FlagSpec* spec = findSpec(specs, name);
    if (!spec) {
      // -h and -help mean help only when no spec declares them.
      if (name == "h" || name == "help") return FlagsHelp{};
      return FlagsProblem{"flag provided but not defined: -" + name};
    }
    if (spec->isBool) {
      bool on = true;
      // Booleans take a value only through '=': with "-json false", json stays true, and "false"
      // ends the flags and lands in rest.
      if (hasValue && !parseBool(value, on)) {
        return FlagsProblem{"invalid boolean value \"" + value + "\" for -" + name + ": parse error"};
      }
      parsed.bools[name] = on;
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) return FlagsProblem{"flag needs an argument: -" + name};
      value = args[++i];
    }
    parsed.strings[name] = value;
  }
  parsed.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())), args.end());
  return parsed;
}

std::string Usage(const std::string& program, const std::vector<FlagSpec>& specs) {
  std::vector<const FlagSpec*> sorted;
  for (const FlagSpec& spec : specs) sorted.push_back(&spec);
  // Sorting pointers orders the output without reordering the caller's specs.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::string out = "Usage of " + program + ":\n";
  for (const FlagSpec* spec : sorted) {
    std::string line = "  -" + spec->name;
    if (!spec->isBool) line += " string";
    // Go keeps a one-letter flag's help on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    out += line + spec->help + "\n";
  }
  return out;
}

}  // namespace cli
