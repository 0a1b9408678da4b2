/*
 * Sends property-list replies, applying a fault taken by request type. m_previous holds the last
 * message written successfully and starts as the stray reply, so a wrong reply resends it.
 */
#include "services/framed_replier.h"

#include <vector>

#include "plistx/codec.h"
#include "plistx/framed.h"
#include "services/reply_faults.h"

namespace devicesim {

FramedReplier::FramedReplier(base::Stream& stream, ServiceContext& context, plistx::Dictionary stray)
    : m_stream(stream), m_context(context), m_previous(std::move(stray)) {}

bool FramedReplier::Reply(std::string_view requestType, const plistx::Dictionary& reply) {
  switch (TakeReplyFault(m_context, requestType)) {
    case ReplyFault::kHang:
      HangUntilClosed(m_stream);
      return false;
    case ReplyFault::kCloseMidFrame:
      // A cut frame waits the usual delay first; a hang does not.
      DelayReply(m_context);
      return cutMidFrame(reply);
    case ReplyFault::kWrongReply:
      // The resent message becomes m_previous again, so consecutive wrong replies repeat the same
      // message.
      return Send(plistx::Dictionary(m_previous));  // this request's own reply is lost
    case ReplyFault::kNone:
      break;
  }
  return Send(reply);
}

bool FramedReplier::Send(const plistx::Dictionary& message) {
  DelayReply(m_context);
  if (!plistx::WriteFramed(m_stream, message).ok()) return false;
  m_previous = message;
  return true;
}

// Writes the length and about half of the payload, then hangs up.
bool FramedReplier::cutMidFrame(const plistx::Dictionary& reply) {
  auto xml = plistx::EncodeXML(reply);
  if (xml.ok()) {
    auto length = static_cast<uint32_t>(xml->size());
    // The 4-byte big-endian prefix gives the full length, though only half the payload follows.
    std::vector<uint8_t> frame = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    frame.insert(frame.end(), xml->begin(), xml->begin() + xml->size() / 2);
    base::IgnoreErrorBecause(m_stream.Write(frame), "the connection is closed right after anyway");
  }
  // The stream is closed even when encoding failed and nothing was written.
  m_stream.Close();
  return false;
}

}  // namespace devicesim
