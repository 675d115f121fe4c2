#pragma once
// rxlog: captures and all-frames logs turned into the console's data logs, a GPX track
// and JSON Lines, without a terminal or a receiver.
#include <cstdio>

namespace rx {

// The whole program; returns the exit status (0, or 1 after any error).
int rxlog_main(int argc, char** argv);

// The text of --help.
void print_rxlog_usage(std::FILE* out);

}  // namespace rx
