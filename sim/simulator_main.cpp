#include "sim/simulator_main.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "sim/options.h"
#include "sim/serial_line.h"
#include "sim/simulator.h"
#include "sim/station_main.h"

namespace rx::sim {

int simulator_main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!parse_options(args, options, error)) {
    std::fprintf(stderr, "rxsim: %s\n", error.c_str());
    print_usage(stderr);
    return 2;
  }
  if (options.version) {
    std::printf("rxsim %s\n", RX_VERSION);
    return 0;
  }
  if (options.help) {
    print_usage(stdout);
    return 0;
  }

  // SIGINT and SIGTERM become readable on a descriptor, so the loop ends in order;
  // SIGUSR1 too, which asks the receiver's loop for the frames sent so far.
  const int stop_fd = signal_descriptor({SIGINT, SIGTERM, SIGUSR1});
  if (stop_fd < 0) {
    std::perror("rxsim: signals");
    return 1;
  }
  if (options.station != StationFormat::none) {
    const int status = run_station(options.station, options.listen_port, stop_fd);
    ::close(stop_fd);
    return status;
  }
  Line line;
  const int baud = options.config.nmea ? kNmeaBaud : kBinaryBaud;
  const bool opened = options.device.empty() ? open_pseudo_terminal(line, error)
                                             : open_device(line, options.device, baud, error);
  if (!opened) {
    std::fprintf(stderr, "rxsim: %s\n", error.c_str());
    ::close(stop_fd);
    return 1;
  }
  std::printf("%s\n", line.path.c_str());
  std::fflush(stdout);

  auto sim = std::make_unique<Simulator>();
  init_simulator(*sim, options.config);
  const int status = run_on_line(*sim, line, stop_fd);
  if (status != 0) std::fprintf(stderr, "rxsim: line %s failed\n", line.path.c_str());
  if (options.summary) print_sent_frames(*sim, stderr);
  close_line(line);
  ::close(stop_fd);
  return status;
}

}  // namespace rx::sim
