// Reading one device into RawData. Collect gathers everything an inspection
// report needs; CollectInfo reads just enough for the device overview. Only
// an unreadable root lockdown domain ends a collection: every later failure
// is kept in the record, so that the report can say what was not read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/time_budget.h"
#include "inspect/collect/raw_data.h"
#include "inspect/collect/step.h"
#include "lockdown/client.h"
#include "plistx/value.h"

namespace services {
class DiagnosticsClient;
}

namespace inspect {

struct laneJobs;

// Returns a lockdown client with a session started (device::Open bound to
// one device, usually). Called again whenever the collection needs a new
// session.
using Opener = std::function<base::Result<std::unique_ptr<lockdown::Client>>()>;

// Told each progress step as the collection reaches it.
using Progress = std::function<void(Step)>;

// An opener that hands out client on its first call (a session the caller
// already opened) and calls opener on every later one. Safe to call from
// several threads at once when opener is.
Opener Reuse(std::unique_ptr<lockdown::Client> client, Opener opener);

// How many lockdown sessions a collection uses at most: the one it opens
// first, and two more for reads that are independent of each other. The
// opener must then be safe to call from several threads at once.
inline constexpr int kCollectSessions = 3;

// Reads everything from the device behind opener, reporting each progress
// step on the calling thread. After the root domain, the independent reads
// run over up to sessions sessions at once (see lanes.h); the record is the
// one that one session gives. Fails only when the root lockdown domain
// cannot be read, with a StepError for Step::DeviceInfo.
base::Result<RawData> Collect(const Opener& opener, const Progress& progress = {},
                              int sessions = kCollectSessions);

// Reads the root and named lockdown domains, the battery registry and the
// storage part only, over up to sessions sessions. Fails as Collect does.
// One session by default: the quick read is short, phones plugged in
// together are read side by side anyway, and each extra session costs a
// TLS handshake on both ends that those phones would compete for.
base::Result<RawData> CollectInfo(const Opener& opener, int sessions = 1);

// ---- The fixed tables and the part reader, shared with the tests.

// Root keys asked for one by one when the whole root domain lacks them.
extern const std::vector<std::string> rootKeys;
// Named lockdown domains read whole, in order.
extern const std::vector<std::string> lockdownDomains;
// MobileGestalt keys, asked in one request.
extern const std::vector<std::string> gestaltKeys;

// Where a part's IORegistry properties are found: by entry name when Entry
// is set, else by the first class that answers.
struct partQuery {
  std::string Name;
  std::string Entry;
  std::vector<std::string> Classes;
};
extern const std::vector<partQuery> partQueries;

struct partsRead {
  // Part name to its properties, for parts that answered with some.
  std::map<std::string, plistx::Dictionary> Parts;
  // Parts without properties for which a query got no answer (the relay
  // broke or timed out), as opposed to the device saying it has none.
  std::set<std::string> Failed;
};

// Queries the parts named in wanted (all of them when empty), in table
// order.
partsRead readParts(services::DiagnosticsClient& relay, const std::vector<std::string>& wanted);

// The reads that follow the root domain in Collect and in CollectInfo;
// root is the root domain read (the root-key read asks for what it lacks,
// and must not outlive it). Each read runs within its step's time budget;
// the device-info reads share the budget begun, with the root domain, at
// deviceInfoStart.
laneJobs collectJobs(const plistx::Dictionary& root, base::Clock::time_point deviceInfoStart);
laneJobs collectInfoJobs(const plistx::Dictionary& root, base::Clock::time_point deviceInfoStart);

}  // namespace inspect
