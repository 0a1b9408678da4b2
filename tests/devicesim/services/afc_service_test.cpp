/*
 * Drives the crash-report file service through AFCClient over a ServiceHarness connection,
 * checking listings, file info, chunked reads, status errors and an injected fault. The shared
 * reports() profile holds four files. One is a 2 MiB log with a battery value, one is a plain text
 * file, one is retired with a forced open status, and one is pending. The pending file stays
 * hidden until the runtime flag CrashReportsMoved is set, either by the mover service or by hand.
 * Each harness starts its own service thread, and Connect gives a fresh connection that keeps the
 * same runtime state.
 */
#include <gtest/gtest.h>

#include "afc_client.h"
#include "service_harness.h"
#include "services/service_names.h"

namespace devicesim {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::AFCClient;
using testing::AFCReply;
using testing::ServiceHarness;

// Operation codes as they travel in the header's operation word; replies come back as kStatus,
// kData or kOpenResult.
constexpr uint64_t kStatus = 1, kData = 2, kReadDir = 3, kFileInfo = 10, kOpen = 13, kOpenResult = 14, kRead = 15,
                   kClose = 20;
// 1048576 bytes, the read size asked for per request; the large file is exactly two of these.
constexpr uint64_t kChunk = 1 << 20;

Dictionary reports() {
  // The first file's size, 2 * kChunk = 2097152, is what st_size must report. OpenStatus 10 on the
  // retired file is the status its open must answer. The Pending file must stay out of listings
  // until the move.
  Array files{
      Dictionary{{"Path", "/Analytics/Analytics-2024-05-01-093015.ips.ca.synced"},
                 {"Analytics",
                  Dictionary{{"Size", int64_t(2 * kChunk)}, {"Battery", Dictionary{{"CycleCount", int64_t(312)}}}}}},
      Dictionary{{"Path", "/Analytics/Analytics-Daily.plist"}, {"Text", "<plist/>"}},
      Dictionary{{"Path", "/Retired/log-aggregated-2022-01-05-101010.ips"},
                 {"Size", int64_t(300)},
                 {"OpenStatus", int64_t(10)}},
      Dictionary{{"Path", "/Analytics/Analytics-2024-05-02-093015.ips"}, {"Size", int64_t(10)}, {"Pending", true}},
  };
  // Panics is a directory with no files, so it appears only in the root listing.
  return {{"CrashReports", Dictionary{{"Files", files}, {"Directories", Array{"/Panics"}}}}};
}

// Scans the reply strings as key/value pairs at even offsets and returns the first value for key
// in a one-element vector. It returns an empty vector when the key is absent, so a miss still
// compares cleanly in EXPECT_EQ.
std::vector<std::string> info(const AFCReply& reply, const std::string& key) {
  auto strings = reply.Strings();
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    if (strings[i] == key) return {strings[i + 1]};
  }
  return {};
}

TEST(AFCServiceTest, ListsDirectoriesWithDotEntries) {
  ServiceHarness copy(kCrashReportCopy, reports());
  AFCClient afc(copy.client());
  auto root = afc.Call(kReadDir, AFCClient::Path("/"));
  ASSERT_TRUE(root.ok()) << root.error().Text();
  EXPECT_EQ(root->operation, kData);
  // First packet of a new client, so the echoed number is 1.
  EXPECT_EQ(root->number, 1u);
  // Dot entries come first, then the named directories in the expected order.
  EXPECT_EQ(root->Strings(), (std::vector<std::string>{".", "..", "Panics", "Analytics", "Retired"}));
  auto logs = afc.Call(kReadDir, AFCClient::Path("/Analytics"));
  ASSERT_TRUE(logs.ok());
  // Only two files: the Pending one is not yet listed.
  EXPECT_EQ(logs->Strings(), (std::vector<std::string>{".", "..", "Analytics-2024-05-01-093015.ips.ca.synced",
                                                       "Analytics-Daily.plist"}));
}

