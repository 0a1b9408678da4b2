/*
 * A scripted AFC device for tests. Start makes a socket pair, returns one end to the client and
 * serves the other end on a thread. serve reads each packet's header and payload, records it as a
 * Request carrying a path or handle, then replies from an optional override or from answer(),
 * which serves the m_dirs and m_files tables and keeps a read offset for each open handle. Finish
 * joins the thread, which ends when a read or write fails or after the reply to packet
 * m_hangUpAfter, before the recorded requests are read.
 */
#include "fake_afc_device.h"

#include <sys/socket.h>

#include <array>
#include <cstring>

#include "base/socket_stream.h"
#include "services/afc_packet.h"

namespace services::testing {

namespace {

// Operation and status codes that only this fake needs.
constexpr uint64_t kOpData = 6;
constexpr uint64_t kOpFileOpenResult = 14;
constexpr uint64_t kNotFound = 8;

// Each piece is followed by a NUL, the last one included: {"a", "b"} gives "a\0b\0".
std::string zeroJoined(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) out += piece + '\0';
  return out;
}

}  // namespace

std::vector<uint8_t> AFCAnswer(uint64_t number, uint64_t operation, const std::vector<uint8_t>& payload,
                               const std::string& data) {
  // Eight magic bytes, then four little-endian 64-bit fields: whole packet length, header plus
  // payload length, packet number, operation. With an empty payload and 3 bytes of data, these
  // give kAFCHeaderSize + 3 and kAFCHeaderSize.
  std::vector<uint8_t> out = {'C', 'F', 'A', '6', 'L', 'P', 'A', 'A'};
  PutUint64LE(out, kAFCHeaderSize + payload.size() + data.size());
  PutUint64LE(out, kAFCHeaderSize + payload.size());
  PutUint64LE(out, number);
  PutUint64LE(out, operation);
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The status code is the whole payload; code 0 is the success answer used for every operation
// answer() does not handle.
std::vector<uint8_t> AFCStatusAnswer(uint64_t number, uint64_t code) {
  std::vector<uint8_t> payload;
  PutUint64LE(payload, code);
  return AFCAnswer(number, kAFCOpStatus, payload, "");
}

FakeAFCDevice::FakeAFCDevice() = default;

// The server end is closed before the serving thread is joined.
FakeAFCDevice::~FakeAFCDevice() {
  if (m_server) m_server->Close();
  if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<base::Stream> FakeAFCDevice::Start() {
  int fds[2];
  // A test cannot go on without the socket pair, so failure aborts.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
  m_server = std::make_unique<base::SocketStream>(fds[1]);
  // The thread serves the end that m_server owns; the client gets the other.
  m_thread = std::thread([this] { serve(*m_server); });
  return std::make_unique<base::SocketStream>(fds[0]);
}

const std::vector<FakeAFCDevice::Request>& FakeAFCDevice::Finish() {
  // Waits for serve to return, so m_requests is no longer being written.
  if (m_thread.joinable()) m_thread.join();
  return m_requests;
}

int FakeAFCDevice::Count(uint64_t operation) const {
  int n = 0;
  // Each matching request adds 1, since the comparison gives a bool.
  for (const Request& request : m_requests) n += request.operation == operation;
  return n;
}

void FakeAFCDevice::serve(base::Stream& stream) {
  for (;;) {
    std::array<uint8_t, kAFCHeaderSize> header;
    if (!base::ReadFull(stream, header).ok()) return;
    // The field at offset 16 is header plus payload length, so the payload is that minus the
    // header size; any data after the payload is not read here.
    std::vector<uint8_t> payload(GetUint64LE(&header[16]) - kAFCHeaderSize);
    if (!payload.empty() && !base::ReadFull(stream, payload).ok()) return;
    // Offsets 24 and 32 hold the packet number and the operation.
    Request request{GetUint64LE(&header[24]), GetUint64LE(&header[32]), ""};
    if (request.operation == kAFCOpFileOpen && payload.size() > 8) {
      // A FileOpen payload is an 8-byte mode followed by the NUL-terminated path; both the mode
      // and the NUL are dropped.
      request.path.assign(payload.begin() + 8, payload.end() - 1);
    } else if (request.operation == kAFCOpReadDir || request.operation == kAFCOpGetFileInfo) {
      // ReadDir and GetFileInfo payloads are just the path with its trailing NUL.
      request.path.assign(payload.begin(), payload.end() - 1);
    } else if (payload.size() >= 8) {
      // For other operations the first 8 bytes, such as a file handle, are recorded as a decimal
      // string in path.
      request.path = std::to_string(GetUint64LE(payload.data()));
    }
    m_requests.push_back(request);
    std::optional<std::vector<uint8_t>> reply;
    // An override that returns nullopt falls through to the table-driven answer.
    if (m_override) reply = m_override(request);
    if (!reply) reply = answer(request, payload);
    if (!stream.Write(*reply).ok()) return;
    // The connection closes only after the reply to that packet has been written.
    if (request.number == m_hangUpAfter) {
      stream.Close();
      return;
    }
  }
}

std::vector<uint8_t> FakeAFCDevice::answer(const Request& request, const std::vector<uint8_t>& payload) {
  switch (request.operation) {
    case kAFCOpReadDir: {
      auto dir = m_dirs.find(request.path);
      if (dir == m_dirs.end()) return AFCStatusAnswer(request.number, kNotFound);
      return AFCAnswer(request.number, kOpData, {}, zeroJoined(dir->second));
    }
    case kAFCOpGetFileInfo: {
      // Directories are reported as size 0 with type S_IFDIR.
      if (m_dirs.count(request.path)) {
        return AFCAnswer(request.number, kOpData, {}, zeroJoined({"st_size", "0", "st_ifmt", "S_IFDIR"}));
      }
      auto file = m_files.find(request.path);
      if (file == m_files.end()) return AFCStatusAnswer(request.number, kNotFound);
      const File& f = file->second;
      // A non-negative claimedSize lets a file report a size other than its bytes, as with the 2
      // MiB Size-only file; a negative one means the real length.
      const int64_t size = f.claimedSize >= 0 ? f.claimedSize : static_cast<int64_t>(f.bytes.size());
      return AFCAnswer(request.number, kOpData, {},
                       zeroJoined({"st_size", std::to_string(size), "st_mtime", std::to_string(f.mtimeNanos),
                                   "st_ifmt", "S_IFREG"}));
    }
    case kAFCOpFileOpen: {
      if (!m_files.count(request.path)) return AFCStatusAnswer(request.number, kNotFound);
      // Handles are numbered 1, 2, 3 by opening order; entries are never removed, since a close
      // falls into the default case.
      const uint64_t handle = m_open.size() + 1;
      m_open[handle] = {request.path, 0};
      std::vector<uint8_t> handleBytes;
      PutUint64LE(handleBytes, handle);
      return AFCAnswer(request.number, kOpFileOpenResult, handleBytes, "");
    }
    case kAFCOpFileRead: {
      auto open = m_open.find(GetUint64LE(payload.data()));
      if (open == m_open.end()) return AFCStatusAnswer(request.number, kNotFound);
      const std::string& bytes = m_files[open->second.first].bytes;
      const size_t offset = open->second.second;
      // Reads up to the requested count from the stored offset; once the offset reaches the end,
      // count is 0 and an empty data answer marks the end of the file.
      const size_t count = std::min<size_t>(GetUint64LE(payload.data() + 8), bytes.size() - offset);
      open->second.second += count;
      return AFCAnswer(request.number, kOpData, {}, bytes.substr(offset, count));
    }
    default:
      // Every other operation, such as a close, gets status 0.
      return AFCStatusAnswer(request.number, 0);
  }
}

}  // namespace services::testing
