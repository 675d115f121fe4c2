#include "platform/mqtt_client.h"

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rx {

namespace {

using std::chrono::steady_clock;

constexpr std::string_view kPlainScheme = "mqtt://";
constexpr std::string_view kTlsScheme = "mqtts://";
// The library asks the broker for a sign of life after this long without one; a broker
// that has not answered for kStallTimeout (a stopped or cut-off broker, whose own
// machine still takes the bytes) is given up, so that the operator knows within ten
// seconds.
constexpr int kKeepAliveSeconds = 5;
constexpr auto kStallTimeout = std::chrono::seconds(8);
// A connection whose broker has not answered its login within this is given up (and
// ended cleanly) and tried again: the library itself drops it without a word at the
// keep-alive.
constexpr auto kLoginTimeout = std::chrono::seconds(kKeepAliveSeconds - 1);
constexpr int kFirstRetrySeconds = 1;
constexpr int kLastRetrySeconds = 30;
// How long a client that ends waits for its "offline" to be written.
constexpr auto kGoodbyeTimeout = std::chrono::seconds(2);
// How long a connection given up waits for its DISCONNECT to be written.
constexpr auto kDisconnectTimeout = std::chrono::seconds(1);
// Topics whose retained message is held apart from the others while not connected.
constexpr size_t kHeldRetainedTopics = 8;
// At most once over plain TCP, the client frames the messages itself and writes them in
// batches: the library would make two system calls of every message (a wake-up of its
// thread and a write of the packet). A batch goes when this much has gathered, when half
// the in-flight limit has, or when the last one went this long ago; a message after a
// quiet spell goes at once.
constexpr size_t kGatherBytes = 64 * 1024;
constexpr auto kGatherInterval = std::chrono::milliseconds(1);
// The largest remaining length MQTT can state (four bytes of seven bits).
constexpr size_t kMaxRemainingLength = 268'435'455;

// Five digits give at most 99999, so the number cannot overflow before the range test. Leading
// zeros pass ("01883" is 1883), and port keeps its value on failure.
bool parse_port(std::string_view digits, uint16_t& port) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number < 1 || number > 65535) return false;
  port = static_cast<uint16_t>(number);
  return true;
}

