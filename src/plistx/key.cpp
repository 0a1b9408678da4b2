#include "plistx/key.h"

#include <cstring>
#include <ostream>

namespace plistx {

void Key::assign(std::string_view text) {
  if (text.size() <= kMaxInline) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (!text.empty()) std::memcpy(m_u.bytes, text.data(), text.size());
    setInline(text.size());
    return;
  }
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  m_u.heap.ptr = copy;
  m_u.heap.size = text.size();
  m_u.bytes[kTagAt] = kOnHeap;
}

void Key::release() noexcept {
  if (onHeap()) delete[] m_u.heap.ptr;
}

std::ostream& operator<<(std::ostream& os, const Key& key) { return os << key.view(); }

}  // namespace plistx
