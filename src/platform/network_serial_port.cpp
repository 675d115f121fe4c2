// Serial ports on the network: raw TCP, and Telnet with the COM port option. The
// connection is made without blocking (the name lookup in the background, a
// non-blocking connect with a time-out), and one that fails or drops is tried again with
// a growing wait, while the console goes on.
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/network_address.h"
#include "platform/network_serial_port.h"
#include "platform/serial_notices.h"
#include "platform/serial_port.h"
#include "platform/telnet_codec.h"

namespace rx {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "scheme" of "scheme://...", or empty when the name is no URL (a device path).
std::string_view scheme_of(std::string_view name) {
  const size_t end = name.find("://");
  if (end == std::string_view::npos || end == 0) return {};
  const std::string_view scheme = name.substr(0, end);
  const bool url_like =
      std::isalpha(static_cast<unsigned char>(scheme.front())) &&
      std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  return url_like ? scheme : std::string_view();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

SerialPortKind serial_port_kind(std::string_view name) {
  const std::string_view scheme = scheme_of(trimmed(name));
  if (scheme.empty()) return SerialPortKind::device;
  if (equal_ignoring_case(scheme, "tcp")) return SerialPortKind::tcp;
  if (equal_ignoring_case(scheme, "rfc2217")) return SerialPortKind::rfc2217;
  return SerialPortKind::unknown_scheme;
}

bool parse_network_address(std::string_view name, NetworkAddress& address, std::string& error) {
  // A blank copied in with the address (a variable set in quotes) is no part of it.
  name = trimmed(name);
  const std::string_view scheme = scheme_of(name);
  if (!scheme.empty() && !equal_ignoring_case(scheme, "tcp") &&
      !equal_ignoring_case(scheme, "rfc2217")) {
    error = "unknown scheme " + std::string(scheme) + "://, not tcp:// or rfc2217://";
    return false;
  }
  const size_t scheme_end = name.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? name : name.substr(scheme_end + 3);
  // A path names nothing on a serial server: said as such, not as a bad port number.
  if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
    const std::string_view path = rest.substr(slash);
    rest = rest.substr(0, slash);
    if (path != "/") {
      error = "no path after the port (" + std::string(path.substr(0, 20)) + ")";
      return false;
    }
  }
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      error = "address is not [IPv6]:PORT";
      return false;
    }
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      error = "address has no :PORT";
      return false;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      error = "IPv6 address needs brackets";
      return false;
    }
  }
  if (host.empty()) {
    error = "address has no host";
    return false;
  }
  // No bracket may be left inside the host ("[[]:2000"): written out again, it would be
  // read as the start of an IPv6 address.
  if (host.find_first_of("/ \t[]") != std::string_view::npos) {
    error = "bad host name";
    return false;
  }
  long number = 0;
  for (char c : port) {
    if (c < '0' || c > '9' || number > 65535) {
      number = -1;
      break;
    }
    number = number * 10 + (c - '0');
  }
  if (port.empty() || number < 1 || number > 65535) {
    error = "port is not 1..65535";
    return false;
  }
  address.host = std::string(host);
  address.service = std::to_string(number);
  return true;
}

namespace {

constexpr size_t kChunkSize = 512;
// A frame sent in one piece may arrive in segments this far apart (the server's own
// reading of its line, delayed acknowledgements, a slow route).
constexpr int kArrivalGapMs = 200;

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::string error_text(int error) {
  char buffer[128];
  return strerror_r(error, buffer, sizeof buffer);
}

// A connection whose far end vanished without closing it (a server switched off, a cable
// pulled, a route gone) is declared lost within about ten seconds, not after the
// system's two hours or quarter of an hour: an idle one by its probes, one with data
// unacknowledged by the time-out on that data.
void keep_alive(int fd) {
  const int on = 1;
  const int idle_s = 3;
  const int interval_s = 2;
  const int probes = 3;
  const unsigned unacknowledged_ms = 9000;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged_ms, sizeof unacknowledged_ms);
}

// Frames written to the connection that its far end has not yet acknowledged, by the
// position of their last byte in what was written; the oldest go when more are written.
class UnacknowledgedFrames {
 public:
  static constexpr size_t kMost = 8;
  static constexpr size_t kNameLength = 40;

