// Points in time as the inspection keeps them. The default value is the
// "zero time": no date.
#pragma once

#include <chrono>

namespace inspect {

using Time = std::chrono::system_clock::time_point;

inline bool IsZero(Time t) { return t == Time{}; }

}  // namespace inspect
