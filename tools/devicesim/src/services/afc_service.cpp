/*
 * Serves one AFC connection per ServeAFC call. The file tree is built once from the profile
 * section and the mover flag. AFCSession then loops: it reads a request, dispatches it on its
 * operation, stamps the request's number on the reply and sends it through the fault and pacing
 * logic. Open file handles live in a per-session map keyed by a counter that starts at 1. The loop
 * ends when a read fails or send reports the conversation over.
 */
#include "services/afc_service.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "services/afc_files.h"
#include "services/afc_packet.h"
#include "services/byte_pacer.h"
#include "services/reply_faults.h"

namespace devicesim {

namespace {

// This is the only open mode accepted; any other mode on an existing regular file answers
// permission denied.
constexpr uint64_t kReadOnly = 1;
// The most one read answers, whatever the client asks for.
constexpr uint64_t kMaxRead = 8 * 1024 * 1024;

// Operation names as the Faults entries give them.
std::string operationName(uint64_t op) {
  switch (op) {
    case afc::kOpReadDir:
      return "ReadDir";
    case afc::kOpGetFileInfo:
      return "GetFileInfo";
    case afc::kOpFileOpen:
      return "FileOpen";
    case afc::kOpFileRead:
      return "FileRead";
    case afc::kOpFileClose:
      return "FileClose";
    default:
      // Unnamed operations become "AFC" followed by the number, so operation 4 gives "AFC4".
      return "AFC" + std::to_string(op);
  }
}

// A path argument: the bytes up to the first zero byte.
std::string pathArgument(const std::vector<uint8_t>& bytes, size_t from) {
  if (from >= bytes.size()) return "";
  // Without a zero byte, the path runs to the end of the buffer.
  auto end = std::find(bytes.begin() + from, bytes.end(), 0);
  return std::string(bytes.begin() + from, end);
}

AFCPacket statusReply(uint64_t code) {
  AFCPacket p;
  p.operation = afc::kOpStatus;
  AppendLE64(p.header, code);
  return p;
}

// Each string is followed by a zero byte, so a list of names or key/value pairs travels as one
// data blob.
AFCPacket dataReply(const std::vector<std::string>& strings) {
  AFCPacket p;
  p.operation = afc::kOpData;
  for (const auto& s : strings) {
    p.data.insert(p.data.end(), s.begin(), s.end());
    p.data.push_back(0);
  }
  return p;
}

struct OpenFile {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  size_t position = 0;
};

class AFCSession {
 public:
  AFCSession(base::Stream& stream, ServiceContext& context, AFCFileTree tree)
      : m_stream(stream), m_context(context), m_tree(std::move(tree)), m_pacer(context.faults.afcBytesPerSecond) {}

  void Run() {
    for (;;) {
      auto request = ReadAFCPacket(m_stream);
      if (!request.ok()) return;
      AFCPacket reply = answer(*request);
      // The reply takes the request's number here; send may still change it for a wrong-reply
      // fault.
      reply.number = request->number;
      if (!send(operationName(request->operation), std::move(reply))) return;
    }
  }

 private:
  AFCPacket answer(const AFCPacket& request) {
    switch (request.operation) {
      case afc::kOpReadDir:
        return readDir(pathArgument(request.header, 0));
      case afc::kOpGetFileInfo:
        return fileInfo(pathArgument(request.header, 0));
      case afc::kOpFileOpen:
        // FileOpen's header holds the mode in its first 8 bytes and the path after them;
        // FileRead's header holds the handle, then the byte count.
        return open(ReadLE64(request.header, 0), pathArgument(request.header, 8));
      case afc::kOpFileRead:
        return read(ReadLE64(request.header, 0), ReadLE64(request.header, 8));
      case afc::kOpFileClose:
        // erase returns how many entries it removed, so an unknown or already closed handle
        // answers invalid argument.
        return statusReply(m_open.erase(ReadLE64(request.header, 0)) ? afc::kSuccess : afc::kInvalidArgument);
      default:
        return statusReply(afc::kUnknownPacketType);
    }
  }

  AFCPacket readDir(const std::string& path) {
    const AFCNode* node = m_tree.Find(path);
    if (!node) return statusReply(afc::kObjectNotFound);
    if (!node->directory) return statusReply(afc::kInvalidArgument);
    // Listings always begin with "." and ".." before the node's own children.
    std::vector<std::string> names = {".", ".."};
    names.insert(names.end(), node->children.begin(), node->children.end());
    return dataReply(names);
  }