  void add(uint64_t end, std::string_view what) {
    if (count_ == kMost) {
      first_ = (first_ + 1) % kMost;
      --count_;
    }
    Entry& entry = entries_[(first_ + count_) % kMost];
    entry.end = end;
    entry.length = std::min(what.size(), kNameLength);
    std::copy_n(what.begin(), entry.length, entry.name.begin());
    ++count_;
  }
  // The far end has acknowledged the first `acknowledged` bytes.
  void acknowledged(uint64_t acknowledged) {
    while (count_ > 0 && entries_[first_].end <= acknowledged) {
      first_ = (first_ + 1) % kMost;
      --count_;
    }
  }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  std::string_view oldest() const {
    const Entry& entry = entries_[first_];
    return {entry.name.data(), entry.length};
  }
  void clear() { first_ = count_ = 0; }

 private:
  struct Entry {
    uint64_t end = 0;
    std::array<char, kNameLength> name{};
    size_t length = 0;
  };
  std::array<Entry, kMost> entries_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

// A name lookup running in the background (getaddrinfo_a). The request must stay in
// place until the lookup has finished, so one that is abandoned is kept until then.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};

  bool start() {
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    request.ar_name = host.c_str();
    request.ar_service = service.c_str();
    request.ar_request = &hints;
    gaicb* list[] = {&request};
    return getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) == 0;
  }
  bool done() { return gai_error(&request) != EAI_INPROGRESS; }
  ~Lookup() {
    if (request.ar_result != nullptr) freeaddrinfo(request.ar_result);
  }
};

class NetworkSerialPort : public SerialPort {
 public:
  explicit NetworkSerialPort(const SerialPortOptions& options) : options_(options) {
    incoming_.reserve(kChunkSize * 2);
    outgoing_.reserve(64);
  }
  ~NetworkSerialPort() override {
    disconnect();
    for (auto& lookup : abandoned_) {
      const gaicb* list[] = {&lookup->request};
      while (!lookup->done()) gai_suspend(list, 1, nullptr);
    }
  }
  NetworkSerialPort(const NetworkSerialPort&) = delete;
  NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

  void open(int port) override {
    if (port == port_ && state_ != State::closed) return;  // already open or being opened
    disconnect();
    port_ = port;
    name_ = com_device_path(port);
    retry_ms_ = options_.retry_first_ms;
    ever_connected_ = false;
    failure_.clear();
    std::string error;
    if (!parse_network_address(name_, address_, error)) {
      failure_ = error;
      notice(network_notice(port_, name_, error), Weight::failure);
      return;
    }
    notice(connecting_notice(port_, name_), Weight::routine);
    begin_connect();
  }

  void close() override {
    disconnect();
    state_ = State::closed;
  }

  bool connecting() const override {
    return state_ == State::resolving || state_ == State::connecting;
  }

  // Not open once a try has failed (or the name is no address), until a connection is
  // made; while the first try is under way, nothing is said yet.
  std::string not_open_notice() const override {
    if (state_ == State::connected || failure_.empty()) return {};
    return rx::not_open_notice(port_, name_, failure_);
  }

  void set_line(int baud) override {
    const bool changed = baud != baud_;
    baud_ = baud;
    line_changed(changed);
  }

  void flush_input() override {
    service();
    // What the server has already sent is read and dropped, so that commands of the
    // protocol among it are still answered; bounded, so that a server that never stops
    // sending cannot hold the console here.
    for (int chunk = 0; chunk < 64 && state_ == State::connected && fill(); ++chunk) {
    }
    incoming_.clear();
    incoming_begin_ = 0;
    purge();
  }

  size_t bytes_waiting() override {
    service();
    if (incoming_begin_ == incoming_.size() && !fill()) return 0;
    return incoming_.size() - incoming_begin_;
  }

  int read_byte() override {
    if (incoming_begin_ == incoming_.size() && !fill()) return -1;
    return incoming_[incoming_begin_++];
  }

  SendResult send_byte(uint8_t byte) override {
    service();
    if (state_ != State::connected) return SendResult::port_closed;
    outgoing_.clear();
    encode(byte, outgoing_);
    return send_outgoing();
  }

  int poll_fd() const override {
    return state_ == State::connected || state_ == State::connecting ? fd_ : -1;
  }

  void frame_sent(std::string_view what) override {
    if (state_ != State::connected) return;
    unacknowledged_.add(written_, what);
  }

  std::string take_notice() override { return std::exchange(notice_, std::string()); }

  void maintain() override { service(); }

  int arrival_gap_ms() const override { return kArrivalGapMs; }

