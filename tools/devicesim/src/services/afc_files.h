// The files an AFC service serves, built from a section of the device's
// data (see profiles/README.md): directories implied by the file paths or
// listed, files with literal, filler or generated analytics-log contents.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

struct AFCNode {
  bool directory = false;
  int64_t modifiedNanos = 0;                          // since the Unix epoch
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // a file's contents
  std::vector<std::string> children;                  // a directory's entry names, in listing order
  uint64_t openStatus = 0;                            // the AFC status opening the file answers; 0 = opens
};

class AFCFileTree {
 public:
  // Builds the tree. Files marked "Pending" are left out until `moved` (the
  // crash-report mover has run). Fails on a malformed file entry.
  static base::Result<AFCFileTree> Build(const plistx::Dictionary& section, bool moved);

  // The node at a path ("/", "/Analytics", "Analytics/x.ips" …); null when
  // there is none.
  const AFCNode* Find(const std::string& path) const;

  // The path in the tree's own form: a leading "/", no empty or "." parts.
  static std::string Normalize(const std::string& path);

 private:
  AFCNode& directoryAt(const std::string& path);
  base::Status addFile(const plistx::Dictionary& file, bool moved);

  std::map<std::string, AFCNode> m_nodes;
};

}  // namespace devicesim
