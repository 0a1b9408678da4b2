// Saved captures: the raw data of one collection and the time it was taken,
// kept in a file so that a report can be made again later without the
// phone. A capture is a binary property list:
//
//   Format   "Tarnwick capture"
//   Version  the capture format (kCaptureVersion)
//   Time     the time of collection, nanoseconds since 1970-01-01 UTC
//   Raw      every field of RawData under its own name
//
// Collection errors keep their texts, their step and target, the known
// conditions they stand for (so base::Is still finds lockdown::ErrValueMissing
// or services::ErrNoAnalyticsLogs after loading), their typed payloads and
// time-outs. Subscriber data never reaches a capture: the collection scrubs
// it before anything sees the record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "inspect/collect/raw_data.h"
#include "inspect/text/time.h"

namespace inspect {

inline constexpr int64_t kCaptureVersion = 1;
inline constexpr const char* kCaptureFormat = "Tarnwick capture";

// The file is no capture at all (another kind of file or property list).
extern const base::Error ErrNotCapture;
// The file claims to be a capture but is cut short or damaged.
extern const base::Error ErrCaptureDamaged;
// The capture was written by a newer version of the format.
extern const base::Error ErrCaptureNewer;

struct Capture {
  inspect::Time Time;
  RawData Raw;
  // CaptureDigest of the bytes the capture was read from; empty for one that
  // was never a file.
  std::string Digest;
};

// The SHA-256 of a capture's bytes as 64 lower-case hexadecimal digits, the
// form sha256sum prints. A report made from a capture shows it (shortened by
// ShortDigest), so that whoever holds both can tell that one was made from
// the other.
std::string CaptureDigest(std::span<const uint8_t> bytes);

// The first 32 digits of a digest: 128 bits, still beyond anyone's reach to
// match with a second capture, and short enough to compare by eye.
std::string ShortDigest(std::string_view digest);

// The capture as bytes. Fails only when the property-list writer does.
base::Result<std::vector<uint8_t>> EncodeCapture(const RawData& raw, Time time);

// Reads a capture and its Digest. Fails with an error that wraps
// ErrNotCapture, ErrCaptureDamaged (saying which field is wrong) or ErrCaptureNewer (whose
// text names the version found); never crashes on hostile bytes.
base::Result<Capture> DecodeCapture(std::span<const uint8_t> bytes);

// Writes the capture to path, readable by its owner only (it holds serial
// numbers and addresses). The file is replaced whole or not at all, so a
// capture loaded and saved to the same name survives a failed write.
// Returns the CaptureDigest of what was written.
base::Result<std::string> SaveCapture(const std::string& path, const RawData& raw, Time time);

// Reads the capture at path; fails as DecodeCapture does, or with the file
// error. Files above kMaxCaptureBytes are refused as no capture before
// they are read.
base::Result<Capture> LoadCapture(const std::string& path);

// A capture of a phone takes about 10 KB, a few hundred with thousands of
// apps: the limits leave a wide margin and still keep a hostile file from
// taking more than a bounded amount of time and memory. The decoded
// property list may take kMaxCaptureDecodedBytes (counted as the reader
// does, before allocating).
inline constexpr uint64_t kMaxCaptureBytes = 8ull * 1024 * 1024;
inline constexpr uint64_t kMaxCaptureDecodedBytes = 128ull * 1024 * 1024;

}  // namespace inspect
