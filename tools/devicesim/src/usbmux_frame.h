// The daemon's side of usbmuxd's wire format: a 16-byte header of four
// little-endian 32-bit integers (total length, protocol version, message
// type, tag), then a property-list payload.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/stream.h"
#include "plistx/value.h"

namespace devicesim {

inline constexpr uint32_t kUsbmuxVersion = 1;     // property-list protocol
inline constexpr uint32_t kUsbmuxPlistType = 8;  // message type "plist"
inline constexpr uint32_t kUsbmuxMaxMessage = 64u * 1024 * 1024;

struct UsbmuxMessage {
  uint32_t version = 0;
  uint32_t type = 0;
  uint32_t tag = 0;
  plistx::Dictionary body;  // empty when the payload was not a dictionary
  bool decoded = false;     // whether the payload decoded to a dictionary
};

// Reads one client message. A length outside 16..64 MiB is an error (the
// caller drops the connection); an undecodable payload is not, so that the
// caller can answer it.
base::Result<UsbmuxMessage> ReadUsbmuxMessage(base::Stream& stream);

// Writes one property-list message with the given tag, in one write.
base::Status WriteUsbmuxMessage(base::Stream& stream, uint32_t tag, const plistx::Dictionary& body);

// The usbmuxd result message {MessageType: "Result", Number: code}.
plistx::Dictionary UsbmuxResult(int64_t code);

}  // namespace devicesim
