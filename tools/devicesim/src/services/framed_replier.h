// Sends the replies of a property-list service (diagnostics relay,
// installation proxy, profile service) with the device's faults applied.
#pragma once

#include <string_view>

#include "base/stream.h"
#include "plistx/value.h"
#include "service.h"

namespace devicesim {

class FramedReplier {
 public:
  // `stray` is what a wrong reply carries before any real reply was sent:
  // the service's answer to some other request.
  FramedReplier(base::Stream& stream, ServiceContext& context, plistx::Dictionary stray);

  // Replies to a request of this type, unless a fault intervenes. A wrong
  // reply repeats the previous reply. False when the conversation is over:
  // the write failed, the device hung, or it cut the frame and closed.
  bool Reply(std::string_view requestType, const plistx::Dictionary& reply);

  // Sends a message that no fault touches (after the delay), such as the
  // further pages of a multi-part answer. False when the write failed.
  bool Send(const plistx::Dictionary& message);

 private:
  bool cutMidFrame(const plistx::Dictionary& reply);

  base::Stream& m_stream;
  ServiceContext& m_context;
  plistx::Dictionary m_previous;
};

}  // namespace devicesim
