/*
 * Connects the simulator to a terminal line, either a new pseudo-terminal or a serial device, both
 * raw and non-blocking. After one of the open functions has filled the Line, run_on_line loops:
 * advance the simulator, settle the speeds, write pending output, then wait for input, a signal or
 * the next due time. On a pseudo-terminal a speed mismatch is imitated by dropping bytes in both
 * directions; on a device the driver is set to the receiver's speed instead. The loop leaves the
 * line open when it returns.
 */
#include "sim/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/termios_speeds.h"

namespace rx::sim {
namespace {

// A closed console end makes poll report a hangup at once, so without this pause the loop would
// spin.
constexpr int kHangupPauseMs = 50;
constexpr size_t kReadChunk = 512;

double utc_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A rate the driver does not offer is taken as 9600.
speed_t speed_of_baud(int baud) {
  return termios_speed(baud).value_or(B9600);
}

bool set_raw(int fd, int baud) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  // With VMIN and VTIME both 0 a read returns at once, with 0 bytes when nothing is waiting.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed_of_baud(baud));
  cfsetospeed(&t, speed_of_baud(baud));
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Reads errno, so it must run before close or another call that can change it.
std::string describe(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

int baud_of_speed(unsigned speed_code) {
  // A terminal's own default, beside the driver's rates.
  if (speed_code == B38400) return 38400;
  return baud_of_termios_speed(static_cast<speed_t>(speed_code));
}

// On Linux the master reports the settings of the terminal's other end, which is how the speed
// chosen by the console is seen.
int peer_baud(int master_fd) {
  termios t{};
  if (tcgetattr(master_fd, &t) != 0) return 0;
  return baud_of_speed(static_cast<unsigned>(cfgetospeed(&t)));
}

bool open_pseudo_terminal(Line& line, std::string& error) {
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = describe("cannot open", "a pseudo-terminal");
    return false;
  }
  std::array<char, 128> name{};
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name.data(), name.size()) != 0) {
    error = describe("cannot set up", "the pseudo-terminal");
    ::close(fd);
    return false;
  }
  // Filled in before set_raw so that close_line can release the descriptor if that fails.
  line = Line{fd, true, name.data(), kBinaryBaud};
  if (!set_raw(fd, kBinaryBaud)) {
    error = describe("cannot configure", line.path);
    close_line(line);
    return false;
  }
  return true;
}

bool open_device(Line& line, const std::string& path, int baud, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = describe("cannot open", path);
    return false;
  }
  line = Line{fd, false, path, baud};
  if (!set_raw(fd, baud)) {
    error = describe("cannot configure", path);
    close_line(line);
    return false;
  }
  // Drops bytes queued before the new settings took effect.
  tcflush(fd, TCIOFLUSH);
  return true;
}

void close_line(Line& line) {
  if (line.fd >= 0) ::close(line.fd);
  line.fd = -1;
}

