// The one file writer: a file is replaced whole or left as it was, private
// files are private, and a symbolic link at the target is replaced rather
// than followed.
#include "base/write_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace base {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class WriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarnwick-write-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // The names in the folder: a temporary file left behind would show here.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(m_dir)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path m_dir;
};

TEST_F(WriteFileTest, ReplacesTheFileWholeWithTheGivenPermissions) {
  const std::string path = m_dir / "phone.capture";
  ASSERT_TRUE(WriteFile(path, std::string_view("old contents")).ok());
  ASSERT_TRUE(WriteFile(path, std::string_view("new")).ok());
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFile(path, std::string_view("shared"), 0644).ok());
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, static_cast<fs::perms>(0644));
  EXPECT_EQ(names(), std::vector<std::string>{"phone.capture"});
}

TEST_F(WriteFileTest, SymbolicLinkIsReplacedNotFollowed) {
  const fs::path victim = m_dir / "elsewhere";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, m_dir / "link.capture");
  ASSERT_TRUE(WriteFile(m_dir / "link.capture", std::string_view("capture")).ok());
  EXPECT_EQ(readFile(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(m_dir / "link.capture"));
  EXPECT_EQ(readFile(m_dir / "link.capture"), "capture");
}

// A file-size limit stops the write half way: the old file stays whole and
// the half-written temporary file goes.
TEST_F(WriteFileTest, FailedWriteLeavesTheOldFileWhole) {
  const std::string path = m_dir / "x.capture";
  const std::string old(3000, 'o');
  ASSERT_TRUE(WriteFile(path, old).ok());

  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Status written = WriteFile(path, std::string(5000, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().Text(), "write " + path + ": File too large");
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(names(), std::vector<std::string>{"x.capture"});
}

TEST_F(WriteFileTest, WhatCannotBeReplacedIsSaid) {
  const std::string missing = m_dir / "no" / "such" / "x.capture";
  EXPECT_EQ(WriteFile(missing, std::string_view("x")).error().Text(),
            "open " + missing + ": No such file or directory");
  EXPECT_EQ(WriteFile("/dev/null", std::string_view("x")).error().Text(), "write /dev/null: not a regular file");
  EXPECT_EQ(WriteFile(m_dir, std::string_view("x")).error().Text(), "write " + m_dir.string() + ": not a regular file");
}

}  // namespace
}  // namespace base
