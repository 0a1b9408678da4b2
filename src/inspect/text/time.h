// Points in time as the inspection keeps them. The default value is the
// "zero time": no date.
#pragma once

#include <chrono>

namespace inspect {

using Time = std::chrono::system_clock::time_point;

inline bool IsZero(Time t) { return t == Time{}; }

// The time from `from` to `to`, held at the largest or smallest duration
// instead of overflowing: times from a phone or a capture can lie anywhere
// within the 584 years a Time spans.
inline Time::duration Elapsed(Time from, Time to) {
  Time::rep difference;
  if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(), &difference)) {
    return to > from ? Time::duration::max() : Time::duration::min();
  }
  return Time::duration(difference);
}

}  // namespace inspect