bool valid_prefix(std::string_view prefix) {
  if (prefix.empty() || prefix.front() == '/') return false;
  if (prefix.find("//") != std::string_view::npos) return false;
  // A level that begins or ends with a blank is a typing slip that no subscriber finds.
  if (prefix.find(" /") != std::string_view::npos || prefix.find("/ ") != std::string_view::npos ||
      prefix.front() == ' ' || prefix.back() == ' ') {
    return false;
  }
  return std::none_of(prefix.begin(), prefix.end(), [](char c) {
    return c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view lead) {
  return text.size() >= lead.size() &&
         std::equal(lead.begin(), lead.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

void ensure_library() {
  // libmosquitto wants one initialisation per process, before any client.
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
}

// Owns copies of the text, because the payload view given to publish() need not outlive that call.
struct Held {
  std::string topic;
  std::string payload;
  bool retain = false;
};

int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

// Why the broker's certificate was refused, as the operator can act on it.
std::string verify_reason(long error) {
  switch (error) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "TLS: the broker's certificate is for another host name";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return "TLS: the broker's certificate is self-signed and not trusted";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "TLS: the broker's certificate is from an unknown authority";
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "TLS: the broker's certificate has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "TLS: the broker's certificate is not yet valid";
    default:
      return std::string("TLS: the broker's certificate is refused: ") +
             X509_verify_cert_error_string(error);
  }
}

class MosquittoClient final : public MqttClient {
 public:
  explicit MosquittoClient(MqttSettings settings)
      : settings_(std::move(settings)),
        endpoint_(mqtt_endpoint(settings_.address)),
        qos_(settings_.qos == 1 ? 1 : 0),
        gather_count_(static_cast<size_t>(std::max<int64_t>(settings_.in_flight_limit / 2, 1))),
        held_(std::max<size_t>(settings_.hold_limit, 1)) {
    ensure_library();
    // TLS keeps the library's path: its records are the library's to write.
    if (qos_ == 0 && !settings_.address.tls) {
      wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
      gather_ = wake_fd_ >= 0;
      pending_.reserve(2 * kGatherBytes);
      writing_.reserve(2 * kGatherBytes);
      pending_ends_.reserve(2 * gather_count_);
      writing_ends_.reserve(2 * gather_count_);
    }
    state_ = "connecting to " + endpoint_;
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!mosq_) {
      state_ = "cannot start the MQTT client: " + std::string(std::strerror(errno));
      return;
    }
    mosquitto_threaded_set(mosq_, true);
    mosquitto_connect_callback_set(mosq_, &MosquittoClient::on_connect);
    mosquitto_publish_callback_set(mosq_, &MosquittoClient::on_publish);
    mosquitto_log_callback_set(mosq_, &MosquittoClient::on_log);
    if (!settings_.user.empty()) {
      mosquitto_username_pw_set(mosq_, settings_.user.c_str(),
                                settings_.password.empty() ? nullptr : settings_.password.c_str());
    }
    if (!settings_.status_topic.empty()) {
      mosquitto_will_set(mosq_, settings_.status_topic.c_str(), 7, "offline", qos_, true);
    }
    if (settings_.address.tls) {
      std::string error;
      if (!use_tls(error)) {
        state_ = "cannot use TLS: " + error;
        return;
      }
    }
    // The network thread takes no signals: they go to the caller's thread, where they
    // interrupt its waits (a quit request seen at once).
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  ~MosquittoClient() override {
    if (thread_.joinable() && gather_) {
      // The network thread writes what is gathered, then "offline" and the goodbye.
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      signal_network();
      wake_.notify_all();
      thread_.join();
    } else if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (connected_ && !settings_.status_topic.empty()) {
          mosquitto_publish(mosq_, nullptr, settings_.status_topic.c_str(), 7, "offline", 0, true);
        }
      }
      mosquitto_disconnect(mosq_);
      wake_.notify_all();
      thread_.join();
    }
    if (mosq_) mosquitto_destroy(mosq_);
    if (ssl_context_) SSL_CTX_free(ssl_context_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
  }

  void publish(const std::string& topic, std::string_view payload, bool retain) override {
    std::lock_guard lock(mutex_);
    if (connected_) {
      // At the limit the new message is dropped, whereas hold() gives up the oldest one.
      if (in_flight_.load() >= settings_.in_flight_limit) {
        ++dropped_;
        return;
      }
      // False means that the connection has gone but run() has not yet noted it; the message is
      // then held for the next login.
      if (send(topic, payload, retain)) return;
    }
    hold(topic, payload, retain);
  }

  MqttStatus status() const override {
    std::lock_guard lock(mutex_);
    MqttStatus status;
    status.sent = sent_.load();
    status.confirmed = confirmed_.load();
    status.unconfirmed = unconfirmed_.load();
    status.dropped = dropped_;
    status.connected = connected_;
    status.state = state_;
    if (retry_at_) {
      auto left = std::chrono::ceil<std::chrono::seconds>(*retry_at_ - steady_clock::now());
      status.retry_seconds = static_cast<int>(std::max<int64_t>(left.count(), 1));
    }
    return status;
  }

  bool wait_for_room(int timeout_ms, int count) override {
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(mutex_);
    // Room made by on_publish is noticed when run() next notifies, after its loop call returns. A
    // count above the limit, such as 300 against 256, cannot be met and waits out the time-out.
    return wake_.wait_until(lock, deadline, [this, count] {
      return connected_ && in_flight_.load() + count <= settings_.in_flight_limit;
    });
  }

  bool drain(int timeout_ms) override {
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(mutex_);
    return wake_.wait_until(lock, deadline, [this] {
      return held_count_ == 0 && held_retained_.empty() && in_flight_.load() <= 0;
    });
  }

 private:
  // The TLS context is the client's own, so that the reason a certificate is refused
  // (its authority, its host name) can be told: the library's only says that it was.
  bool use_tls(std::string& error) {
    ssl_context_ = SSL_CTX_new(TLS_client_method());
    if (ssl_context_ == nullptr) {
      error = "cannot make a TLS context";
      return false;
    }
    SSL_CTX_set_min_proto_version(ssl_context_, TLS1_2_VERSION);
    if (!settings_.ca_file.empty()) {
      if (SSL_CTX_load_verify_locations(ssl_context_, settings_.ca_file.c_str(), nullptr) != 1) {
        error = "no certificate authorities in " + settings_.ca_file;
        return false;
      }
    } else if (SSL_CTX_set_default_verify_paths(ssl_context_) != 1) {
      // The system's authorities (SSL_CERT_FILE and SSL_CERT_DIR when set).
      error = "cannot read the system's certificate authorities";
      return false;
    }
    SSL_CTX_set_app_data(ssl_context_, this);
    SSL_CTX_set_verify(ssl_context_, SSL_VERIFY_PEER, &MosquittoClient::on_verify);
    X509_VERIFY_PARAM* check = SSL_CTX_get0_param(ssl_context_);
    const std::string& host = settings_.address.host;
    if (X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) != 1 &&
        X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) != 1) {
      error = "cannot check the host name " + host;
      return false;
    }
    int rc = mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, ssl_context_);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (rc != MOSQ_ERR_SUCCESS) {
      error = mosquitto_strerror(rc);
      return false;
    }
    return true;
  }

  // With mutex_ held. False when the connection is not there after all.
  bool send(const std::string& topic, std::string_view payload, bool retain) {
    if (gather_) {
      gather(topic, payload, retain);
      return true;
    }
    int rc = mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.data(), qos_, retain);
    if (rc == MOSQ_ERR_SUCCESS) {
      in_flight_.fetch_add(1);
      // At least once: the library keeps the message until the broker confirms it.
      if (qos_ == 1) sent_.fetch_add(1);
      return true;
    }
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST) return false;
    ++dropped_;  // a topic or payload the library refuses: holding it would not help
    return true;
  }

  // With mutex_ held, while connected: the packet joins the next batch.
  void gather(std::string_view topic, std::string_view payload, bool retain) {
    // What the library would refuse: a wildcard or a topic that is not UTF-8.
    if (topic.empty() ||
        mosquitto_pub_topic_check2(topic.data(), topic.size()) != MOSQ_ERR_SUCCESS ||
        mosquitto_validate_utf8(topic.data(), static_cast<int>(topic.size())) != MOSQ_ERR_SUCCESS ||
        !append_mqtt_publish(pending_, topic, payload, retain)) {
      ++dropped_;
      return;
    }
    pending_ends_.push_back(pending_.size());
    in_flight_.fetch_add(1);
    // The network thread sleeps long only with nothing gathered; otherwise it comes back
    // for the batch by itself, unless the batch is full first.
    if (!woken_ &&
        (idle_ || pending_.size() >= kGatherBytes || pending_ends_.size() >= gather_count_)) {
      woken_ = true;
      signal_network();
    }
  }

  void signal_network() {
    const uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
  }

  // With mutex_ held: whether the gathered batch goes now.
  bool batch_due(steady_clock::time_point now) const {
    return stopping_ || pending_.size() >= kGatherBytes || pending_ends_.size() >= gather_count_ ||
           now - last_batch_ >= kGatherInterval;
  }

  // On the network thread, between the library's passes: waits until the socket can be
  // read or written as the library and the batch need, the batch is due, or a message
  // after a quiet spell (or the end) wakes it.
  void wait_for_work() {
    const int fd = mosquitto_socket(mosq_);
    if (fd < 0) return;  // the library's pass says what became of the connection
    const bool part = !writing_.empty();
    const bool library_writes = !part && mosquitto_want_write(mosq_);
    // With part of a batch unwritten, the socket is not read (the library's pass waits
    // until the batch is out), so only room to write is waited for.
    pollfd entries[2] = {{fd, static_cast<short>(part ? POLLOUT : POLLIN), 0},
                         {wake_fd_, POLLIN, 0}};
    if (library_writes) entries[0].events |= POLLOUT;
    auto wait = std::chrono::nanoseconds(std::chrono::seconds(1));
    {
      std::lock_guard lock(mutex_);
      // A message gathered from now on wakes the thread, unless what it waits for is
      // room for the half-written batch.
      woken_ = part;
      idle_ = pending_.empty();
      if (!part && !library_writes && !pending_.empty()) {
        const auto now = steady_clock::now();
        wait = batch_due(now) ? std::chrono::nanoseconds(0) : last_batch_ + kGatherInterval - now;
      }
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((wait - seconds).count())};
    if (::ppoll(entries, 2, &timeout, nullptr) > 0 && (entries[1].revents & POLLIN) != 0) {
      uint64_t count = 0;
      (void)!::read(wake_fd_, &count, sizeof count);
    }
  }

  // On the network thread: writes the batch begun, or takes the gathered one when it is
  // due and the library has nothing of its own to write (its packets go whole, and ours
  // never in the middle of one of its).
  void write_batch() {
    if (writing_.empty()) {
      if (mosquitto_want_write(mosq_)) return;
      std::lock_guard lock(mutex_);
      const auto now = steady_clock::now();
      if (!connected_ || pending_.empty() || !batch_due(now)) return;
      std::swap(pending_, writing_);
      std::swap(pending_ends_, writing_ends_);
      written_ = 0;
      done_ = 0;
      last_batch_ = now;
    }
    const int fd = mosquitto_socket(mosq_);
    while (written_ < writing_.size()) {
      const ssize_t n = fd < 0 ? -1
                               : ::send(fd, writing_.data() + written_, writing_.size() - written_,
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        written_ += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        // A broken connection: the library's pass finds it out, and what was not written
        // is counted with it.
        count_written();
        end_batch();
        return;
      }
    }
    count_written();
    if (written_ == writing_.size()) end_batch();
  }

  void count_written() {
    uint64_t whole = 0;
    for (; done_ < writing_ends_.size() && writing_ends_[done_] <= written_; ++done_) ++whole;
    if (whole == 0) return;
    sent_.fetch_add(whole);
    in_flight_.fetch_sub(static_cast<int64_t>(whole));
  }

  void end_batch() {
    writing_.clear();
    writing_ends_.clear();
    written_ = 0;
    done_ = 0;
  }

  // Before a DISCONNECT on the connection: a packet of ours half written is finished
  // first (the broker would read the goodbye as the rest of it), the others of the batch
  // are not sent. False when the packet could not be finished in time.
  bool finish_packet(steady_clock::time_point deadline) {
    if (writing_.empty()) return true;
    const size_t begun = done_ == 0 ? 0 : writing_ends_[done_ - 1];
    if (written_ > begun) {
      const size_t end = writing_ends_[done_];
      const int fd = mosquitto_socket(mosq_);
      while (fd >= 0 && written_ < end && steady_clock::now() < deadline) {
        const ssize_t n =
            ::send(fd, writing_.data() + written_, end - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          written_ += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          pollfd entry{fd, POLLOUT, 0};
          (void)::poll(&entry, 1, 100);
        } else {
          break;
        }
      }
      count_written();
      if (written_ < end) {
        end_batch();
        return false;
      }
    }
    end_batch();
    return true;
  }

  // With mutex_ held, on the network thread, once stopping: after the last batch,
  // "offline" and the DISCONNECT.
  void say_goodbye() {
    if (goodbye_ || !pending_.empty() || !writing_.empty()) return;
    goodbye_ = true;
    if (connected_ && !settings_.status_topic.empty()) {
      int mid = 0;
      if (mosquitto_publish(mosq_, &mid, settings_.status_topic.c_str(), 7, "offline", 0, true) ==
          MOSQ_ERR_SUCCESS) {
        status_mid_.store(mid);
      }
    }
    mosquitto_disconnect(mosq_);
  }

  // With mutex_ held.
  void hold(const std::string& topic, std::string_view payload, bool retain) {
    if (retain) {
      for (Held& held : held_retained_) {
        // Only the latest of a retained topic matters to whoever subscribes later, so
        // the one it replaces is not counted as dropped.
        if (held.topic == topic) {
          held.payload.assign(payload);
          return;
        }
      }
      // Once the list is full, a retained message on a further topic falls through to the ring,
      // where it keeps its flag but can be pushed out like the others.
      if (held_retained_.size() < kHeldRetainedTopics) {
        held_retained_.push_back(Held{topic, std::string(payload), true});
        return;
      }
    }
    // A full ring gives up its oldest entry. With 4 slots and held_first_ at 3, the first moves to
    // 0 and the count to 3, so the new message lands in slot (0 + 3) % 4 = 3, the one just
    // vacated.
    if (held_count_ == held_.size()) {
      held_first_ = (held_first_ + 1) % held_.size();
      --held_count_;
      ++dropped_;
    }
    Held& slot = held_[(held_first_ + held_count_) % held_.size()];
    slot.topic.assign(topic);
    slot.payload.assign(payload);
    slot.retain = retain;
    ++held_count_;
  }

  // With mutex_ held: what waited for the connection goes out, oldest first.
  void send_held() {
    if (!settings_.status_topic.empty()) {
      int mid = 0;
      if (mosquitto_publish(mosq_, &mid, settings_.status_topic.c_str(), 6, "online", qos_, true) ==
          MOSQ_ERR_SUCCESS) {
        status_mid_.store(mid);
      }
    }
    for (; held_count_ > 0; --held_count_) {
      const Held& held = held_[held_first_];
      if (!send(held.topic, held.payload, held.retain)) return;
      held_first_ = (held_first_ + 1) % held_.size();
    }
    while (!held_retained_.empty()) {
      const Held& held = held_retained_.back();
      if (!send(held.topic, held.payload, true)) return;
      held_retained_.pop_back();
    }
  }

  static std::string describe(int rc, int error) {
    // The library reports system errors as one general code, so the text comes from the errno that
    // run() saved right after the call.
    if (rc == MOSQ_ERR_ERRNO && error != 0) return std::strerror(error);
    std::string text = mosquitto_strerror(rc);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  // Why the TLS handshake failed: the certificate's fault when it was refused, else what
  // OpenSSL said last.
  std::string tls_failure() const {
    const long error = verify_error_.load();
    if (error != X509_V_OK) return verify_reason(error);
    std::lock_guard lock(log_mutex_);
    if (!last_tls_error_.empty()) return "TLS: " + last_tls_error_;
    return "TLS handshake failed";
  }

  // A connection that is given up while the broker may still read it later (it was only
  // stopped): a DISCONNECT ends it cleanly, so that the broker does not publish the
  // "offline" will for a console that is still running.
  void disconnect_cleanly() {
    const auto deadline = steady_clock::now() + kDisconnectTimeout;
    if (gather_ && !finish_packet(deadline)) return;
    if (mosquitto_disconnect(mosq_) != MOSQ_ERR_SUCCESS) return;
    while (steady_clock::now() < deadline && mosquitto_loop(mosq_, 100, 1) == MOSQ_ERR_SUCCESS) {
    }
  }

  // The error of a connection that could not be made, or 0 while it is still being made
  // or has been made: a TLS connection to a port where nothing listens is refused
  // without the library noticing (`connect_error` is the errno its connect left).
  int connect_failure(int connect_error) const {
    const int fd = mosquitto_socket(mosq_);
    if (fd < 0) return 0;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) return error;
    pollfd entry{fd, POLLOUT, 0};
    if (poll(&entry, 1, 0) != 1) return 0;  // still connecting
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) == 0) return 0;
    const bool told = connect_error != 0 && connect_error != EINPROGRESS &&
                      connect_error != EAGAIN && connect_error != EWOULDBLOCK;
    return told ? connect_error : ENOTCONN;
  }

  // The connection's life, on the network thread: connect, serve, and after a failure wait
  // 1, 2, 4 ... 30 s before the next try.
  void run() {
    int retry_seconds = kFirstRetrySeconds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        retry_at_.reset();
        state_ = "connecting to " + endpoint_;
      }
      refused_.store(-1);
      logged_in_.store(false);
      verify_error_.store(X509_V_OK);
      ping_mark_.store(-1);
      {
        std::lock_guard lock(log_mutex_);
        last_tls_error_.clear();
      }
      int rc = mosquitto_connect_async(mosq_, settings_.address.host.c_str(),
                                       settings_.address.port, kKeepAliveSeconds);
      int error = errno;
      const int connect_error = error;
      bool had_connection = false;
      bool stalled = false;
      if (rc == MOSQ_ERR_SUCCESS) {
        const auto started = steady_clock::now();
        std::optional<steady_clock::time_point> stop_deadline;
        for (;;) {
          if (gather_) {
            wait_for_work();
            write_batch();
          }
          errno = 0;
          // The library's pass writes its own queue: not while a batch is half written.
          rc = gather_ && !writing_.empty() ? MOSQ_ERR_SUCCESS
                                            : mosquitto_loop(mosq_, gather_ ? 0 : 1000, 1);
          error = errno;
          std::lock_guard lock(mutex_);
          if (logged_in_.exchange(false)) {
            connected_ = true;
            had_connection = true;
            state_ = "connected to " + endpoint_;
            last_heard_ms_.store(steady_ms());
            send_held();
          }
          // Whoever waits for room or for the last write looks again.
          wake_.notify_all();
          if (rc != MOSQ_ERR_SUCCESS) break;
          if (stopping_) {
            if (!connected_) return;
            if (!stop_deadline) stop_deadline = steady_clock::now() + kGoodbyeTimeout;
            if (steady_clock::now() > *stop_deadline) return;
            if (gather_) say_goodbye();
          } else if (connected_) {
            if (steady_ms() - last_heard_ms_.load() >
                std::chrono::duration_cast<std::chrono::milliseconds>(kStallTimeout).count()) {
              stalled = true;
              disconnect_cleanly();
              break;
            }
          } else if (const int failure = connect_failure(connect_error); failure != 0) {
            rc = MOSQ_ERR_ERRNO;
            error = failure;
            break;
          } else if (steady_clock::now() - started > kLoginTimeout) {
            rc = MOSQ_ERR_TIMEOUT;
            disconnect_cleanly();
            break;
          }
        }
      }
      // The library's own keep-alive check came first.
      if (rc == MOSQ_ERR_KEEPALIVE) {
        if (had_connection) {
          stalled = true;
        } else {
          rc = MOSQ_ERR_TIMEOUT;
        }
      }
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      if (connected_) {
        connected_ = false;
        lost_connection();
      }
      if (had_connection) retry_seconds = kFirstRetrySeconds;
      const int refused = refused_.load();
      if (refused > 0) {
        std::string reason = mosquitto_connack_string(refused);
        const std::string_view lead = "Connection Refused: ";
        if (reason.starts_with(lead)) reason.erase(0, lead.size());
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        state_ = endpoint_ + " refused the login: " + reason;
      } else if (stalled) {
        state_ = "connection to " + endpoint_ + " lost: no answer from the broker in " +
                 std::to_string(kStallTimeout.count()) + " s";
      } else if (had_connection) {
        state_ = "connection to " + endpoint_ + " lost: " + describe(rc, error);
      } else if (rc == MOSQ_ERR_TLS) {
        state_ = "cannot connect to " + endpoint_ + ": " + tls_failure();
      } else if (rc == MOSQ_ERR_TIMEOUT) {
        state_ = "no answer from " + endpoint_;
      } else {
        state_ = "cannot connect to " + endpoint_ + ": " + describe(rc, error);
      }
      retry_at_ = steady_clock::now() + std::chrono::seconds(retry_seconds);
      wake_.notify_all();
      wake_.wait_until(lock, *retry_at_, [this] { return stopping_; });
      retry_seconds = std::min(retry_seconds * 2, kLastRetrySeconds);
    }
  }

  // With mutex_ held, when a connection has ended.
  void lost_connection() {
    if (gather_) {
      pending_.clear();
      pending_ends_.clear();
      end_batch();
    }
    if (qos_ == 1) return;  // the library sends what is unconfirmed again on the next one
    // Not yet written: gone with the connection. Written but not confirmed: perhaps.
    dropped_ += static_cast<uint64_t>(std::max<int64_t>(in_flight_.exchange(0), 0));
    unconfirmed_.store(sent_.load() - confirmed_.load());
  }

  static void on_connect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MosquittoClient*>(self);
    // Taken up by the network thread once the library's call returns: callbacks run
    // inside the library's own locks, so they take none of this client's.
    if (rc == 0) {
      client->logged_in_.store(true);
    } else {
      client->refused_.store(rc);
    }
  }

  static void on_publish(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MosquittoClient*>(self);
    // QoS 1: the broker's acknowledgement (QoS 0: only written).
    if (client->qos_ == 1) client->last_heard_ms_.store(steady_ms());
    // The status message is not one of the caller's; its mid is forgotten once seen, as
    // message ids come round again.
    int status_mid = mid;
    if (client->status_mid_.compare_exchange_strong(status_mid, -1)) return;
    // QoS 0: written; QoS 1: confirmed by the broker.
    if (client->qos_ == 1) {
      client->confirmed_.fetch_add(1);
    } else {
      client->sent_.fetch_add(1);
    }
    client->in_flight_.fetch_sub(1);
  }

  // The library tells what it sends and receives only in its log. What the broker sends
  // is the sign of life; its answer to a keep-alive confirms every QoS 0 message written
  // before the keep-alive went out, the broker reading a connection in order.
  static void on_log(mosquitto*, void* self, int level, const char* text) {
    auto* client = static_cast<MosquittoClient*>(self);
    const std::string_view line = text;
    if (line.find(" received ") != std::string_view::npos) {
      client->last_heard_ms_.store(steady_ms());
      if (line.ends_with("received PINGRESP") && client->qos_ == 0) {
        const int64_t mark = client->ping_mark_.exchange(-1);
        if (mark >= 0) {
          uint64_t confirmed = client->confirmed_.load();
          while (
              static_cast<uint64_t>(mark) > confirmed &&
              !client->confirmed_.compare_exchange_weak(confirmed, static_cast<uint64_t>(mark))) {
          }
        }
      }
    } else if (line.ends_with("sending PINGREQ")) {
      // Counted as confirmed ones are: without those of earlier connections given up.
      client->ping_mark_.store(
          static_cast<int64_t>(client->sent_.load() - client->unconfirmed_.load()));
    } else if (level == MOSQ_LOG_ERR && line.starts_with("OpenSSL Error")) {
      // "OpenSSL Error[0]: error:0A00010B:SSL routines::wrong version number"
      const size_t reason = line.rfind(':');
      std::lock_guard lock(client->log_mutex_);
      client->last_tls_error_ = std::string(line.substr(reason == line.npos ? 0 : reason + 1));
    }
  }

  // On the network thread, during the TLS handshake.
  static int on_verify(int ok, X509_STORE_CTX* store) {
    if (ok) return ok;
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* client =
        ssl ? static_cast<MosquittoClient*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl))) : nullptr;
    long expected = X509_V_OK;
    if (client) {
      client->verify_error_.compare_exchange_strong(expected, X509_STORE_CTX_get_error(store));
    }
    return ok;
  }

  MqttSettings settings_;
  const std::string endpoint_;
  const int qos_;
  const size_t gather_count_;
  bool gather_ = false;  // set before the network thread starts
  int wake_fd_ = -1;     // an eventfd that wakes the network thread when gathering
  mosquitto* mosq_ = nullptr;
  SSL_CTX* ssl_context_ = nullptr;
  std::thread thread_;

  // The library's callbacks write these only.
  std::atomic<bool> logged_in_{false};
  std::atomic<int> refused_{-1};
  std::atomic<int> status_mid_{-1};
  std::atomic<uint64_t> sent_{0};
  std::atomic<uint64_t> confirmed_{0};
  std::atomic<int64_t> in_flight_{0};
  std::atomic<int64_t> last_heard_ms_{0};
  // sent_ less unconfirmed_ when the outstanding keep-alive went out.
  std::atomic<int64_t> ping_mark_{-1};
  std::atomic<uint64_t> unconfirmed_{0};
  std::atomic<long> verify_error_{X509_V_OK};
  mutable std::mutex log_mutex_;
  std::string last_tls_error_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool connected_ = false;
  std::string state_;
  std::optional<steady_clock::time_point> retry_at_;
  uint64_t dropped_ = 0;
  std::vector<Held> held_;  // a ring: held_count_ entries from held_first_
  size_t held_first_ = 0;
  size_t held_count_ = 0;
  std::vector<Held> held_retained_;
  // Gathered packets not yet taken by the network thread, and where each one ends.
  std::string pending_;
  std::vector<size_t> pending_ends_;
  bool idle_ = false;  // the network thread sleeps long: the next message wakes it
  // The eventfd was written since the network thread last looked, or it needs no wake.
  bool woken_ = false;
  bool goodbye_ = false;

  // The network thread's only: the batch being written and how far.
  std::string writing_;
  std::vector<size_t> writing_ends_;
  size_t written_ = 0;
  size_t done_ = 0;  // of writing_ends_: the packets written whole
  steady_clock::time_point last_batch_;
};

}  // namespace

