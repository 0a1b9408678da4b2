// The IORegistry probe: a diagnostic that helps find where a device model
// keeps its parts' serial numbers and factory records. It asks a fixed list
// of keys over lockdown and MobileGestalt and a fixed list of IORegistry
// queries through the diagnostics relay, writes every answer into a binary
// property list, and sums the answers up as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "lockdown/client.h"
#include "plistx/value.h"
#include "services/diagnostics.h"

namespace probe {

// One IORegistry query; empty fields are not sent.
struct Query {
  std::string Plane;
  std::string Name;
  std::string Class;

  // "plane=IODeviceTree name=chosen": the non-empty fields, in this order.
  std::string String() const;
};

// One key's answer. Status is "ok", "missing" or "error: " and the text.
struct KeyResult {
  std::string Source;  // "lockdown" or "MobileGestalt"
  std::string Key;
  std::string Status;
  plistx::Value Value;  // set when Status is "ok"
};

// One query's answer.
struct Result {
  probe::Query Query;
  std::string Status;  // the answer's Status, or "error: " and the text
  int64_t Props = 0;   // entries in Diagnostics.IORegistry
  plistx::Dictionary Response;
};

struct Report {
  std::vector<KeyResult> Keys;
  std::vector<Result> Queries;
};

// A field whose name looks like a serial number or factory configuration.
struct Hit {
  std::string Path;
  std::string Value;
};

// The 50 keys asked over lockdown and MobileGestalt, in asking order.
extern const std::vector<std::string> probeKeyNames;
// The 69 queries, in sending order.
extern const std::vector<Query> queries;
// The number of items the probe handles: every key twice, every query once.
size_t ItemCount();

// Field names that look like serial numbers or factory configuration.
extern const char* const kSerialFieldPattern;

// Asks every key over lockdown (stopping when the client breaks), then all
// of them in one MobileGestalt request.
std::vector<KeyResult> probeKeys(lockdown::Client& client, services::DiagnosticsClient& diagnostics);

// Runs the probe and writes the property list to path (readable by its
// owner only, replaced whole or not at all: base::WriteFile). Fails
// without a report when the relay cannot be opened; an encoding or write
// error comes with the report filled.
base::Status Probe(lockdown::Client& client, const std::string& path, Report& report);

// The summary: keys, queries, and the fields Find sees in each answer,
// values cut to limit characters and "…", device texts escaped.
std::string Summary(const Report& report, size_t limit);

// Every field under value whose name matches kSerialFieldPattern, with its
// path of registry entry names and keys. The device chooses the names and
// the nesting, so each name in a path is cut to kMaxPathNameChars and
// nothing nested deeper than kMaxFindDepth containers is walked.
std::vector<Hit> Find(const plistx::Value& value);

// A real registry nests entries some twenty deep (two containers each: the
// entry and its children) and names them in a few dozen characters.
inline constexpr int kMaxFindDepth = 100;
inline constexpr size_t kMaxPathNameChars = 100;

// The first limit characters (code points) of text and "…" when it is
// longer. Bytes that are not UTF-8 count as one character each.
std::string CutText(const std::string& text, size_t limit);

}  // namespace probe
