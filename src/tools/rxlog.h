#pragma once
// rxlog: captures and all-frames logs turned into the console's data logs, a GPX track
// and JSON Lines, without a terminal or a receiver.
#include <cstdio>
#include <span>

#include "platform/usage_rows.h"

namespace rx {

// The whole program; returns the exit status (0, or 1 after any error).
int rxlog_main(int argc, char** argv);

// The text of --help, and the rows of it that the man page is made from.
void print_rxlog_usage(std::FILE* out);
std::span<const UsageRow> rxlog_option_rows();
std::span<const UsageRow> rxlog_environment_rows();

}  // namespace rx
