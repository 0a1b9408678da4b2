// tarnwick: inspects an attached iPhone and tells whether it is what it
// claims to be.
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::Run(args);
}