 protected:
  // What the kinds of network port do differently.
  virtual void connected() {}
  virtual void decode(std::span<const uint8_t> in, std::vector<uint8_t>& data) {
    data.insert(data.end(), in.begin(), in.end());
  }
  virtual void encode(uint8_t byte, std::vector<uint8_t>& out) { out.push_back(byte); }
  // The server has closed: what decode still holds back is data.
  virtual void stream_ended(std::vector<uint8_t>& /*data*/) {}
  virtual void line_changed(bool /*changed*/) {}
  virtual void purge() {}

  bool is_connected() const { return state_ == State::connected; }
  int baud() const { return baud_; }
  int port() const { return port_; }
  const std::string& name() const { return name_; }
  // The latest state of the connection replaces a notice not yet shown, except that the
  // routine ones (connecting, connected) leave a report about the line in place.
  enum class Weight { routine, failure, report };
  void notice(std::string text, Weight weight) {
    if (weight == Weight::routine && !notice_.empty() && notice_weight_ == Weight::report) return;
    notice_ = std::move(text);
    notice_weight_ = weight;
  }

  // Sends protocol bytes (not data) as they are.
  void send_raw(const std::vector<uint8_t>& bytes) {
    if (state_ != State::connected || bytes.empty()) return;
    send_bytes(bytes);
  }

 private:
  enum class State { closed, resolving, connecting, connected, waiting };

  SendResult send_outgoing() { return send_bytes(outgoing_); }

