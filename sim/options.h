#pragma once
// The simulator's command line.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/usage_rows.h"
#include "sim/reference_station.h"
#include "sim/simulator.h"

namespace rx::sim {

struct Options {
  SimulatorConfig config;
  std::string device;  // empty: a new pseudo-terminal
  bool help = false;
  bool version = false;
  StationFormat station = StationFormat::none;  // a reference station instead of a receiver
  uint16_t listen_port = 0;                     // the station's TCP port; 0 standard output
  bool summary = false;                         // the frames sent, by message, on stderr at the end
};

// The options, as --help prints them and the man page lists them.
inline constexpr UsageRow kOptionRows[] = {
    {"--channels 6|8", "tracking channels (default 6)"},
    {"--link-unit",
     "a link unit: a six-channel receiver that also answers the P and R "
     "families and reports its position with Rw every second"},
    {"--noise", "random bytes between frames"},
    {"--corrupt N", "every Nth frame with a wrong checksum"},
    {"--corrupt-random N",
     "on average one frame in N with a wrong checksum, chosen at random from the seed, so "
     "that no message's period lines up with it"},
    {"--silent", "answer nothing at all"},
    {"--nmea", "start in NMEA text output at 4800 baud until the switch sentence"},
    {"--gps-time",
     "the clock keeps the machine's UTC, as a receiver with satellites in view "
     "does: the console's time and date do not move it (for time service)"},
    {"--seed N", "seed of the noise and of the random corruption (default 1)"},
    {"--verbose", "list received frames and line changes on stderr"},
    {"--summary",
     "at the end, one line per message sent on stderr: sent ID FRAMES CORRUPTED (SIGUSR1 "
     "prints the same so far at any time)"},
    {"--ranging-errors",
     "the sky's pseudorange errors (metres, drifting) reach the fixes; correction "
     "messages sent to the receiver take them out again"},
    {"--station rtcm3|msm|rtcm2",
     "a reference station beside the receiver's track, seeing the same sky and errors: "
     "its correction stream once a second (rtcm3: 1006, 1019, 1004; msm: 1006, 1019, "
     "1077; rtcm2: 3, 1)"},
    {"--listen PORT",
     "the station serves its stream to TCP clients on 127.0.0.1:PORT (and lists what "
     "they send on stderr) instead of standard output"},
    {"-h, --help", "this text"},
    {"--version", "the program's name and version"},
};

// --help: the synopsis, what the simulator does and the options.
void print_usage(std::FILE* out);

// False with a one-line reason for a command line it cannot take.
bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error);

}  // namespace rx::sim
