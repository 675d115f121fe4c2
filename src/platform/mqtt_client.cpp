#include "platform/mqtt_client.h"

#include <mosquitto.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
constexpr int kKeepAliveSeconds = 30;
// A connection whose broker has not answered its login within this is given up and tried again.
constexpr auto kLoginTimeout = std::chrono::seconds(10);
constexpr int kFirstRetrySeconds = 1;
constexpr int kLastRetrySeconds = 30;
// How long a client that ends waits for its "offline" to be written.
constexpr auto kGoodbyeTimeout = std::chrono::seconds(2);
// Topics whose retained message is held apart from the others while not connected.
constexpr size_t kHeldRetainedTopics = 8;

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
  return std::none_of(prefix.begin(), prefix.end(), [](char c) {
    return c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

void ensure_library() {
  // libmosquitto wants one initialisation per process, before any client.
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
}

struct Held {
  std::string topic;
  std::string payload;
  bool retain = false;
};

// Where OpenSSL looks for the system's certificate authorities: SSL_CERT_FILE and
// SSL_CERT_DIR when set, else the bundle and the directory that the system's
// ca-certificates package keeps.
struct Authorities {
  std::string file;
  std::string directory;
};
Authorities system_authorities() {
  Authorities a;
  const char* file = std::getenv("SSL_CERT_FILE");
  const char* directory = std::getenv("SSL_CERT_DIR");
  a.file = file != nullptr ? file : "/etc/ssl/certs/ca-certificates.crt";
  a.directory = directory != nullptr ? directory : "/etc/ssl/certs";
  if (access(a.file.c_str(), R_OK) != 0) a.file.clear();
  if (access(a.directory.c_str(), X_OK) != 0) a.directory.clear();
  return a;
}

class MosquittoClient final : public MqttClient {
 public:
  explicit MosquittoClient(MqttSettings settings)
      : settings_(std::move(settings)),
        endpoint_(mqtt_endpoint(settings_.address)),
        held_(std::max<size_t>(settings_.hold_limit, 1)) {
    ensure_library();
    state_ = "connecting to " + endpoint_;
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!mosq_) {
      state_ = "cannot start the MQTT client: " + std::string(std::strerror(errno));
      return;
    }
    mosquitto_threaded_set(mosq_, true);
    mosquitto_connect_callback_set(mosq_, &MosquittoClient::on_connect);
    mosquitto_publish_callback_set(mosq_, &MosquittoClient::on_publish);
    if (!settings_.user.empty()) {
      mosquitto_username_pw_set(mosq_, settings_.user.c_str(),
                                settings_.password.empty() ? nullptr : settings_.password.c_str());
    }
    if (!settings_.status_topic.empty()) {
      mosquitto_will_set(mosq_, settings_.status_topic.c_str(), 7, "offline", 0, true);
    }
    if (settings_.address.tls) {
      // The system's authorities are named as files, as OpenSSL finds them by default:
      // the library's own option for them leaves a handle that cannot connect again
      // once a connection has gone.
      const Authorities system = system_authorities();
      const std::string& ca_file = settings_.ca_file.empty() ? system.file : settings_.ca_file;
      const std::string& ca_path = settings_.ca_file.empty() ? system.directory : std::string();
      int rc =
          mosquitto_tls_set(mosq_, ca_file.empty() ? nullptr : ca_file.c_str(),
                            ca_path.empty() ? nullptr : ca_path.c_str(), nullptr, nullptr, nullptr);
      if (rc != MOSQ_ERR_SUCCESS) {
        state_ = "cannot use TLS: " + std::string(mosquitto_strerror(rc));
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
    if (thread_.joinable()) {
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
  }

  void publish(const std::string& topic, std::string_view payload, bool retain) override {
    std::lock_guard lock(mutex_);
    if (connected_) {
      if (in_flight_.load() >= settings_.in_flight_limit) {
        ++dropped_;
        return;
      }
      if (send(topic, payload, retain)) return;
    }
    hold(topic, payload, retain);
  }

  MqttStatus status() const override {
    std::lock_guard lock(mutex_);
    MqttStatus status;
    status.published = published_.load();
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
  // With mutex_ held. False when the connection is not there after all.
  bool send(const std::string& topic, std::string_view payload, bool retain) {
    int rc = mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.data(), 0, retain);
    if (rc == MOSQ_ERR_SUCCESS) {
      in_flight_.fetch_add(1);
      return true;
    }
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST) return false;
    ++dropped_;  // a topic or payload the library refuses: holding it would not help
    return true;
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
      if (held_retained_.size() < kHeldRetainedTopics) {
        held_retained_.push_back(Held{topic, std::string(payload), true});
        return;
      }
    }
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
      if (mosquitto_publish(mosq_, &mid, settings_.status_topic.c_str(), 6, "online", 0, true) ==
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
    if (rc == MOSQ_ERR_ERRNO && error != 0) return std::strerror(error);
    std::string text = mosquitto_strerror(rc);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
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
      int rc = mosquitto_connect_async(mosq_, settings_.address.host.c_str(),
                                       settings_.address.port, kKeepAliveSeconds);
      int error = errno;
      bool had_connection = false;
      if (rc == MOSQ_ERR_SUCCESS) {
        const auto started = steady_clock::now();
        std::optional<steady_clock::time_point> stop_deadline;
        for (;;) {
          errno = 0;
          rc = mosquitto_loop(mosq_, 1000, 1);
          error = errno;
          std::lock_guard lock(mutex_);
          if (logged_in_.exchange(false)) {
            connected_ = true;
            had_connection = true;
            state_ = "connected to " + endpoint_;
            send_held();
          }
          // Whoever waits for room or for the last write looks again.
          wake_.notify_all();
          if (rc != MOSQ_ERR_SUCCESS) break;
          if (stopping_) {
            if (!connected_) return;
            if (!stop_deadline) stop_deadline = steady_clock::now() + kGoodbyeTimeout;
            if (steady_clock::now() > *stop_deadline) return;
          } else if (!connected_ && steady_clock::now() - started > kLoginTimeout) {
            rc = MOSQ_ERR_TIMEOUT;
            break;
          }
        }
      }
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      if (connected_) {
        connected_ = false;
        dropped_ += static_cast<uint64_t>(std::max<int64_t>(in_flight_.exchange(0), 0));
      }
      if (had_connection) retry_seconds = kFirstRetrySeconds;
      const int refused = refused_.load();
      if (refused > 0) {
        std::string reason = mosquitto_connack_string(refused);
        const std::string_view lead = "Connection Refused: ";
        if (reason.starts_with(lead)) reason.erase(0, lead.size());
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        state_ = endpoint_ + " refused the login: " + reason;
      } else if (had_connection) {
        state_ = "connection to " + endpoint_ + " lost: " + describe(rc, error);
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
    // The status message is not one of the caller's; its mid is forgotten once seen, as
    // message ids come round again.
    int status_mid = mid;
    if (client->status_mid_.compare_exchange_strong(status_mid, -1)) return;
    client->published_.fetch_add(1);
    client->in_flight_.fetch_sub(1);
  }

  MqttSettings settings_;
  const std::string endpoint_;
  mosquitto* mosq_ = nullptr;
  std::thread thread_;

  // The library's callbacks write these only.
  std::atomic<bool> logged_in_{false};
  std::atomic<int> refused_{-1};
  std::atomic<int> status_mid_{-1};
  std::atomic<uint64_t> published_{0};
  std::atomic<int64_t> in_flight_{0};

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
};

}  // namespace

std::optional<MqttAddress> parse_mqtt_address(std::string_view text, std::string& error) {
  MqttAddress address;
  std::string_view rest;
  if (text.starts_with(kPlainScheme)) {
    rest = text.substr(kPlainScheme.size());
    address.port = kMqttPort;
  } else if (text.starts_with(kTlsScheme)) {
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
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

std::unique_ptr<MqttClient> make_mqtt_client(MqttSettings settings) {
  return std::make_unique<MosquittoClient>(std::move(settings));
}

}  // namespace rx
