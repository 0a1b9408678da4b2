// Running the independent reads of a collection over a few lockdown
// sessions at once. The phone serves each connection one request after
// another, so reads on separate connections overlap where reads on one
// connection would queue up.
//
// Each read fills a RawData of its own; the parts are merged in the order of
// the list once all have finished, so the record is the one that reading
// them one after another in that order gives. A session that cannot be
// opened (a phone that refuses an extra connection) leaves its lane out
// without a word: the other lanes, the first one at least, take its reads.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "inspect/collect/collect.h"
#include "inspect/collect/raw_data.h"
#include "inspect/collect/step.h"

namespace inspect {

class session;

// One independent read.
struct laneJob {
  Step step;  // the progress step it belongs to
  std::function<void(RawData& part, session& s)> read;
};

// The reads in the order of a collection one after another (which makes
// the record), and the order in which they start when they overlap
// (indices into jobs, the longest first).
struct laneJobs {
  std::vector<laneJob> jobs;
  std::vector<size_t> startOrder;
};

// Runs the jobs over first (open already: the collection's own session)
// and up to sessions - 1 more sessions from opener, each on a thread of its
// own, starting them in startOrder, and merges what they read into raw in
// list order. With one session they run here in list order, straight into
// raw, as a collection without overlap does. Calls progress on the calling
// thread with each job's step, in list order, once every job before it has
// finished, skipping a step equal to the one told before (told: the step
// the caller told last). Returns when every job has finished and every
// thread has ended; a job that threw (out of memory) makes it throw the
// same, here, once they have.
void runLanes(RawData& raw, session& first, const Opener& opener, const laneJobs& work, int sessions,
              const Progress& progress, Step told);

}  // namespace inspect