  AFCPacket fileInfo(const std::string& path) {
    const AFCNode* node = m_tree.Find(path);
    if (!node) return statusReply(afc::kObjectNotFound);
    // A directory reports a made-up size of 64 plus 32 per entry, so 3 children give 160.
    // st_blocks rounds up to whole 4096-byte blocks and counts 8 per block, so 5000 bytes give 2
    // blocks and 16.
    uint64_t size = node->directory ? 64 + 32 * node->children.size() : node->bytes->size();
    std::string mtime = std::to_string(node->modifiedNanos);
    return dataReply({"st_size", std::to_string(size), "st_blocks", std::to_string((size + 4095) / 4096 * 8),
                      "st_nlink", std::to_string(node->directory ? node->children.size() + 2 : 1), "st_ifmt",
                      node->directory ? "S_IFDIR" : "S_IFREG", "st_mtime", mtime, "st_birthtime", mtime});
  }

  AFCPacket open(uint64_t mode, const std::string& path) {
    const AFCNode* node = m_tree.Find(path);
    if (!node) return statusReply(afc::kObjectNotFound);
    if (node->directory) return statusReply(afc::kObjectIsDirectory);
    // A profile-set open status is answered before the mode check, so it wins even over an open in
    // another mode.
    if (node->openStatus != 0) return statusReply(node->openStatus);
    if (mode != kReadOnly) return statusReply(afc::kPermissionDenied);
    // Handles are never reused within a session, even after a close.
    uint64_t handle = m_nextHandle++;
    m_open[handle] = OpenFile{node->bytes, 0};
    AFCPacket p;
    p.operation = afc::kOpFileOpenResult;
    AppendLE64(p.header, handle);
    return p;
  }

  AFCPacket read(uint64_t handle, uint64_t count) {
    auto found = m_open.find(handle);
    if (found == m_open.end()) return statusReply(afc::kInvalidArgument);
    OpenFile& file = found->second;
    // The read is bounded by the request, by kMaxRead and by what remains. A 10 MiB file at
    // position 0 read with a count of 16 MiB gives 8 MiB; at the end of the file it gives empty
    // data.
    size_t n = std::min<uint64_t>({count, kMaxRead, file.bytes->size() - file.position});
    AFCPacket p;
    p.operation = afc::kOpData;
    p.data.assign(file.bytes->begin() + file.position, file.bytes->begin() + file.position + n);
    file.position += n;
    return p;
  }

  // Sends the reply with the device's faults: a hang, a packet cut in the
  // middle, or the number of another request.
  bool send(const std::string& op, AFCPacket reply) {
    ReplyFault fault = TakeReplyFault(m_context, op);
    if (fault == ReplyFault::kHang) {
      HangUntilClosed(m_stream);
      return false;
    }
    DelayReply(m_context);
    // A wrong reply keeps its contents but carries a number one above the request's.
    if (fault == ReplyFault::kWrongReply) reply.number += 1;
    std::vector<uint8_t> bytes = EncodeAFCPacket(reply);
    if (fault == ReplyFault::kCloseMidFrame) {
      // Only the first half of the encoded packet goes out before the close.
      base::IgnoreErrorBecause(m_pacer.Write(m_stream, std::span(bytes).first(bytes.size() / 2)),
                               "the connection is closed right after anyway");
      m_stream.Close();
      return false;
    }
    return m_pacer.Write(m_stream, bytes).ok();
  }

  base::Stream& m_stream;
  ServiceContext& m_context;
  AFCFileTree m_tree;
  BytePacer m_pacer;
  std::map<uint64_t, OpenFile> m_open;
  uint64_t m_nextHandle = 1;
};

// The flag is read under stateMutex, the same lock the mover holds when it sets the flag. It is
// read once per connection, so a mover run during a session shows only on the next connection.
bool reportsMoved(ServiceContext& context) {
  std::lock_guard lock(context.stateMutex);
  return plistx::Bool(plistx::Get(context.runtime, kCrashReportsMovedKey));
}

}  // namespace

void ServeAFC(base::Stream& stream, ServiceContext& context, const std::string& section) {
  const auto* files = plistx::Dict(plistx::Get(context.profile, section));
  // A missing or non-dictionary section builds from an empty dictionary.
  auto tree = AFCFileTree::Build(files ? *files : plistx::Dictionary{}, reportsMoved(context));
  if (!tree.ok()) {
    std::fprintf(stderr, "devicesim: %s: %s\n", section.c_str(), tree.error().Text().c_str());
    return;
  }
  AFCSession(stream, context, std::move(*tree)).Run();
}

}  // namespace devicesim
