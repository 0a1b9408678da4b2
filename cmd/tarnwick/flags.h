// Command-line flags, parsed the way Go's flag package parses them: "-flag"
// and "--flag", "-flag=value", "-flag value" for non-boolean flags, and
// "-flag=false" for booleans. Parsing stops at the first non-flag argument
// or after "--".
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace cli {

struct FlagSpec {
  std::string name;
  bool isBool = false;
  std::string help;
};

struct ParsedFlags {
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
  std::vector<std::string> rest;  // arguments after the flags
};

// What parsing ended with: parsed flags, a request for help (-h, -help), or
// a problem to print before the usage ("flag provided but not defined: -x").
struct FlagsHelp {};
struct FlagsProblem {
  std::string message;
};
using FlagsOutcome = std::variant<ParsedFlags, FlagsHelp, FlagsProblem>;

FlagsOutcome ParseFlags(const std::vector<FlagSpec>& specs, const std::vector<std::string>& args);

// The usage text: "Usage of <program>:" and every flag, sorted by name, with
// its help text and a non-empty default, laid out as Go lays it out.
std::string Usage(const std::string& program, const std::vector<FlagSpec>& specs);

}  // namespace cli
