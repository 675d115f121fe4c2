#pragma once
// The simulator's command line.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/usage_rows.h"
#include "sim/simulator.h"

namespace rx::sim {

struct Options {
  SimulatorConfig config;
  std::string device;  // empty: a new pseudo-terminal
  bool help = false;
  bool version = false;
};

// The options, as --help prints them and the man page lists them.
inline constexpr UsageRow kOptionRows[] = {
    {"--channels 6|8", "tracking channels (default 6)"},
    {"--link-unit",
     "a link unit: a six-channel receiver that also answers the P and R "
     "families and reports its position with Rw every second"},
    {"--noise", "random bytes between frames"},
    {"--corrupt N", "every Nth frame with a wrong checksum"},
    {"--silent", "answer nothing at all"},
    {"--nmea", "start in NMEA text output at 4800 baud until the switch sentence"},
    {"--gps-time",
     "the clock keeps the machine's UTC, as a receiver with satellites in view "
     "does: the console's time and date do not move it (for time service)"},
    {"--seed N", "seed of the noise (default 1)"},
    {"--verbose", "list received frames and line changes on stderr"},
    {"-h, --help", "this text"},
    {"--version", "the program's name and version"},
};

// --help: the synopsis, what the simulator does and the options.
void print_usage(std::FILE* out);

// False with a one-line reason for a command line it cannot take.
bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error);

}  // namespace rx::sim
