#include "output.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "base/write_file.h"

namespace cli {
namespace {

// Station mode inspects several phones at once: one text at a time goes
// out, so that lines of two inspections never mix.
std::mutex& outputMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

base::Status WriteStdout(std::string_view text) {
  const std::lock_guard lock(outputMutex());
  // Straight to the descriptor: a buffered stream would only fail later, at
  // exit, where the error could no longer change the exit status.
  std::fflush(stdout);
  return base::WriteAll(STDOUT_FILENO, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void PrintErr(std::string_view text) {
  const std::lock_guard lock(outputMutex());
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace cli
