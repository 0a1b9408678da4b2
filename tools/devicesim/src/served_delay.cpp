/*
 * Keeps one process-wide nanosecond total in an atomic, so phones on several threads can add to it
 * while benchmarks read or reset it.
 */
#include "served_delay.h"

#include <atomic>

namespace devicesim {
namespace {

std::atomic<int64_t> g_servedNanos{0};

}  // namespace

void AddServedDelay(std::chrono::nanoseconds delay) { g_servedNanos += delay.count(); }

std::chrono::nanoseconds ServedDelay() { return std::chrono::nanoseconds(g_servedNanos.load()); }

void ResetServedDelay() { g_servedNanos = 0; }

}  // namespace devicesim