  SendResult send_bytes(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    const int64_t deadline = monotonic_ms() + options_.send_timeout_ms;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        lose(error_text(errno));
        return SendResult::port_closed;
      }
      // The socket's send buffer is full: wait for room until the deadline.
      const int64_t remaining = deadline - monotonic_ms();
      pollfd entry{fd_, POLLOUT, 0};
      if (remaining <= 0 || poll(&entry, 1, static_cast<int>(remaining)) == 0) {
        if (sent == 0) return SendResult::timed_out;
        // Half a sequence on the wire (an escaped IAC, a setting) would garble what
        // follows: a fresh connection starts the stream clean.
        lose("send timed out");
        return SendResult::port_closed;
      }
    }
    return SendResult::sent;
  }

  // Moves the connection on: lookup finished, connect finished or timed out, time for
  // the next try.
  void service() {
    abandoned_.erase(std::remove_if(abandoned_.begin(), abandoned_.end(),
                                    [](const std::unique_ptr<Lookup>& l) { return l->done(); }),
                     abandoned_.end());
    switch (state_) {
      case State::resolving:
        if (!lookup_->done()) {
          if (monotonic_ms() >= deadline_ms_) fail("name lookup timed out");
          return;
        }
        if (const int result = gai_error(&lookup_->request); result != 0) {
          fail(result == EAI_SYSTEM ? error_text(errno) : gai_strerror(result));
          return;
        }
        next_address_ = lookup_->request.ar_result;
        try_next_address();
        return;
      case State::connecting:
        check_connect();
        return;
      case State::waiting:
        if (monotonic_ms() < retry_at_ms_) return;
        notice(connecting_notice(port_, name_), Weight::routine);
        begin_connect();
        return;
      case State::connected:
        check_acknowledged();
        return;
      case State::closed:
        return;
    }
  }

  // Forgets the frames that the far end has acknowledged.
  void check_acknowledged() {
    if (unacknowledged_.empty()) return;
    int queued = 0;
    if (ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return;
    unacknowledged_.acknowledged(written_ - std::min<uint64_t>(written_, queued));
  }

  void begin_connect() {
    deadline_ms_ = monotonic_ms() + options_.connect_timeout_ms;
    last_error_.clear();
    lookup_ = std::make_unique<Lookup>();
    lookup_->host = address_.host;
    lookup_->service = address_.service;
    // A numeric address needs no lookup, and one that gets it answers at once.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* numeric = nullptr;
    if (getaddrinfo(address_.host.c_str(), address_.service.c_str(), &hints, &numeric) == 0) {
      lookup_->request.ar_result = numeric;
      next_address_ = numeric;
      try_next_address();
      return;
    }
    if (!lookup_->start()) {
      fail("cannot start the name lookup");
      return;
    }
    state_ = State::resolving;
  }

  // Connects to the next address of the lookup; fails when none is left.
  void try_next_address() {
    while (next_address_ != nullptr) {
      const addrinfo* a = next_address_;
      next_address_ = next_address_->ai_next;
      fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd_ < 0) {
        last_error_ = error_text(errno);
        continue;
      }
      if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0) {
        established();
        return;
      }
      if (errno == EINPROGRESS) {
        state_ = State::connecting;
        return;
      }
      last_error_ = error_text(errno);
      close_socket();
    }
    fail(last_error_.empty() ? "no address" : last_error_);
  }

  void check_connect() {
    pollfd entry{fd_, POLLOUT, 0};
    if (poll(&entry, 1, 0) == 1) {
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error == 0) {
        established();
        return;
      }
      last_error_ = error_text(error);
      close_socket();
      try_next_address();
      return;
    }
    if (monotonic_ms() >= deadline_ms_) {
      close_socket();
      fail("no answer in " + std::to_string(options_.connect_timeout_ms / 1000) + " s");
    }
  }

  void established() {
    keep_alive(fd_);
    state_ = State::connected;
    lookup_.reset();
    next_address_ = nullptr;
    connected_at_ms_ = monotonic_ms();
    written_ = 0;
    unacknowledged_.clear();
    failure_.clear();
    incoming_.clear();
    incoming_begin_ = 0;
    notice(connected_notice(port_, name_, ever_connected_), Weight::routine);
    ever_connected_ = true;
    connected();
  }

  // The connection could not be made: say so and try again later, waiting longer each time.
  void fail(const std::string& reason) {
    close_socket();
    drop_lookup();
    failure_ = reason;
    notice(connect_failure_notice(port_, name_, reason, (retry_ms_ + 999) / 1000), Weight::failure);
    schedule_retry();
  }

  // The connection was lost: say so and try again, after the shortest wait when it had
  // held for a while, else after a longer wait each time.
  void lose(const std::string& reason) {
    // What the far end never acknowledged did not reach it (or no one can tell): the
    // operator is told which command that was, as for a local line that cannot send.
    check_acknowledged();
    close_socket();
    failure_ = reason;
    if (monotonic_ms() - connected_at_ms_ >= options_.steady_connection_ms) {
      retry_ms_ = options_.retry_first_ms;
    }
    const int retry_seconds = (retry_ms_ + 999) / 1000;
    if (unacknowledged_.empty()) {
      notice(connection_lost_notice(port_, name_, reason, retry_seconds), Weight::failure);
    } else {
      notice(not_sent_notice(port_, name_, unacknowledged_.oldest(), unacknowledged_.size() - 1,
                             reason, retry_seconds),
             Weight::failure);
      unacknowledged_.clear();
    }
    schedule_retry();
  }

  void schedule_retry() {
    state_ = State::waiting;
    retry_at_ms_ = monotonic_ms() + retry_ms_;
    retry_ms_ = std::min(retry_ms_ * 2, options_.retry_longest_ms);
    incoming_.clear();
    incoming_begin_ = 0;
  }

  void disconnect() {
    close_socket();
    drop_lookup();
    incoming_.clear();
    incoming_begin_ = 0;
    state_ = State::closed;
  }

  void drop_lookup() {
    next_address_ = nullptr;
    if (lookup_ == nullptr) return;
    if (state_ == State::resolving && !lookup_->done() &&
        gai_cancel(&lookup_->request) != EAI_CANCELED) {
      abandoned_.push_back(std::move(lookup_));
    }
    lookup_.reset();
  }

  void close_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Reads what has arrived into the incoming buffer (after the protocol has taken its
  // part); false when no data byte came.
  bool fill() {
    if (state_ != State::connected) return false;
    incoming_.clear();
    incoming_begin_ = 0;
    for (;;) {
      const ssize_t n = ::recv(fd_, chunk_.data(), chunk_.size(), 0);
      if (n > 0) {
        decode(std::span<const uint8_t>(chunk_.data(), static_cast<size_t>(n)), incoming_);
        if (state_ != State::connected) return false;
        if (!incoming_.empty()) return true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) {
        // The bytes held back come first; the next read finds the close again.
        stream_ended(incoming_);
        if (!incoming_.empty()) return true;
        lose("closed by the server");
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        lose(error_text(errno));
      }
      return false;
    }
  }

  SerialPortOptions options_;
  State state_ = State::closed;
  int port_ = -1;
  std::string name_;
  NetworkAddress address_;
  int fd_ = -1;
  int baud_ = 9600;
  std::unique_ptr<Lookup> lookup_;
  std::vector<std::unique_ptr<Lookup>> abandoned_;
  const addrinfo* next_address_ = nullptr;
  std::string last_error_;
  int64_t deadline_ms_ = 0;
  int64_t retry_at_ms_ = 0;
  int retry_ms_ = 1000;
  int64_t connected_at_ms_ = 0;
  bool ever_connected_ = false;
  std::string failure_;  // why the port is not connected, after a failed try
  std::string notice_;
  Weight notice_weight_ = Weight::routine;
  std::array<uint8_t, kChunkSize> chunk_{};
  std::vector<uint8_t> incoming_;
  size_t incoming_begin_ = 0;
  std::vector<uint8_t> outgoing_;
  uint64_t written_ = 0;  // bytes written on this connection
  UnacknowledgedFrames unacknowledged_;
};

