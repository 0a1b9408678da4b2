// Hiding a device's identifiers before a report is shared: the serial
// numbers (the device's and its parts'), the UDID, ECID, IMEI, MEID and the
// hardware addresses, wherever they stand. The window's screen, its copy,
// every export format (text, JSON, and a printed form) and the suggested
// file name all hide them through this one place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/checks/report.h"

namespace inspect {

// The masked form of one identifier: a hardware address (six parts split by
// ":") loses its fourth part to "**"; an identifier longer than six
// characters keeps its first and last three around "***"; a shorter one
// becomes one "*" per character. Characters, not bytes, are counted, so a
// non-ASCII identifier is never cut inside a character.
std::string MaskID(std::string_view id);

class IDMasker {
 public:
  IDMasker() = default;
  // The identifiers to hide; empty ones are skipped.
  explicit IDMasker(const std::vector<std::string>& ids);

  // text with every identifier replaced by its masked form. Scans left to
  // right; where several identifiers start at one place the longest wins,
  // so that no part of a longer one stays readable; scanning goes on after
  // the replaced text, so replacements never overlap and are not scanned
  // again.
  std::string Apply(std::string_view text) const;
  bool Empty() const { return m_pairs.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> m_pairs;  // identifier, masked form; longest first
};

// The masker of the report's identifiers (Report::Identifiers).
IDMasker MaskerFor(const Report& report);

// The report as it may be shared with identifiers hidden: every text of it
// passed through MaskerFor(report), and every raw value whose key names an
// identifier (a serial number, address, chip or device ID, in whatever form
// the source keeps it) masked whole. Render it like any report.
Report Masked(const Report& report);

}  // namespace inspect
