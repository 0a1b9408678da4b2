// A map from text keys to values kept as one sorted array. Property-list
// dictionaries are small, built once and read many times, so one block per
// dictionary beats one heap node per entry: decoding a device's IORegistry
// allocates and frees far less, and lookups walk contiguous memory.
//
// It answers to the parts of std::map the program uses, with two
// differences: inserting or erasing moves entries, so references and
// iterators into a map do not survive a change to it; and keys are reachable
// through iterators, so changing one through an iterator breaks the order
// (don't). A bulk build should go through FromUnsorted, which sorts once,
// rather than emplace entry by entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "plistx/key.h"

namespace plistx {

template <typename V>
class FlatMap {
 public:
  using key_type = Key;
  using mapped_type = V;
  using value_type = std::pair<Key, V>;
  using size_type = size_t;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  FlatMap() = default;
  FlatMap(std::initializer_list<value_type> entries) : FlatMap(entries.begin(), entries.end()) {}
  template <typename It>
  FlatMap(It first, It last) : FlatMap(FromUnsorted(std::vector<value_type>(first, last))) {}

  // The map of these entries in any order; where a key repeats, the entry
  // that comes last wins, as it would when filling a map one by one.
  static FlatMap FromUnsorted(std::vector<value_type> entries) {
    FlatMap map;
    map.m_entries = std::move(entries);
    map.sortAndKeepLast();
    return map;
  }

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  const_iterator cbegin() const { return m_entries.begin(); }
  const_iterator cend() const { return m_entries.end(); }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() { m_entries.clear(); }
  void reserve(size_t n) { m_entries.reserve(n); }

  iterator find(std::string_view key) {
    auto it = lowerBound(key);
    return it != end() && it->first == key ? it : end();
  }
  const_iterator find(std::string_view key) const { return const_cast<FlatMap*>(this)->find(key); }
  bool contains(std::string_view key) const { return find(key) != end(); }
  size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

  V& at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("plistx::FlatMap::at: no such key");
    return it->second;
  }
  const V& at(std::string_view key) const { return const_cast<FlatMap*>(this)->at(key); }

  V& operator[](std::string_view key) { return try_emplace(key).first->second; }

  // Adds key with a value made of args unless the key is present; says
  // where the key's entry is and whether it was added.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
    auto it = lowerBound(key);
    if (it != end() && it->first == key) return {it, false};
    it = m_entries.emplace(it, std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Args>(args)...));
    return {it, true};
  }

  template <typename K, typename... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    return try_emplace(std::string_view(key), std::forward<Args>(args)...);
  }

  std::pair<iterator, bool> insert(value_type entry) {
    return try_emplace(entry.first, std::move(entry.second));
  }

  template <typename M>
  std::pair<iterator, bool> insert_or_assign(std::string_view key, M&& value) {
    auto [it, added] = try_emplace(key);
    it->second = std::forward<M>(value);
    return {it, added};
  }

  iterator erase(const_iterator at) { return m_entries.erase(at); }
  size_t erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    m_entries.erase(it);
    return 1;
  }

  bool operator==(const FlatMap& other) const { return m_entries == other.m_entries; }

  // Drops the entries for which pred holds, keeping the order; says how many.
  template <typename Pred>
  friend size_t erase_if(FlatMap& map, Pred pred) {
    return std::erase_if(map.m_entries, pred);
  }

 private:
  iterator lowerBound(std::string_view key) {
    // Entries are usually appended in order, so the end is checked first.
    if (m_entries.empty() || m_entries.back().first < key) return end();
    return std::lower_bound(begin(), end(), key,
                            [](const value_type& e, std::string_view k) { return e.first < k; });
  }

  void sortAndKeepLast() {
    auto keyLess = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    auto notIncreasing = [](const value_type& a, const value_type& b) { return a.first >= b.first; };
    if (std::adjacent_find(m_entries.begin(), m_entries.end(), notIncreasing) == m_entries.end()) {
      return;  // strictly increasing: sorted and without repeats
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), keyLess);
    // Among equal keys the last one stands; keep it, drop the others.
    auto out = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      auto next = std::next(it);
      if (next != m_entries.end() && next->first == it->first) continue;
      if (out != it) *out = std::move(*it);
      ++out;
    }
    m_entries.erase(out, m_entries.end());
  }

  std::vector<value_type> m_entries;
};

}  // namespace plistx