// The line's bytes as they are. The far line keeps the speed the server gives it.
class TcpSerialPort final : public NetworkSerialPort {
 public:
  using NetworkSerialPort::NetworkSerialPort;

  bool shared_line() const override { return shared_; }

 protected:
  void connected() override {
    shared_ = false;
    greeting_seen_ = 0;
  }

  // The station's greeting, at the start of a connection, says that the line is shared;
  // it is not data. Anything else at the start is data as it is.
  void decode(std::span<const uint8_t> in, std::vector<uint8_t>& data) override {
    size_t i = 0;
    while (greeting_seen_ >= 0 && i < in.size()) {
      if (in[i] != static_cast<uint8_t>(kSharedLineGreeting[static_cast<size_t>(greeting_seen_)])) {
        // Not the greeting: what was taken for its start is data after all.
        data.insert(data.end(), kSharedLineGreeting.begin(),
                    kSharedLineGreeting.begin() + greeting_seen_);
        greeting_seen_ = -1;
        break;
      }
      ++i;
      if (static_cast<size_t>(++greeting_seen_) == kSharedLineGreeting.size()) {
        shared_ = true;
        greeting_seen_ = -1;
      }
    }
    data.insert(data.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.end());
  }

  // A close after what looked like the greeting's start: those bytes were data.
  void stream_ended(std::vector<uint8_t>& data) override {
    if (greeting_seen_ <= 0) return;
    data.insert(data.end(), kSharedLineGreeting.begin(),
                kSharedLineGreeting.begin() + greeting_seen_);
    greeting_seen_ = -1;
  }

  void line_changed(bool changed) override {
    if (!changed || told_fixed_speed_) return;
    // The probes of the baud-rate scan still go out: the receiver may answer one.
    told_fixed_speed_ = true;
    notice(network_notice(port(), name(), "raw TCP cannot set the far baud rate"), Weight::report);
  }

 private:
  bool told_fixed_speed_ = false;
  bool shared_ = false;
  int greeting_seen_ = 0;  // bytes of the greeting matched so far; -1 once past it
};

// Telnet with the COM port option: every line setting goes to the far serial line.
class Rfc2217SerialPort final : public NetworkSerialPort {
 public:
  explicit Rfc2217SerialPort(const SerialPortOptions& options) : NetworkSerialPort(options) {
    control_.reserve(128);
    replies_.reserve(64);
  }

 protected:
  void connected() override {
    control_.clear();
    codec_.start(control_);
    // The settings go out with the offer: servers take them as soon as they agree.
    telnet::put_line_settings(static_cast<uint32_t>(baud()), control_);
    told_refused_ = false;
    send_raw(control_);
  }

  void decode(std::span<const uint8_t> in, std::vector<uint8_t>& data) override {
    replies_.clear();
    codec_.receive(in, data, replies_);
    if (codec_.take_com_port_agreed()) {
      // Sent again in case the server dropped them before it agreed.
      telnet::put_line_settings(static_cast<uint32_t>(baud()), replies_);
    }
    if (codec_.com_port_refused() && !told_refused_) {
      told_refused_ = true;
      notice(network_notice(port(), name(), "server refuses line settings"), Weight::report);
    }
    send_raw(replies_);
  }

  void encode(uint8_t byte, std::vector<uint8_t>& out) override { telnet::put_data(byte, out); }

  void line_changed(bool /*changed*/) override {
    if (!is_connected()) return;  // sent when the connection is made
    control_.clear();
    telnet::put_line_settings(static_cast<uint32_t>(baud()), control_);
    send_raw(control_);
  }

  void purge() override {
    if (!is_connected()) return;
    control_.clear();
    telnet::put_purge_received(control_);
    send_raw(control_);
  }

 private:
  telnet::ClientCodec codec_;
  std::vector<uint8_t> control_;
  std::vector<uint8_t> replies_;
  bool told_refused_ = false;
};

}  // namespace

std::unique_ptr<SerialPort> make_tcp_serial_port(const SerialPortOptions& options) {
  return std::make_unique<TcpSerialPort>(options);
}

std::unique_ptr<SerialPort> make_rfc2217_serial_port(const SerialPortOptions& options) {
  return std::make_unique<Rfc2217SerialPort>(options);
}

}  // namespace rx
