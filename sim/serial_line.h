#pragma once
// The simulator's end of the serial line: a new pseudo-terminal (whose other end the
// console opens) or a real serial device, and the loop that moves bytes between the
// line and the simulated receiver.
#include <string>

#include "sim/simulator.h"

namespace rx::sim {

struct Line {
  int fd = -1;
  bool pseudo_terminal = false;
  std::string path;      // the device the console opens
  int applied_baud = 0;  // real devices: the speed last set
};

// Opens a pseudo-terminal in raw mode at 9600 baud; `path` names its slave side.
bool open_pseudo_terminal(Line& line, std::string& error);
// Opens a serial device at a baud rate, 8-N-1, raw.
bool open_device(Line& line, const std::string& path, int baud, std::string& error);
void close_line(Line& line);

// Baud rate of a termios speed code, 0 for codes that are not a plain rate.
int baud_of_speed(unsigned speed_code);
// The speed the console has set on its side of a pseudo-terminal (0 if unknown).
int peer_baud(int master_fd);

// Moves bytes until stop_fd becomes readable. On a pseudo-terminal, bytes in both
// directions are lost while the console's line speed differs from the receiver's, as
// they would be garbled on a real line; while the console has the line closed the
// loop only looks again every 50 ms. Returns 0, or 1 after a line error.
// `stop_fd` is a signalfd: SIGUSR1 on it prints the frames sent so far (print_sent_frames)
// on stderr and the loop goes on; any other signal ends it.
int run_on_line(Simulator& sim, Line& line, int stop_fd);

}  // namespace rx::sim
