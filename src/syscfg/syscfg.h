// The factory configuration block ("syscfg") of a device: a header, then
// 20-byte entries under four-letter tags stored byte-reversed. Short values
// sit inside the entry; longer ones are reached through a "CNTB" entry that
// names the real tag, a size and an offset into the block.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace syscfg {

using Bytes = std::vector<uint8_t>;

// Tag (as read, e.g. "SrNm") to the entry's value bytes.
using Entries = std::map<std::string, Bytes>;

// The bytes are not a syscfg block: too short, or without the magic.
extern const base::Error ErrNotSysCfg;

// Parses a block into its entries; a tag that occurs twice keeps its last
// value. Fails with ErrNotSysCfg, with "syscfg: %d entries do not fit in %d
// bytes" when the entry table runs past the end, with "syscfg: %s: %d
// bytes at %d lie outside the block" for an indirect value that does, or
// with "syscfg: values of %d bytes do not fit in %d bytes" when the values
// kept would add up to more than the block (indirect entries pointing at the
// same bytes over and over). Each value is copied once, so the entries never
// take more than the block's size. A failed parse yields no entries at all.
base::Result<Entries> Parse(std::span<const uint8_t> block);

// The value as text when, without its trailing zero bytes, it is non-empty
// printable ASCII (32 to 126); nothing otherwise.
std::optional<std::string> Text(std::span<const uint8_t> value);

}  // namespace syscfg
