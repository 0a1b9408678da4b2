/*
 * Runs the probe. It opens the diagnostics relay, collects the key answers, sends every IORegistry
 * query, and gathers the answers into one dictionary. That dictionary is encoded as a binary
 * property list and written to path. Successful key answers go under "keys/" plus their source,
 * and each query answer goes under its Query::String text. The report is filled as the probe goes,
 * so the caller still has it when encoding or writing fails.
 */
#include "probe/probe.h"

#include "base/write_file.h"
#include "plistx/codec.h"

namespace probe {
namespace {

// Request is always "IORegistry". Plane, name and class are added only when they are non-empty.
plistx::Dictionary request(const Query& q) {
  plistx::Dictionary out{{"Request", "IORegistry"}};
  if (!q.Plane.empty()) out["CurrentPlane"] = q.Plane;
  if (!q.Name.empty()) out["EntryName"] = q.Name;
  if (!q.Class.empty()) out["EntryClass"] = q.Class;
  return out;
}

// Sends every query until one fails in transport; the failed one stays in
// the report with its error, and the answers so far are kept.
void runQueries(services::DiagnosticsClient& relay, Report& report, plistx::Dictionary& out) {
  for (const Query& q : queries) {
    auto answer = relay.Query(request(q));
    if (!answer.ok()) {
      report.Queries.push_back({q, "error: " + answer.error().Text(), 0, {}});
      return;
    }
    // props is the number of entries under Diagnostics.IORegistry, or 0 when the answer has none.
    // It and Status are read, and out receives its copy, before *answer is moved into the report.
    const plistx::Dictionary* registry = plistx::Dict(plistx::Path(*answer, {"Diagnostics", "IORegistry"}));
    const int64_t props = registry ? static_cast<int64_t>(registry->size()) : 0;
    out[q.String()] = *answer;
    report.Queries.push_back({q, plistx::String(plistx::Get(*answer, "Status")).value_or(""), props,
                              std::move(*answer)});
  }
}

}  // namespace

base::Status Probe(lockdown::Client& client, const std::string& path, Report& report) {
  auto relay = services::OpenDiagnostics(client);
  if (!relay.ok()) return relay.error();
  // Closer closes the relay on every return after a successful open, including the error returns
  // below.
  struct Closer {
    services::DiagnosticsClient& relay;
    ~Closer() { relay.Close(); }
  } closer{**relay};

  plistx::Dictionary out;
  report.Keys = probeKeys(client, **relay);
  for (const KeyResult& key : report.Keys) {
    if (key.Status != "ok") continue;
    plistx::Value& source = out["keys/" + key.Source];
    // The first successful key from a source replaces the absent entry with an empty dictionary.
    // Later keys add to that dictionary.
    if (!source.IsDict()) source = plistx::Dictionary{};
    (*source.AsDict())[key.Key] = key.Value;
  }
  runQueries(**relay, report, out);
  auto bytes = plistx::EncodeBinary(plistx::Value(std::move(out)));
  if (!bytes.ok()) return bytes.error();
  return base::WriteFile(path, *bytes);
}

}  // namespace probe
