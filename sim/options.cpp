/*
 * Reads the command line into an Options value and prints the usage text. parse_options starts
 * from defaults, walks the arguments once from left to right and stops at the first one it cannot
 * take, returning false with a message in error; options set before that point stay set. A
 * repeated option keeps its last value. Parsing opens and prints nothing, so acting on help,
 * version or the device is left to the caller.
 */
#include "sim/options.h"

#include <charconv>

namespace rx::sim {
namespace {

bool parse_number(std::string_view text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end check is what refuses 12x.
  // Empty text and numbers too large for long fail through ec.
  return ec == std::errc() && ptr == end;
}

}  // namespace

void print_usage(std::FILE* out) {
  std::fputs(
      "usage: rxsim [--channels 6|8] [--link-unit] [--noise] [--corrupt N] [--corrupt-random N]\n"
      "             [--silent] [--nmea] [--gps-time] [--seed N] [--verbose] [--summary]\n"
      "             [--ranging-errors] [DEVICE]\n"
      "       rxsim --station rtcm3|msm|rtcm2 [--listen PORT]\n"
      "Simulates a GPS receiver speaking the binary frame protocol. Without DEVICE it opens a\n"
      "pseudo-terminal and prints its device path as the first line; with DEVICE (a serial\n"
      "line) it speaks there at 9600 baud, 8-N-1. It runs until SIGINT or SIGTERM.\n",
      out);
  print_usage_rows(out, kOptionRows, 18);
}

bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error) {
  options = Options{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    auto value = [&](long& out) {
      if (i + 1 >= args.size()) {
        error = std::string(a) + " needs a value";
        return false;
      }
      // The index moves on here, so the loop does not take the value for an argument of its own:
      // in --corrupt -5 the -5 reaches the range check instead of being an unknown option.
      if (!parse_number(args[++i], out)) {
        error = std::string(a) + ": not a number: " + std::string(args[i]);
        return false;
      }
      return true;
    };
    long n = 0;
    if (a == "--version") {
      // Parsing goes on after version or help, so a bad argument later on still makes the call
      // fail.
      options.version = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--channels") {
      if (!value(n)) return false;
      if (n != 6 && n != 8) {
        error = "--channels takes 6 or 8";
        return false;
      }
      options.config.channels = static_cast<int>(n);
    } else if (a == "--corrupt") {
      if (!value(n)) return false;
      if (n < 1 || n > 1000000) {
        error = "--corrupt takes a count of at least 1";
        return false;
      }
      options.config.corrupt_every = static_cast<int>(n);
    } else if (a == "--corrupt-random") {
      if (!value(n)) return false;
      if (n < 1 || n > 1000000) {
        error = "--corrupt-random takes a count of at least 1";
        return false;
      }
      options.config.corrupt_random = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(n)) return false;
      // Any number that fits a long is taken and reduced modulo 2^32, so -1 gives 4294967295.
      options.config.seed = static_cast<uint32_t>(n);
    } else if (a == "--noise") {
      options.config.noise = true;
    } else if (a == "--silent") {
      options.config.silent = true;
    } else if (a == "--verbose" || a == "-v") {
      options.config.verbose = true;
    } else if (a == "--summary") {
      options.summary = true;
    } else if (a == "--nmea") {
      options.config.nmea = true;
    } else if (a == "--link-unit") {
      options.config.link_unit = true;
    } else if (a == "--gps-time") {
      options.config.gps_time = true;
    } else if (a == "--ranging-errors") {
      options.config.ranging_errors = true;
    } else if (a == "--station") {
      if (i + 1 >= args.size()) {
        error = "--station needs a format";
        return false;
      }
      const std::string_view f = args[++i];
      if (f == "rtcm3") {
        options.station = StationFormat::rtcm3;
      } else if (f == "msm") {
        options.station = StationFormat::rtcm3_msm;
      } else if (f == "rtcm2") {
        options.station = StationFormat::rtcm2;
      } else {
        error = "--station takes rtcm3, msm or rtcm2";
        return false;
      }
    } else if (a == "--listen") {
      if (!value(n)) return false;
      // The range is checked before the value is narrowed to 16 bits, where 65536 would turn into
      // 0.
      if (n < 1 || n > 65535) {
        error = "--listen takes a port 1..65535";
        return false;
      }
      options.listen_port = static_cast<uint16_t>(n);
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + std::string(a);
      return false;
    } else if (options.device.empty()) {
      // An empty device means none has been named yet, so a second name falls through to the error
      // below.
      options.device = std::string(a);
    } else {
      error = "more than one device: " + std::string(a);
      return false;
    }
  }
  // Checked after the loop so that the two options clash in whichever order they were given.
  if (options.config.link_unit && options.config.channels == 8) {
    error = "--link-unit has six channels: leave out --channels 8";
    return false;
  }
  return true;
}

}  // namespace rx::sim
