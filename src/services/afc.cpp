/*
 * Client for the AFC file service over a stream. Each call sends one numbered request and reads
 * the answer with ReadAFCPacket against that number, under a per-exchange deadline. A failure
 * other than an AFCError status marks the client broken. After that, every call fails with
 * ErrServiceBroken without touching the stream. ReadDir and Stat parse zero-separated answers.
 * ReadFile opens a file, reads it in chunks up to a limit and closes the handle.
 */
#include "services/afc.h"

#include <charconv>
#include <string_view>

namespace services {

namespace {

// Splits at zero bytes and drops the empty pieces.
std::vector<std::string> splitZero(const std::vector<uint8_t>& bytes) {
  // Example: "a\0\0b\0" gives {"a", "b"}. A run of zeros or a trailing zero adds no empty piece.
  std::vector<std::string> pieces;
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    std::string_view piece = rest.substr(0, end);
    if (!piece.empty()) pieces.emplace_back(piece);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return pieces;
}

// A decimal number, or 0 when the text is anything else.
int64_t decimalOrZero(std::string_view text) {
  int64_t value = 0;
  // The whole text must be one decimal number. "12x", "" and values beyond int64 all give 0. A
  // leading '-' is accepted.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::vector<uint8_t> pathPayload(const std::string& path) {
  // The path is followed by one terminating zero byte.
  std::vector<uint8_t> payload(path.begin(), path.end());
  payload.push_back(0);
  return payload;
}

std::vector<uint8_t> handlePayload(uint64_t handle) {
  std::vector<uint8_t> payload;
  PutUint64LE(payload, handle);
  return payload;
}

}  // namespace

std::unique_ptr<AFC> NewAFC(std::unique_ptr<base::Stream> stream) { return std::make_unique<AFC>(std::move(stream)); }

base::Result<AFCPacket> AFC::exchange(uint64_t operation, std::span<const uint8_t> payload) {
  base::DeadlineGuard deadline(*m_c, kTimeout);
  // The number is increased before sending, so the first request is number 1 and no two requests
  // share a number.
  ++m_packetNumber;
  TRY(m_c->Write(EncodeAFCRequest(m_packetNumber, operation, payload)));
  AFCPacket answer = TRY(ReadAFCPacket(*m_c, m_packetNumber));
  TRY(CheckAFCStatus(answer));
  return answer;
}

base::Result<AFCPacket> AFC::roundTrip(uint64_t operation, std::span<const uint8_t> payload) {
  if (m_broken) return ErrServiceBroken;
  auto answer = exchange(operation, payload);
  // An AFCError is a status the device answered with, and the client stays usable after it. A
  // transport, timeout or packet error may leave the stream out of step, so the client is marked
  // broken.
  if (!answer.ok() && base::As<AFCError>(answer.error()) == nullptr) m_broken = true;
  return answer;
}

base::Result<std::vector<std::string>> AFC::ReadDir(const std::string& path) {
  auto answer = roundTrip(kAFCOpReadDir, pathPayload(path));
  if (!answer.ok()) return base::Wrap(answer.error(), "afc readdir " + path);
  std::vector<std::string> names;
  for (std::string& name : splitZero(answer->data)) {
    // "." and ".." are dropped. Other names keep the device's order.
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

base::Result<AFCFileInfo> AFC::Stat(const std::string& path) {
  auto answer = roundTrip(kAFCOpGetFileInfo, pathPayload(path));
  if (!answer.ok()) return base::Wrap(answer.error(), "afc stat " + path);
  const std::vector<std::string> pieces = splitZero(answer->data);
  AFCFileInfo info;
  // The answer alternates key and value, and a trailing key with no value is ignored. Unknown keys
  // are skipped, and fields the answer lacks keep their AFCFileInfo defaults. st_mtime is read as
  // nanoseconds.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    const std::string& key = pieces[i];
    const std::string& value = pieces[i + 1];
    if (key == "st_size") {
      info.Size = decimalOrZero(value);
    } else if (key == "st_mtime") {
      info.ModTime = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(decimalOrZero(value))));
    } else if (key == "st_ifmt") {
      info.IsDir = value == "S_IFDIR";
    }
  }
  return info;
}

base::Result<std::vector<uint8_t>> AFC::ReadFile(const std::string& path, uint64_t limit,
                                                 std::vector<uint8_t>* partial) {
  std::vector<uint8_t> open;
  // The open request is an 8-byte little-endian mode of 1, then the path and a zero byte.
  PutUint64LE(open, 1);  // read only
  open.insert(open.end(), path.begin(), path.end());
  open.push_back(0);
  auto opened = roundTrip(kAFCOpFileOpen, open);
  if (!opened.ok()) return base::Wrap(opened.error(), "afc open " + path);
  // The handle is the first 8 bytes of the answer payload, read as little-endian.
  if (opened->payload.size() < 8) return base::Error("afc open " + path + ": no handle");
  const uint64_t handle = GetUint64LE(opened->payload.data());

  std::vector<uint8_t> bytes;
  base::Status read = readChunks(handle, limit, bytes);
  // Close is sent even after a failed read. If that read broke the client, roundTrip refuses at
  // once without writing.
  base::IgnoreErrorBecause(roundTrip(kAFCOpFileClose, handlePayload(handle)),
                           "the bytes are read; a failed close changes nothing for the caller");
  if (!read.ok()) {
    if (partial != nullptr) *partial = std::move(bytes);
    return base::Wrap(read.error(), "afc read " + path);
  }
  return bytes;
}

base::Status AFC::readChunks(uint64_t handle, uint64_t limit, std::vector<uint8_t>& out) {
  std::vector<uint8_t> request = handlePayload(handle);
  PutUint64LE(request, kReadChunk);
  // limit is checked before each chunk, so the result can pass limit by less than one chunk. An
  // empty answer means end of file.
  while (out.size() < limit) {
    AFCPacket answer = TRY(roundTrip(kAFCOpFileRead, request));
    if (answer.data.empty()) break;
    // More than was asked for is no answer to the request: a hostile phone
    // could otherwise make every read fill the largest packet.
    if (answer.data.size() > kReadChunk) {
      // The broken flag is set here directly, because roundTrip only sets it for transport errors
      // and this answer arrived intact.
      m_broken = true;
      return base::Error("afc: " + std::to_string(answer.data.size()) + " bytes in answer to a read of " +
                         std::to_string(kReadChunk));
    }
    out.insert(out.end(), answer.data.begin(), answer.data.end());
  }
  return base::Ok();
}

// Closes the stream whether or not the client is broken.
void AFC::Close() { m_c->Close(); }

}  // namespace services
