#pragma once
// A pseudo-terminal whose slave plays the serial device and whose master plays the
// receiver at the other end of the cable.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "support/scoped_env.h"

namespace rx::testing {

using Bytes = std::vector<uint8_t>;

inline int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) == 0) slave_path_ = name;
  }
  ~Pty() { close_master(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }
  int master() const { return master_; }

  // The receiver's end goes away: the slave side sees a hang-up.
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Sends the bytes; false when they could not all be written within the time-out.
  bool send(const Bytes& bytes, int timeout_ms = 2000) {
    size_t done = 0;
    const int64_t deadline = now_ms() + timeout_ms;
    while (done < bytes.size() && now_ms() < deadline) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      } else {
        pollfd entry{master_, POLLOUT, 0};
        poll(&entry, 1, 20);
      }
    }
    return done == bytes.size();
  }

  // What the console sent, up to n bytes or until the time-out.
  Bytes receive(size_t n, int timeout_ms = 2000) {
    Bytes got;
    const int64_t deadline = now_ms() + timeout_ms;
    while (got.size() < n && now_ms() < deadline) {
      uint8_t buffer[4096];
      ssize_t r = ::read(master_, buffer, std::min(sizeof buffer, n - got.size()));
      if (r > 0) {
        got.insert(got.end(), buffer, buffer + r);
      } else {
        pollfd entry{master_, POLLIN, 0};
        poll(&entry, 1, static_cast<int>(std::max<int64_t>(deadline - now_ms(), 1)));
      }
    }
    return got;
  }

  // Reads and drops whatever the console sent.
  size_t drain() {
    size_t total = 0;
    uint8_t buffer[4096];
    for (ssize_t r; (r = ::read(master_, buffer, sizeof buffer)) > 0;) total += r;
    return total;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

// Waits (without spinning) until the port has a byte or the time-out passes.
inline bool wait_for_bytes(SerialPort& port, int timeout_ms = 2000) {
  const int64_t deadline = now_ms() + timeout_ms;
  while (port.bytes_waiting() == 0) {
    const int64_t left = deadline - now_ms();
    if (left <= 0 || port.poll_fd() < 0) return false;
    pollfd entry{port.poll_fd(), POLLIN, 0};
    poll(&entry, 1, static_cast<int>(left));
  }
  return true;
}

// Reads n bytes from the port, waiting for them as they come.
inline Bytes read_bytes(SerialPort& port, size_t n, int timeout_ms = 2000) {
  Bytes got;
  while (got.size() < n && wait_for_bytes(port, timeout_ms)) {
    for (int b; got.size() < n && (b = port.read_byte()) >= 0;)
      got.push_back(static_cast<uint8_t>(b));
  }
  return got;
}

}  // namespace rx::testing
