// Limits that keep the decoders and writers safe on hostile or runaway input.
#pragma once

#include <cstddef>

namespace plistx {

// The deepest nesting of arrays and dictionaries a list may have. Device
// lists nest a dozen levels at most; the cap keeps recursion off the end of
// the stack.
inline constexpr int kMaxDepth = 512;

// A binary list may share one object among many references (writers share
// key strings above all), so it legitimately decodes to several times its
// size. Growth beyond this factor can only come from sharing containers or
// large data to blow the output up, and is refused.
inline constexpr size_t kMaxBinaryExpansion = 128;

// The most memory one decoded binary list may take, whatever its size: the
// factor above alone would let a 32 MiB list claim 4 GiB. The largest lists
// a phone sends (a whole IORegistry plane) decode to tens of megabytes.
inline constexpr size_t kMaxDecodedBytes = 256ull * 1024 * 1024;

}  // namespace plistx
