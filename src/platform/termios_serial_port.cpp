// The serial port on a termios device (a serial adapter, or a pseudo-terminal of the
// receiver simulator).
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/serial_notices.h"
#include "platform/serial_port.h"
#include "platform/termios_speeds.h"

namespace rx {

namespace {

constexpr size_t kReadAheadSize = 4096;

bool speed_of_baud(int baud, speed_t& speed) {
  const std::optional<speed_t> found = termios_speed(baud);
  if (found) speed = *found;
  return found.has_value();
}

// Raw 8-N-1 without flow control. VMIN 1 makes a non-blocking read report "nothing
// yet" as EAGAIN, so that a read of 0 bytes can only mean a hang-up.
bool apply_line(int fd, int baud) {
  speed_t speed = B9600;
  if (!speed_of_baud(baud, speed)) {
    errno = EINVAL;
    return false;
  }
  termios line{};
  if (tcgetattr(fd, &line) != 0) return false;
  cfmakeraw(&line);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  line.c_cflag |= CS8 | CLOCAL | CREAD;
  line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0) return false;
  return tcsetattr(fd, TCSANOW, &line) == 0;
}

std::string error_text(int error) {
  char buffer[128];
  return strerror_r(error, buffer, sizeof buffer);
}

// The group that may use the device, when the device gives its group read and write
// access and the group is not root's; otherwise empty.
std::string access_group_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || status.st_gid == 0) return {};
  if ((status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return {};
  group entry{};
  group* found = nullptr;
  std::array<char, 1024> buffer{};
  if (getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return {};
  }
  return found->gr_name;
}

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool hung_up(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

class TermiosSerialPort final : public SerialPort {
 public:
  explicit TermiosSerialPort(const SerialPortOptions& options) : options_(options) {}
  ~TermiosSerialPort() override { release(); }
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  void open(int port) override {
    if (fd_ >= 0 && port == port_) return;  // already open: the line settings follow
    const bool keep_trying = lost_ && port == port_;
    release();
    port_ = port;
    path_ = com_device_path(port);
    lost_ = false;
    int error = 0;
    fd_ = open_device(error);
    if (fd_ >= 0) {
      ever_opened_ = true;
      return;
    }
    closed_reason_ = open_failure_reason(error);
    notice_ = open_failure_notice(port_, path_, error,
                                  error == EACCES || error == EPERM ? access_group_of(path_) : "");
    // A device that was lost stays wanted, and so does one not plugged in yet (or held by
    // another program, or not yet open to this user): maintain() opens it when it can.
    // A path that is no serial device stays what it is.
    lost_ = keep_trying || error != ENOTTY;
  }

  void close() override {
    release();
    lost_ = false;
    closed_reason_ = "closed";
  }

  void set_line(int baud) override {
    speed_t speed = B9600;
    if (!speed_of_baud(baud, speed)) {
      if (port_ >= 0) notice_ = line_setting_notice(port_, path_, baud, "rate not supported");
      return;
    }
    baud_ = baud;
    if (fd_ < 0) return;
    if (apply_line(fd_, baud)) return;
    const int error = errno;
    if (error == EIO || error == ENXIO || error == ENODEV) {
      lose(error_text(error));
    } else {
      notice_ = line_setting_notice(port_, path_, baud, error_text(error));
    }
  }

  void flush_input() override {
    discard_read_ahead();
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
  }

  // Bytes read ahead, plus those the device still held when the last chunk filled the
  // read-ahead buffer: never more than can be read, and not 0 while a byte is there.
  size_t bytes_waiting() override {
    if (ahead_begin_ == ahead_end_ && !fill()) return 0;
    return ahead_end_ - ahead_begin_ + kernel_waiting_;
  }

  int read_byte() override {
    if (ahead_begin_ == ahead_end_ && !fill()) return -1;
    return ahead_[ahead_begin_++];
  }

  size_t read_bytes(std::span<uint8_t> out) override {
    size_t n = 0;
    while (n < out.size() && (ahead_begin_ != ahead_end_ || fill())) {
      const size_t chunk = std::min(out.size() - n, ahead_end_ - ahead_begin_);
      std::copy_n(ahead_.begin() + static_cast<ptrdiff_t>(ahead_begin_), chunk,
                  out.begin() + static_cast<ptrdiff_t>(n));
      ahead_begin_ += chunk;
      n += chunk;
    }
    return n;
  }

  SendResult send_byte(uint8_t byte) override {
    if (fd_ < 0) return SendResult::port_closed;
    const int64_t deadline = monotonic_ms() + options_.send_timeout_ms;
    bool hang_up_seen = false;
    for (;;) {
      const ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return SendResult::sent;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        lose(error_text(errno));
        return SendResult::port_closed;
      }
      if (hang_up_seen) {
        lose("hung up");
        return SendResult::port_closed;
      }
      // The output queue is full: wait for room until the deadline.
      const int64_t remaining = deadline - monotonic_ms();
      if (remaining <= 0) return SendResult::timed_out;
      pollfd entry{fd_, POLLOUT, 0};
      const int ready = poll(&entry, 1, static_cast<int>(remaining));
      if (ready == 0) return SendResult::timed_out;
      if (ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hang_up_seen = true;
    }
  }

  int poll_fd() const override { return fd_; }

  std::string take_notice() override { return std::exchange(notice_, std::string()); }

  std::string not_open_notice() const override {
    if (fd_ >= 0) return {};
    if (port_ < 0) return "no serial port has been opened";
    return rx::not_open_notice(port_, path_, closed_reason_);
  }

  void maintain() override {
    if (!lost_) return;
    struct stat status {};
    if (stat(path_.c_str(), &status) != 0) return;
    int error = 0;
    const int fd = open_device(error);
    if (fd < 0) return;  // tried again in a second, silently
    if (hung_up(fd)) {
      // The path is back but the device behind it is still gone.
      release_fd(fd);
      return;
    }
    fd_ = fd;
    lost_ = false;
    notice_ = ever_opened_ ? device_back_notice(port_, path_, baud_)
                           : device_found_notice(port_, path_, baud_);
    ever_opened_ = true;
  }

 private:
  // Opens the device for exclusive use with the current line settings; -1 and the
  // errno of the failing step otherwise.
  int open_device(int& error) const {
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return -1;
    }
    // flock keeps out another console even when it runs as root (which TIOCEXCL does
    // not); TIOCEXCL keeps out other programs that open the tty without locking it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || !apply_line(fd, baud_)) {
      error = errno;
      ::close(fd);
      return -1;
    }
    return fd;
  }

  static void release_fd(int fd) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);  // also drops the flock
  }

  void release() {
    if (fd_ >= 0) release_fd(fd_);
    fd_ = -1;
    discard_read_ahead();
  }

  // The device disappeared: closed, one notice, and no descriptor to wait on, so the
  // idle console does not spin on a hung-up descriptor.
  void lose(const std::string& reason) {
    release();
    lost_ = true;
    closed_reason_ = "device lost: " + reason;
    notice_ = device_lost_notice(port_, path_, reason);
  }

  void discard_read_ahead() {
    ahead_begin_ = ahead_end_ = 0;
    kernel_waiting_ = 0;
  }

  // Reads the next chunk into the empty read-ahead buffer; false when nothing came.
  bool fill() {
    if (fd_ < 0) return false;
    discard_read_ahead();
    ssize_t n = 0;
    do {
      n = ::read(fd_, ahead_.data(), ahead_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      ahead_end_ = static_cast<size_t>(n);
      int more = 0;
      if (ahead_end_ == ahead_.size() && ioctl(fd_, FIONREAD, &more) == 0 && more > 0) {
        kernel_waiting_ = static_cast<size_t>(more);
      }
      return true;
    }
    if (n == 0) {
      lose("hung up");
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      lose(error_text(errno));
    }
    return false;
  }

  SerialPortOptions options_;
  int fd_ = -1;
  int port_ = -1;
  std::string path_;
  int baud_ = 9600;
  bool lost_ = false;
  bool ever_opened_ = false;
  std::string closed_reason_;  // why fd_ is not open
  std::string notice_;
  std::array<uint8_t, kReadAheadSize> ahead_{};
  size_t ahead_begin_ = 0;
  size_t ahead_end_ = 0;
  size_t kernel_waiting_ = 0;
};

}  // namespace

std::string com_device_path(int port) {
  if (port != 0 && port != 1) return {};
  const char* value = std::getenv(port == 0 ? "RXCONSOLE_COM1" : "RXCONSOLE_COM2");
  if (value != nullptr && *value != '\0') return value;
  return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

bool serial_service_available() {
  for (int port = 0; port < 2; ++port) {
    const std::string name = com_device_path(port);
    if (serial_port_kind(name) != SerialPortKind::device) return true;
    if (access(name.c_str(), F_OK) == 0) return true;
  }
  return false;
}

std::unique_ptr<SerialPort> make_termios_serial_port() {
  return make_termios_serial_port(SerialPortOptions{});
}

std::unique_ptr<SerialPort> make_termios_serial_port(const SerialPortOptions& options) {
  return std::make_unique<TermiosSerialPort>(options);
}

}  // namespace rx
