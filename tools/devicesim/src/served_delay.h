// The time the simulated phones spent waiting on purpose (request delays and
// the paced transfer speed), summed over the process. Benchmarks compare a
// whole inspection with it: what remains is the host's own overhead.
#pragma once

#include <chrono>

namespace devicesim {

void AddServedDelay(std::chrono::nanoseconds delay);
std::chrono::nanoseconds ServedDelay();
void ResetServedDelay();

}  // namespace devicesim
