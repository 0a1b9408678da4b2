#include "services/reply_faults.h"
#include "served_delay.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace devicesim {

namespace {

// Runtime entry holding, per fault kind and request type, how often it has
// fired over the phone's life.
constexpr char kFiredKey[] = "ServiceFaultsFired";

// True when the fault matches and still has firings left; counts it then.
bool fires(ServiceContext& context, const char* kind, const std::string& on, int times, std::string_view type) {
  if (on.empty() || on != type) return false;
  std::lock_guard lock(context.stateMutex);
  auto& fired = context.runtime[kFiredKey];
  if (!fired.IsDict()) fired = plistx::Dictionary{};
  auto& count = (*fired.AsDict())[std::string(kind) + ":" + on];
  int64_t done = plistx::Int(count);
  if (times > 0 && done >= times) return false;
  count = plistx::Value(done + 1);
  return true;
}

}  // namespace

ReplyFault TakeReplyFault(ServiceContext& context, std::string_view requestType) {
  const Faults& f = context.faults;
  if (fires(context, "Hang", f.hangOn, f.hangTimes, requestType)) return ReplyFault::kHang;
  if (fires(context, "CloseMidFrame", f.closeMidFrameOn, f.closeMidFrameTimes, requestType)) {
    return ReplyFault::kCloseMidFrame;
  }
  if (fires(context, "WrongReply", f.wrongReplyOn, f.wrongReplyTimes, requestType)) return ReplyFault::kWrongReply;
  return ReplyFault::kNone;
}

void DelayReply(const ServiceContext& context) {
  if (context.faults.delayMillis > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(context.faults.delayMillis));
    AddServedDelay(std::chrono::milliseconds(context.faults.delayMillis));
  }
}

void HangUntilClosed(base::Stream& stream) {
  std::array<uint8_t, 4096> sink;
  while (stream.Read(sink).ok()) {
  }
}

}  // namespace devicesim
