// The AFC wire format: a 40-byte header of five little-endian 64-bit fields
// (magic "CFA6LPAA", entire length, this length, packet number, operation),
// then the header payload, then the data. Requests carry everything in the
// header payload; answers may carry both.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "base/stream.h"

namespace services {

inline constexpr size_t kAFCHeaderSize = 40;
// The largest answer a device may announce (64 MiB); anything above is a
// framing fault, not a file.
inline constexpr uint64_t kAFCMaxPacket = 64ull * 1024 * 1024;

// The operations this client uses.
enum AFCOperation : uint64_t {
  kAFCOpStatus = 1,
  kAFCOpReadDir = 3,
  kAFCOpGetFileInfo = 10,
  kAFCOpFileOpen = 13,
  kAFCOpFileRead = 15,
  kAFCOpFileClose = 20,
};

// A non-zero status code from the device; the error text is "afc status %d".
// It is the one AFC failure that leaves the connection usable.
struct AFCError {
  uint64_t Code = 0;
};

// Returns the error that carries an AFCError payload with this code.
base::Error MakeAFCError(uint64_t code);

// One received packet, header fields and the two bodies.
struct AFCPacket {
  uint64_t number = 0;
  uint64_t operation = 0;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> data;
};

// Returns header and payload of a request as one buffer: both lengths are
// 40 + payload size.
std::vector<uint8_t> EncodeAFCRequest(uint64_t number, uint64_t operation, std::span<const uint8_t> payload);

// Reads one answer and checks its header, in this order: magic ("afc: bad
// magic"), packet number ("afc: reply to packet %d, expected %d"), lengths
// ("afc: bad packet lengths %d/%d": this length below 40 or above the entire
// length, or an entire length above 64 MiB). Stream errors are returned as
// they are. Nothing is read past the packet.
base::Result<AFCPacket> ReadAFCPacket(base::Stream& stream, uint64_t expectedNumber);

// For a status answer (operation 1): "afc: short status" when its payload
// holds fewer than 8 bytes, an AFCError for a non-zero code, success for 0.
// Any other operation passes.
base::Status CheckAFCStatus(const AFCPacket& packet);

// Little-endian helpers shared by the client.
void PutUint64LE(std::vector<uint8_t>& out, uint64_t value);
uint64_t GetUint64LE(const uint8_t* bytes);

}  // namespace services