namespace {

// The signal waiting on the signalfd: true when it ends the loop, false for SIGUSR1,
// which is answered with the frames sent so far.
bool take_stop_signal(const Simulator& sim, int stop_fd) {
  // A failed or short read also counts as a stop, so a broken stop_fd cannot keep the loop
  // running.
  signalfd_siginfo info{};
  if (::read(stop_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return true;
  if (info.ssi_signo != SIGUSR1) return true;
  print_sent_frames(sim, stderr);
  std::fflush(stderr);
  return false;
}

}  // namespace

// Returns 0 after a stop signal and 1 when poll fails, other than by interruption, or the line's
// descriptor is invalid.
int run_on_line(Simulator& sim, Line& line, int stop_fd) {
  std::array<uint8_t, kReadChunk> chunk{};
  bool hung_up = false;  // the console has its end closed
  bool reported_closed = false;
  int reported_bauds = 0;  // console and receiver speeds last reported
  // Called on every turn for a pseudo-terminal, so it prints only changes, and no speeds while the
  // console is closed.
  auto report = [&](bool closed, int baud) {
    if (sim.log == nullptr) return;
    if (closed != reported_closed)
      std::fprintf(sim.log, "rxsim: console %s the line\n", closed ? "closed" : "opened");
    const int bauds = baud * 100000 + line_baud(sim);
    if (!closed && bauds != reported_bauds) {
      std::fprintf(sim.log, "rxsim: console at %d baud, receiver at %d%s\n", baud, line_baud(sim),
                   baud == line_baud(sim) ? "" : ": bytes are lost");
      reported_bauds = bauds;
    }
    reported_closed = closed;
  };
  for (;;) {
    double now = utc_now();
    tick(sim, now);
    if (!line.pseudo_terminal && line.applied_baud != line_baud(sim)) {
      // The receiver changed its own speed (left the text mode): follow on the device.
      tcdrain(line.fd);
      // The drain above lets bytes already written leave at the old speed. applied_baud moves only
      // on success, so a failed change is tried again next turn.
      if (set_raw(line.fd, line_baud(sim))) line.applied_baud = line_baud(sim);
    }
    const int console_baud = line.pseudo_terminal ? peer_baud(line.fd) : line_baud(sim);
    const bool speeds_match = console_baud == line_baud(sim);
    if (line.pseudo_terminal) report(hung_up, console_baud);

    // Send what is pending; on a line nobody can hear it is lost.
    if (!pending_output(sim).empty()) {
      if (hung_up || !speeds_match) {
        consume_output(sim, pending_output(sim).size());
      } else {
        const auto out = pending_output(sim);
        // A write may take only part; the rest stays pending and is tried again on a later turn.
        const ssize_t n = ::write(line.fd, out.data(), out.size());
        if (n > 0) {
          consume_output(sim, static_cast<size_t>(n));
        } else if (n < 0 && errno == EIO) {
          hung_up = true;
        }
      }
    }

    // Rounded up so that poll does not wake just before the due time: 12.3 ms becomes 13. An
    // overdue wakeup still waits 1 ms.
    int timeout_ms = static_cast<int>(std::ceil((next_wakeup(sim, now) - now) * 1000.0));
    timeout_ms = timeout_ms < 1 ? 1 : (timeout_ms > 1000 ? 1000 : timeout_ms);
    if (hung_up) {
      // Only stop_fd is watched during the pause. The line is then polled without waiting, and a
      // console still closed sets hung_up again for the next turn.
      pollfd stop{stop_fd, POLLIN, 0};
      if (::poll(&stop, 1, kHangupPauseMs) > 0 && take_stop_signal(sim, stop_fd)) return 0;
      hung_up = false;  // look at the line again
      timeout_ms = 0;
    }
    // POLLOUT is asked for only with output pending; an idle line is nearly always writable and
    // would wake poll at once.
    std::array<pollfd, 2> fds{
        {{line.fd, static_cast<short>(POLLIN | (pending_output(sim).empty() ? 0 : POLLOUT)), 0},
         {stop_fd, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if ((fds[1].revents & POLLIN) && take_stop_signal(sim, stop_fd)) return 0;
    const short events = fds[0].revents;
    // Input is handled before a hangup, so bytes sent just before the console closed are still
    // read.
    if (events & POLLIN) {
      const ssize_t n = ::read(line.fd, chunk.data(), chunk.size());
      if (n > 0) {
        // The wait may have lasted up to a second, so the time is read afresh, and so is the
        // console's speed below.
        now = utc_now();
        // Bytes at another speed arrive as garbage: drop them.
        if (!line.pseudo_terminal || peer_baud(line.fd) == line_baud(sim)) {
          receive_bytes(sim, std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)), now);
        }
      } else if (n == 0 || (n < 0 && errno == EIO)) {
        hung_up = true;
      }
    } else if (events & (POLLHUP | POLLERR)) {
      hung_up = true;
    }
    if (events & POLLNVAL) return 1;
  }
}

}  // namespace rx::sim
