#pragma once
// The command line of the console programs: --help and --version.
#include <cstdio>
#include <span>

#include "console/edition.h"
#include "platform/usage_rows.h"

namespace rx {

// What the command line asks for: run the console, or print and end with `status`.
struct CommandLine {
  bool run = true;
  int status = 0;
};

// The rows that --help prints and the man pages are made from.
std::span<const UsageRow> console_option_rows();
std::span<const UsageRow> console_environment_rows();
std::span<const UsageRow> console_key_rows();

// Reads the arguments; --help and --version print to `out`, anything else that is not
// understood prints a line to `err`. Neither touches the terminal or a port.
CommandLine read_command_line(const Edition& edition, int argc, const char* const* argv,
                              std::FILE* out, std::FILE* err);

}  // namespace rx
