/*
 * Builds an in-memory AFC file tree from a profile section: named directories first, then files
 * whose bytes come from Text, Data, a generated analytics log or filler of a given size. Every
 * node lives in one map keyed by normalized absolute path. Each directory lists its children by
 * base name, and directoryAt creates missing ancestors on the way up. Each file path may appear
 * only once, and Pending files appear only in a tree built with moved set.
 */
#include "services/afc_files.h"

#include <algorithm>

#include "services/analytics_log.h"

namespace devicesim {

namespace {

// 2024-01-01 00:00:00 UTC: the time of files that give none.
constexpr int64_t kDefaultTime = 1704067200;
// Seconds from the Unix epoch to the property-list epoch (2001-01-01).
constexpr int64_t kPlistEpoch = 978307200;

// Expects a normalized path: "/a/b" gives "/a", and "/a" gives "/" because its only slash is at
// position 0.
std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path without a slash comes back whole, since npos plus one is zero.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::map<std::string, int64_t> integersOf(const plistx::Value* value) {
  std::map<std::string, int64_t> out;
  if (const auto* d = plistx::Dict(value)) {
    for (const auto& [key, v] : *d) out[key.str()] = plistx::Int(v);
  }
  return out;
}

// Filler bytes of an uninteresting file: readable lines, fixed for a name.
std::vector<uint8_t> fillerBytes(const std::string& name, uint64_t size) {
  // The line is repeated byte by byte and cut at size, so the same name and size always give the
  // same bytes, and size 0 gives none.
  std::string line = "{\"name\":\"" + name + "\",\"note\":\"filler\"}\n";
  std::vector<uint8_t> out;
  out.reserve(size);
  while (out.size() < size) out.push_back(uint8_t(line[out.size() % line.size()]));
  return out;
}

base::Result<std::shared_ptr<const std::vector<uint8_t>>> contentsOf(const plistx::Dictionary& file,
                                                                     const std::string& path) {
  using Bytes = std::vector<uint8_t>;
  // The first of Text, Data, Analytics and Size that the entry has decides the contents, and the
  // later ones are ignored.
  if (const auto* text = plistx::Get(file, "Text"); text && text->AsString()) {
    return std::make_shared<const Bytes>(text->AsString()->begin(), text->AsString()->end());
  }
  if (const auto* data = plistx::Get(file, "Data"); data && data->AsData()) {
    return std::make_shared<const Bytes>(*data->AsData());
  }
  if (const auto* log = plistx::Dict(plistx::Get(file, "Analytics"))) {
    AnalyticsLogSettings settings;
    settings.name = baseName(path);
    settings.size = uint64_t(plistx::Int(plistx::Get(*log, "Size")));
    settings.entries = int(plistx::Int(plistx::Get(*log, "Entries")));
    settings.battery = integersOf(plistx::Get(*log, "Battery"));
    settings.osVersion = plistx::String(plistx::Get(*log, "OSVersion")).value_or("");
    return CachedAnalyticsLog(settings);
  }
  if (const auto* size = plistx::Get(file, "Size"); size && size->IsInteger()) {
    return std::make_shared<const Bytes>(fillerBytes(baseName(path), uint64_t(plistx::Int(size))));
  }
  return base::Error("file " + path + ": needs Text, Data, Analytics or Size");
}

int64_t modifiedNanosOf(const plistx::Dictionary& file, const std::string& path) {
  int64_t seconds = kDefaultTime;
  // Modified dates count from 2001, so they are shifted to Unix time; otherwise a date in the
  // log's file name is used, else the default, and all are scaled to nanoseconds.
  if (const auto* date = plistx::Get(file, "Modified"); date && date->AsDate()) {
    seconds = int64_t(date->AsDate()->seconds) + kPlistEpoch;
  } else if (auto named = DateInLogName(baseName(path))) {
    seconds = *named;
  }
  return seconds * 1000000000;
}

}  // namespace

std::string AFCFileTree::Normalize(const std::string& path) {
  std::string out;
  size_t at = 0;
  // Using <= lets the loop take the last part after the final slash, or the whole of a slash-free
  // path; "a//./b/" becomes "/a/b", "" becomes "/", and ".." parts are kept as written.
  while (at <= path.size()) {
    size_t end = std::min(path.find('/', at), path.size());
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") out += "/" + part;
    at = end + 1;
  }
  return out.empty() ? "/" : out;
}

AFCNode& AFCFileTree::directoryAt(const std::string& path) {
  auto found = m_nodes.find(path);
  if (found != m_nodes.end()) return found->second;
  // A new directory is registered in its parent, creating ancestors recursively; an existing path
  // is returned as found, even when it is a file, which addFile then checks.
  AFCNode& node = m_nodes[path];
  node.directory = true;
  node.modifiedNanos = kDefaultTime * 1000000000;
  if (path != "/") directoryAt(parentOf(path)).children.push_back(baseName(path));
  // The node is looked up again because the recursive call has inserted ancestors into m_nodes
  // since the first reference was taken.
  return m_nodes[path];
}

base::Status AFCFileTree::addFile(const plistx::Dictionary& file, bool moved) {
  std::string path = Normalize(plistx::String(plistx::Get(file, "Path")).value_or(""));
  if (path == "/") return base::Error("a file entry needs a Path");
  // Pending files are skipped without error unless moved is set.
  if (plistx::Bool(plistx::Get(file, "Pending")) && !moved) return base::Ok();
  // A path seen before, whether as a file or as a directory, is rejected.
  if (m_nodes.contains(path)) return base::Error("file " + path + " is listed twice");
  AFCNode node;
  node.bytes = TRY(contentsOf(file, path));
  node.modifiedNanos = modifiedNanosOf(file, path);
  node.openStatus = uint64_t(plistx::Int(plistx::Get(file, "OpenStatus")));
  AFCNode& parent = directoryAt(parentOf(path));
  if (!parent.directory) return base::Error("file " + path + " lies inside a file");
  parent.children.push_back(baseName(path));
  // Only the direct parent's time follows its newest file; directories higher up keep their own
  // times.
  parent.modifiedNanos = std::max(parent.modifiedNanos, node.modifiedNanos);
  m_nodes[path] = std::move(node);
  return base::Ok();
}

base::Result<AFCFileTree> AFCFileTree::Build(const plistx::Dictionary& section, bool moved) {
  AFCFileTree tree;
  // The root exists even for an empty section, so Find("/") always finds a node.
  tree.directoryAt("/");
  if (const auto* dirs = plistx::Get(section, "Directories"); dirs && dirs->AsArray()) {
    // A directory entry that is not a string normalizes to "/" and so names the root.
    for (const auto& dir : *dirs->AsArray()) tree.directoryAt(Normalize(plistx::String(dir).value_or("")));
  }
  if (const auto* files = plistx::Get(section, "Files"); files && files->AsArray()) {
    for (const auto& file : *files->AsArray()) {
      const auto* entry = plistx::Dict(file);
      if (!entry) return base::Error("a file entry must be a dictionary");
      TRY(tree.addFile(*entry, moved));
    }
  }
  return tree;
}

const AFCNode* AFCFileTree::Find(const std::string& path) const {
  // Lookups are normalized too, so "a/b" and "/a//b/" find the same node.
  auto found = m_nodes.find(Normalize(path));
  return found == m_nodes.end() ? nullptr : &found->second;
}

}  // namespace devicesim