std::optional<MqttAddress> parse_mqtt_address(std::string_view text, std::string& error) {
  MqttAddress address;
  std::string_view rest;
  // Blanks around the address (a variable set in quotes) are no part of it.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  if (starts_with_ignoring_case(text, kPlainScheme)) {
    rest = text.substr(kPlainScheme.size());
    address.port = kMqttPort;
  } else if (starts_with_ignoring_case(text, kTlsScheme)) {
    rest = text.substr(kTlsScheme.size());
    address.tls = true;
    address.port = kMqttTlsPort;
  } else {
    error = "not mqtt://HOST[:PORT]/PREFIX or mqtts://...";
    return std::nullopt;
  }
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view prefix = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
  if (authority.find('@') != std::string_view::npos) {
    error = "no user or password in the address: they go in the _USER and _PASSWORD variables";
    return std::nullopt;
  }
  std::string_view host = authority;
  std::string_view port;
  bool has_port = false;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos ||
        (close + 1 < authority.size() && authority[close + 1] != ':')) {
      error = "IPv6 address is not [ADDRESS] or [ADDRESS]:PORT";
      return std::nullopt;
    }
    host = authority.substr(1, close - 1);
    has_port = close + 1 < authority.size();
    if (has_port) port = authority.substr(close + 2);
  } else if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    has_port = true;
    if (port.find(':') != std::string_view::npos) {
      error = "IPv6 address needs brackets";
      return std::nullopt;
    }
  }
  if (host.empty() || host.find_first_of(" \t") != std::string_view::npos) {
    error = "no host name";
    return std::nullopt;
  }
  // A bracket left in the host ("[[]") would be read as the start of an IPv6 address
  // when the endpoint is written out again.
  if (host.find_first_of("[]") != std::string_view::npos) {
    error = "IPv6 address is not [ADDRESS] or [ADDRESS]:PORT";
    return std::nullopt;
  }
  if (has_port && !parse_port(port, address.port)) {
    error = "port is not 1..65535";
    return std::nullopt;
  }
  while (prefix.ends_with('/')) prefix.remove_suffix(1);
  if (prefix.empty()) {
    error = "no topic prefix (mqtt://HOST:PORT/PREFIX)";
    return std::nullopt;
  }
  if (!valid_prefix(prefix)) {
    error = "topic prefix may not hold + # or an empty level";
    return std::nullopt;
  }
  address.host = host;
  address.prefix = prefix;
  return address;
}

std::string mqtt_endpoint(const MqttAddress& address) {
  // Names and IPv4 addresses hold no colon, so one marks an IPv6 address: "::1" with port 8883
  // becomes "[::1]:8883".
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

bool append_mqtt_publish(std::string& out, std::string_view topic, std::string_view payload,
                         bool retain) {
  if (topic.size() > 0xFFFF) return false;
  size_t remaining = 2 + topic.size() + payload.size();
  if (remaining > kMaxRemainingLength) return false;
  out.push_back(static_cast<char>(0x30 | (retain ? 0x01 : 0x00)));
  do {
    const auto digit = static_cast<uint8_t>(remaining % 128);
    remaining /= 128;
    out.push_back(static_cast<char>(remaining > 0 ? digit | 0x80 : digit));
  } while (remaining > 0);
  out.push_back(static_cast<char>(topic.size() >> 8));
  out.push_back(static_cast<char>(topic.size() & 0xFF));
  out.append(topic);
  out.append(payload);
  return true;
}

std::unique_ptr<MqttClient> make_mqtt_client(MqttSettings settings) {
  return std::make_unique<MosquittoClient>(std::move(settings));
}

}  // namespace rx
