/*
 * Writes and reads capture files: a binary plist dictionary holding Format, Version, Time as
 * nanoseconds since the epoch, and the encoded raw data. SaveCapture encodes, writes and returns
 * the SHA-256 hex digest of the bytes it wrote; LoadCapture reads a file under a size cap and
 * hands the bytes to DecodeCapture, which digests the same bytes, so a file saved and loaded again
 * keeps its digest. DecodeCapture checks magic, size, format, version, time and raw in that order,
 * telling a file that is not a capture (ErrNotCapture) from a damaged one and from one of a newer
 * version (ErrCaptureNewer).
 */
#include "inspect/capture/capture.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <limits>

#include "inspect/capture/capture_codec.h"
#include "inspect/capture/capture_raw.h"
#include "base/write_file.h"
#include "plistx/binary_reader.h"
#include "plistx/codec.h"

namespace inspect {
namespace {

using capture::Damaged;

constexpr std::string_view kBinaryMagic = "bplist";

// Reads errno when called, so it must come before any other call that could change errno, such as
// close.
base::Error fileError(const std::string& op, const std::string& path) {
  return base::Error(op + " " + path + ": " + std::strerror(errno));
}

int64_t nanoseconds(Time t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

base::Result<std::vector<uint8_t>> EncodeCapture(const RawData& raw, Time time) {
  plistx::Dictionary file{{"Format", kCaptureFormat},
                          {"Version", kCaptureVersion},
                          {"Time", nanoseconds(time)},
                          {"Raw", capture::EncodeRaw(raw)}};
  return plistx::EncodeBinary(plistx::Value(std::move(file)));
}

// The magic and size tests are cheap and come before decoding; the decoder also gets its own cap
// on decoded size.
base::Result<Capture> DecodeCapture(std::span<const uint8_t> bytes) {
  if (bytes.size() < kBinaryMagic.size() ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()), kBinaryMagic.size()) != kBinaryMagic) {
    return ErrNotCapture;
  }
  if (bytes.size() > kMaxCaptureBytes) return ErrNotCapture;
  auto decoded = plistx::DecodeBinary(bytes, kMaxCaptureDecodedBytes);
  // Both ErrCaptureDamaged and the decoder's error are kept as causes, so callers can test for
  // either.
  if (!decoded.ok()) return base::Error::WithCauses(ErrCaptureDamaged.Text() + ": decode plist: " + decoded.error().Text(),
                                                    {ErrCaptureDamaged, decoded.error()});
  // A plist that is not a dictionary or lacks the capture Format is some other file, not a damaged
  // capture.
  if (!decoded->IsDict()) return ErrNotCapture;
  const plistx::Dictionary& file = *decoded->AsDict();
  const std::string* format = plistx::Get(file, "Format") ? plistx::Get(file, "Format")->AsString() : nullptr;
  if (!format || *format != kCaptureFormat) return ErrNotCapture;
  const plistx::Value* version = plistx::Get(file, "Version");
  if (!version || !version->IsInteger() || plistx::Int(*version) < 1) return Damaged("Version", "not a version");
  // A version above kCaptureVersion is refused with ErrCaptureNewer and the number found, rather
  // than read with fields this code may not know.
  if (plistx::Int(*version) > kCaptureVersion) {
    return base::Error::WithCauses(
        ErrCaptureNewer.Text() + " (format " + std::to_string(plistx::Int(*version)) + ")", {ErrCaptureNewer});
  }
  const plistx::Value* time = plistx::Get(file, "Time");
  if (!time || !time->IsInteger()) return Damaged("Time", "not a time");
  const plistx::Value* raw = plistx::Get(file, "Raw");
  if (!raw || !raw->IsDict()) return Damaged("Raw", "missing");
  Capture capture;
  // Converting back to Time's own duration drops any finer part if that duration is coarser than
  // nanoseconds.
  capture.Time = Time(std::chrono::duration_cast<Time::duration>(std::chrono::nanoseconds(plistx::Int(*time))));
  capture.Raw = TRY(capture::DecodeRaw(*raw->AsDict()));
  // The digest covers the file's encoded bytes, the same bytes SaveCapture digests.
  capture.Digest = CaptureDigest(bytes);
  return capture;
}

std::string CaptureDigest(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // An empty string means the digest could not be computed.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
  std::string hex;
  // Two lowercase hex digits per byte: SHA-256's 32 bytes give 64 characters.
  for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// The first 32 hex characters, half a SHA-256 digest; a shorter digest comes back whole because
// substr clamps.
std::string ShortDigest(std::string_view digest) { return std::string(digest.substr(0, 32)); }

base::Result<std::string> SaveCapture(const std::string& path, const RawData& raw, Time time) {
  const std::vector<uint8_t> bytes = TRY(EncodeCapture(raw, time));
  TRY(base::WriteFile(path, bytes));
  return CaptureDigest(bytes);
}

base::Result<Capture> LoadCapture(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fileError("open", path);
  struct stat info {};
  // Only a regular file's size is trusted up front; if fstat fails, or for pipes and the like, the
  // running total below enforces the cap.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > kMaxCaptureBytes) {
    ::close(fd);
    return ErrNotCapture;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      base::Error err = fileError("read", path);
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    // Stops before the buffer grows past kMaxCaptureBytes, giving the same error as an oversized
    // regular file.
    if (bytes.size() + static_cast<size_t>(n) > kMaxCaptureBytes) {
      ::close(fd);
      return ErrNotCapture;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return DecodeCapture(bytes);
}

}  // namespace inspect
