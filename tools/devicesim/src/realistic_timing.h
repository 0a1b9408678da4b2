// Timing that makes the simulator feel like a phone on a cable: a delay per
// request and the throughput of USB 2.0 for file transfers.
#pragma once

#include "service.h"

namespace devicesim {

// A phone answers a lockdown or service request in a few milliseconds.
inline constexpr int kRealisticDelayMillis = 8;
// usbmuxd over USB 2.0 moves about 30 MB/s of file data.
inline constexpr int kUsb2BytesPerSecond = 30 * 1000 * 1000;

// Sets the delay and the AFC rate where the faults do not set them already.
inline void ApplyRealisticTiming(Faults& faults) {
  if (faults.delayMillis == 0) faults.delayMillis = kRealisticDelayMillis;
  if (faults.afcBytesPerSecond == 0) faults.afcBytesPerSecond = kUsb2BytesPerSecond;
}

}  // namespace devicesim
