/*
 * Serializes a tag-to-value dictionary into a little-endian block. It starts with a header of six
 * 32-bit words: the reversed "SCfg" tag, the total size, the maximum size, the version, a zero and
 * the entry count. Then comes one 20-byte entry per tag, in the dictionary's iteration order, then
 * the values too long for an entry. The total size is written as zero first and patched once the
 * block is complete.
 */
#include "services/syscfg_block.h"

namespace devicesim {

namespace {

constexpr size_t kHeaderSize = 24;
// Either a 4-byte tag plus 16 value bytes, or "CNTB", the tag, the length, the offset and a zero
// word.
constexpr size_t kEntrySize = 20;
constexpr size_t kInlineSize = 16;
constexpr uint32_t kMaxBlockSize = 0x20000;
constexpr uint32_t kVersion = 0x00020002;

void putLE32(plistx::Data& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putLE32At(plistx::Data& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// Tags are stored with their four bytes reversed.
void putTag(plistx::Data& out, std::string_view tag) { out.insert(out.end(), tag.rbegin(), tag.rend()); }

base::Result<plistx::Data> valueBytes(const std::string& tag, const plistx::Value& value) {
  // Strings are copied without a terminating zero.
  if (const auto* s = value.AsString()) return plistx::Data(s->begin(), s->end());
  if (const auto* d = value.AsData()) return *d;
  plistx::Data words;
  if (value.IsInteger()) {
    // The cast keeps only the low 32 bits of the integer.
    putLE32(words, uint32_t(plistx::Int(value)));
    return words;
  }
  if (const auto* list = value.AsArray()) {
    for (const auto& item : *list) {
      if (!item.IsInteger()) return base::Error("syscfg " + tag + ": arrays hold integers only");
      putLE32(words, uint32_t(plistx::Int(item)));
    }
    return words;
  }
  return base::Error("syscfg " + tag + ": a value must be a string, data, an integer or integers");
}

}  // namespace

base::Result<plistx::Data> BuildSysCfgBlock(const plistx::Dictionary& entries) {
  plistx::Data block;
  putTag(block, "SCfg");
  putLE32(block, 0);  // total size, known at the end
  putLE32(block, kMaxBlockSize);
  putLE32(block, kVersion);
  putLE32(block, 0);
  putLE32(block, uint32_t(entries.size()));
  plistx::Data overflow;  // values too long for an entry, placed after the table
  // Offsets count from the start of the block; the table's size is known before any entry is
  // written. Example: 3 entries put the overflow at 24 + 60 = 84.
  const size_t overflowStart = kHeaderSize + kEntrySize * entries.size();
  for (const auto& [tag, value] : entries) {
    // One bad tag or value fails the whole build, and no partial block is returned.
    if (tag.size() != 4) return base::Error("syscfg tag " + tag.str() + " is not four bytes long");
    plistx::Data bytes = TRY(valueBytes(tag.str(), value));
    // Example: a 16-byte string sits inline; a 17-byte one becomes a CNTB entry with length 17 and
    // the next free overflow offset.
    if (bytes.size() <= kInlineSize) {
      putTag(block, tag);
      bytes.resize(kInlineSize, 0);
      block.insert(block.end(), bytes.begin(), bytes.end());
      continue;
    }
    putTag(block, "CNTB");
    putTag(block, tag);
    putLE32(block, uint32_t(bytes.size()));
    putLE32(block, uint32_t(overflowStart + overflow.size()));
    putLE32(block, 0);
    overflow.insert(overflow.end(), bytes.begin(), bytes.end());
  }
  block.insert(block.end(), overflow.begin(), overflow.end());
  // Patched after the overflow is appended, so the size covers header, table and overflow.
  putLE32At(block, 4, uint32_t(block.size()));
  return block;
}

}  // namespace devicesim
