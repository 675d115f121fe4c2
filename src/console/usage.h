#pragma once
// The command line of the console programs: --help and --version.
#include <cstdio>

#include "console/edition.h"

namespace rx {

// What the command line asks for: run the console, or print and end with `status`.
struct CommandLine {
  bool run = true;
  int status = 0;
};

// Reads the arguments; --help and --version print to `out`, anything else that is not
// understood prints a line to `err`. Neither touches the terminal or a port.
CommandLine read_command_line(const Edition& edition, int argc, const char* const* argv,
                              std::FILE* out, std::FILE* err);

}  // namespace rx