TEST(AFCServiceTest, FileInformationGivesSizeKindAndTimeFromTheName) {
  ServiceHarness copy(kCrashReportCopy, reports());
  AFCClient afc(copy.client());
  auto file = afc.Call(kFileInfo, AFCClient::Path("/Analytics/Analytics-2024-05-01-093015.ips.ca.synced"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(info(*file, "st_size"), std::vector<std::string>{"2097152"});
  EXPECT_EQ(info(*file, "st_ifmt"), std::vector<std::string>{"S_IFREG"});
  // The nanosecond mtime is the 1714555815 seconds that DateInLogName reads from the name, times
  // 10^9.
  EXPECT_EQ(info(*file, "st_mtime"), std::vector<std::string>{"1714555815000000000"});
  // A relative path with a trailing slash must still resolve to the directory.
  auto dir = afc.Call(kFileInfo, AFCClient::Path("Retired/"));
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(info(*dir, "st_ifmt"), std::vector<std::string>{"S_IFDIR"});
}

TEST(AFCServiceTest, ReadsTwoMebibytesInThreeRequests) {
  ServiceHarness copy(kCrashReportCopy, reports());
  AFCClient afc(copy.client());
  // The Words({1}) prefix puts the open mode word before the path.
  auto open =
      afc.Call(kOpen, AFCClient::Path("/Analytics/Analytics-2024-05-01-093015.ips.ca.synced", AFCClient::Words({1})));
  ASSERT_TRUE(open.ok());
  ASSERT_EQ(open->operation, kOpenResult);
  uint64_t handle = open->Word();
  std::vector<size_t> sizes;
  std::string contents;
  // Four tries at most; the loop stops at the first empty read, which marks end of file.
  for (int i = 0; i < 4; ++i) {
    auto chunk = afc.Call(kRead, AFCClient::Words({handle, kChunk}));
    ASSERT_TRUE(chunk.ok());
    sizes.push_back(chunk->data.size());
    contents.append(chunk->data.begin(), chunk->data.end());
    if (chunk->data.empty()) break;
  }
  // 2097152 bytes come as two full chunks plus a final empty read, so three requests.
  EXPECT_EQ(sizes, (std::vector<size_t>{kChunk, kChunk, 0}));
  EXPECT_NE(contents.find("\"last_value_CycleCount\":312"), std::string::npos);
  auto close = afc.Call(kClose, AFCClient::Words({handle}));
  ASSERT_TRUE(close.ok());
  EXPECT_EQ(close->operation, kStatus);
  EXPECT_EQ(close->Word(), 0u);
}

TEST(AFCServiceTest, StatusErrorsLeaveTheConnectionUsable) {
  ServiceHarness copy(kCrashReportCopy, reports());
  AFCClient afc(copy.client());
  struct Case {
    uint64_t op;
    std::vector<uint8_t> payload;
    uint64_t status;
  };
  // Each case expects a kStatus reply whose first header word is the given code, for example 8 for
  // a missing path and 7 for the unknown handle 77.
  const Case cases[] = {
      {kOpen, AFCClient::Path("/Analytics/missing.ips", AFCClient::Words({1})), 8},
      {kOpen, AFCClient::Path("/Retired/log-aggregated-2022-01-05-101010.ips", AFCClient::Words({1})), 10},
      {kOpen, AFCClient::Path("/Analytics", AFCClient::Words({1})), 9},
      {kOpen, AFCClient::Path("/Analytics/Analytics-Daily.plist", AFCClient::Words({3})), 10},  // not read-only
      {kReadDir, AFCClient::Path("/Nowhere"), 8},
      {kFileInfo, AFCClient::Path("/Analytics/Analytics-2024-05-02-093015.ips"), 8},  // not moved yet
      {kRead, AFCClient::Words({77, kChunk}), 7},
      {99, {}, 6},
  };
  for (const Case& c : cases) {
    auto reply = afc.Call(c.op, c.payload);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->operation, kStatus) << "op " << c.op;
    EXPECT_EQ(reply->Word(), c.status) << "op " << c.op;
    // Even error replies echo the request's packet number.
    EXPECT_EQ(reply->number, afc.number());
  }
  auto listing = afc.Call(kReadDir, AFCClient::Path("/Retired"));
  ASSERT_TRUE(listing.ok());
  // "." and ".." plus the single retired file, showing the connection still answers after every
  // error.
  EXPECT_EQ(listing->Strings().size(), 3u);
}

TEST(AFCServiceTest, WrongReplyFaultAnswersWithTheNextPacketNumber) {
  Faults faults;
  faults.wrongReplyOn = "ReadDir";
  ServiceHarness copy(kCrashReportCopy, reports(), faults);
  AFCClient afc(copy.client());
  // FileInfo is not the faulted request, so its reply keeps number 1.
  auto info = afc.Call(kFileInfo, AFCClient::Path("/"));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->number, 1u);
  auto listing = afc.Call(kReadDir, AFCClient::Path("/"));
  ASSERT_TRUE(listing.ok());
  // The ReadDir request went out as packet 2, but the fault answers it with number 3.
  EXPECT_EQ(listing->number, 3u);
}

TEST(AFCServiceTest, TheMoverSaysPingAndBringsPendingReportsIntoView) {
  Dictionary profile = reports();
  ServiceHarness mover(kCrashReportMover, profile);
  // The mover is expected to send exactly these four bytes and nothing else.
  std::vector<uint8_t> ping(4);
  ASSERT_TRUE(base::ReadFull(mover.client(), ping).ok());
  EXPECT_EQ(std::string(ping.begin(), ping.end()), "ping");
  // Disconnect joins the service thread, so the runtime flag is read only after the handler has
  // finished.
  mover.Disconnect();
  EXPECT_TRUE(plistx::Bool(plistx::Get(mover.runtime(), "CrashReportsMoved")));

  Faults failing;
  failing.moverFails = true;
  ServiceHarness silent(kCrashReportMover, profile, failing);
  std::vector<uint8_t> nothing(4);
  // With moverFails the service closes without writing, so the read hits end of stream.
  auto read = base::ReadFull(silent.client(), nothing);
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(base::Is(read.error(), base::ErrEOF));
  silent.Disconnect();
  EXPECT_FALSE(plistx::Bool(plistx::Get(silent.runtime(), "CrashReportsMoved")));
}

TEST(AFCServiceTest, PendingReportsAppearOnceMoved) {
  ServiceHarness copy(kCrashReportCopy, reports());
  AFCClient before(copy.client());
  auto listed = before.Call(kReadDir, AFCClient::Path("/Analytics"));
  ASSERT_TRUE(listed.ok());
  // Dot entries and the two visible files.
  EXPECT_EQ(listed->Strings().size(), 4u);
  copy.runtime()["CrashReportsMoved"] = true;  // what the mover leaves behind
  // Connect ends the old connection and opens a new one on the same runtime, so the new handler
  // sees the flag set above.
  copy.Connect();
  AFCClient after(copy.client());
  auto moved = after.Call(kReadDir, AFCClient::Path("/Analytics"));
  ASSERT_TRUE(moved.ok());
  // One more entry: the Pending file is now listed.
  EXPECT_EQ(moved->Strings().size(), 5u);
}

}  // namespace
}  // namespace devicesim
