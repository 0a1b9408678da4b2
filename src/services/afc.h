// A read-only AFC client: directory listings, file attributes and whole
// files over one service stream. Each request is one packet answered by one
// packet. A transport or framing failure breaks the client for good; a
// status error from the device (AFCError) does not.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/stream.h"
#include "services/afc_packet.h"
#include "services/errors.h"

namespace services {

// What Stat reports about one path.
struct AFCFileInfo {
  int64_t Size = 0;
  std::chrono::system_clock::time_point ModTime;  // the epoch when not reported
  bool IsDir = false;
};

class AFC {
 public:
  // Wait per packet exchange.
  static constexpr std::chrono::seconds kTimeout{30};
  // Bytes asked for by one read request.
  static constexpr uint64_t kReadChunk = 1024 * 1024;

  explicit AFC(std::unique_ptr<base::Stream> stream) : m_c(std::move(stream)) {}
  AFC(const AFC&) = delete;
  AFC& operator=(const AFC&) = delete;

  // Returns the entry names of a directory in the device's order, without
  // "." and "..". Fails with "afc readdir %s: %w".
  base::Result<std::vector<std::string>> ReadDir(const std::string& path);

  // Returns size, modification time and kind of a path; a value that is not
  // a decimal number counts as 0. Fails with "afc stat %s: %w".
  base::Result<AFCFileInfo> Stat(const std::string& path);

  // Returns the file's bytes, reading 1 MiB chunks while fewer than limit
  // bytes have arrived (the last chunk may pass the limit). Fails with "afc
  // open %s: %w", "afc open %s: no handle", or "afc read %s: %w"; a failed
  // read still returns the bytes read so far in `partial` when given. An
  // answer with more bytes than the chunk asked for fails the read with
  // "afc: %d bytes in answer to a read of %d" and breaks the client.
  base::Result<std::vector<uint8_t>> ReadFile(const std::string& path, uint64_t limit,
                                              std::vector<uint8_t>* partial = nullptr);

  // Closes the stream.
  void Close();

  bool Broken() const { return m_broken; }

 private:
  // Sends one request and returns the answer, marking the client broken on
  // anything but a device status error.
  base::Result<AFCPacket> roundTrip(uint64_t operation, std::span<const uint8_t> payload);
  // One packet out, one packet in, within kTimeout.
  base::Result<AFCPacket> exchange(uint64_t operation, std::span<const uint8_t> payload);
  // Reads chunks from an open handle into out.
  base::Status readChunks(uint64_t handle, uint64_t limit, std::vector<uint8_t>& out);

  std::unique_ptr<base::Stream> m_c;
  uint64_t m_packetNumber = 0;
  bool m_broken = false;
};

// Returns an AFC client on the stream.
std::unique_ptr<AFC> NewAFC(std::unique_ptr<base::Stream> stream);

}  // namespace services
