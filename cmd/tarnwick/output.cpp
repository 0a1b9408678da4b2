#include "output.h"

#include <unistd.h>

#include <cstdio>

#include "base/write_file.h"

namespace cli {

base::Status WriteStdout(std::string_view text) {
  // Straight to the descriptor: a buffered stream would only fail later, at
  // exit, where the error could no longer change the exit status.
  std::fflush(stdout);
  return base::WriteAll(STDOUT_FILENO, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void PrintErr(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace cli
