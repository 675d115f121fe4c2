/*
 * Holds what the command line decides: the simulator's configuration, the device to open and
 * whether help was asked for. parse_options fills it, and the usage text describes the same
 * options to the user.
 */
#pragma once
// The simulator's command line.
#include <span>
#include <string>
#include <string_view>

#include "sim/simulator.h"

namespace rx::sim {

// parse_options assigns a default-constructed Options before reading arguments, so the
// initialisers here and in SimulatorConfig are the defaults of the command line.
struct Options {
  SimulatorConfig config;
  std::string device;  // empty: a new pseudo-terminal
  bool help = false;
};

// Adjacent literals join into one string, so each line needs its own \n. The limits and defaults
// are written out by hand and must be changed together with the parser and the configuration.
inline constexpr std::string_view kUsage =
    "usage: rxsim [--channels 6|8] [--link-unit] [--noise] [--corrupt N] [--silent] [--nmea]\n"
    "             [--seed N] [--verbose] [DEVICE]\n"
    "Simulates a GPS receiver speaking the binary frame protocol. Without DEVICE it opens a\n"
    "pseudo-terminal and prints its device path as the first line; with DEVICE (a serial\n"
    "line) it speaks there at 9600 baud, 8-N-1. It runs until SIGINT or SIGTERM.\n"
    "  --channels 6|8  tracking channels (default 6)\n"
    "  --link-unit     a link unit: a six-channel receiver that also answers the P and R\n"
    "                  families and reports its position with Rw every second\n"
    "  --noise         random bytes between frames\n"
    "  --corrupt N     every Nth frame with a wrong checksum\n"
    "  --silent        answer nothing at all\n"
    "  --nmea          start in NMEA text output at 4800 baud until the switch sentence\n"
    "  --seed N        seed of the noise (default 1)\n"
    "  --verbose       list received frames and line changes on stderr\n";

// False with a one-line reason for a command line it cannot take.
bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error);

}  // namespace rx::sim
