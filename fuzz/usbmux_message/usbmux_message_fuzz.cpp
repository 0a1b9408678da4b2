// Feeds arbitrary bytes to the usbmuxd message reader as if the daemon had
// sent them: header checks and payload decoding must fail cleanly.
#include <cstddef>
#include <cstdint>

#include "../input_stream.h"
#include "usbmux/usbmux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  usbmux::Conn conn(std::make_unique<fuzzing::InputStream>(data, size));
  while (true) {
    auto message = conn.readMessage();
    if (!message.ok()) break;
    if (plistx::Get(*message, "Properties")) (void)usbmux::parseDevice(*message);
  }
  return 0;
}
