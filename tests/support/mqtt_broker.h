#pragma once
// A real mosquitto broker on 127.0.0.1 and a free port, started with a generated
// configuration (optionally with a password file made by mosquitto_passwd), and a
// subscriber that collects what arrives, for the tests of publishing.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/free_port.h"
#include "support/server_process.h"

namespace rx::testing {

class MqttBroker {
 public:
  struct Login {
    std::string user;
    std::string password;
  };
  // Without a login, anyone may connect; with one, only that user and password. With
  // `tls`, the listener speaks TLS with a certificate for 127.0.0.1 from a certificate
  // authority made for the test (ca_file() names it), or with `self_signed`, a
  // certificate for 127.0.0.1 that signs itself.
  explicit MqttBroker(std::vector<Login> logins = {}, bool tls = false, bool self_signed = false)
      : self_signed_(self_signed) {
    char dir_name[] = "/tmp/rx-mqtt.XXXXXX";
    if (mkdtemp(dir_name) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    dir_ = dir_name;
    port_ = free_tcp_port();
    std::ofstream config(dir_ / "mosquitto.conf");
    config << "listener " << port_ << " 127.0.0.1\n"
           << "persistence false\n"
           << "log_dest file " << (dir_ / "mosquitto.log").string() << "\n"
           << "log_type all\n";
    if (tls && make_certificates()) {
      config << "certfile " << (dir_ / "server.pem").string() << "\n"
             << "keyfile " << (dir_ / "server.key").string() << "\n";
    }
    // As root the broker would change to its own user, who cannot read this directory.
    if (getuid() == 0) config << "user root\n";
    if (logins.empty()) {
      config << "allow_anonymous true\n";
    } else {
      const std::string passwords = (dir_ / "passwords").string();
      for (size_t i = 0; i < logins.size(); ++i) {
        const std::string command = "mosquitto_passwd -b " + std::string(i == 0 ? "-c " : "") +
                                    passwords + " '" + logins[i].user + "' '" + logins[i].password +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "mosquitto_passwd failed";
      }
      config << "allow_anonymous false\npassword_file " << passwords << "\n";
    }
    config.close();
    if (!start()) ADD_FAILURE() << "mosquitto did not start:\n" << log();
  }
  ~MqttBroker() {
    stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  MqttBroker(const MqttBroker&) = delete;
  MqttBroker& operator=(const MqttBroker&) = delete;

  int port() const { return port_; }
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }
  std::string url(const std::string& prefix) const {
    return "mqtt://127.0.0.1:" + std::to_string(port_) + "/" + prefix;
  }
  bool running() const { return pid_ > 0; }

  // Starts the broker on its port and waits until it accepts connections.
  bool start() {
    if (pid_ > 0) return true;
    const std::string config = (dir_ / "mosquitto.conf").string();
    pid_ = start_mosquitto(config);
    return wait_until_serving(pid_, [this] { return accepting_on(port_); });
  }

  // Stops the broker and waits for it to end; start() brings it back on the same port.
  void stop() {
    resume();
    stop_server(pid_);
  }
  // Stops the broker's process where it is (SIGSTOP): its system still takes connections
  // and bytes, but nothing answers, as with a broker that hangs. resume() lets it go on.
  void pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  void resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }

  std::string log() const {
    std::ifstream in(dir_ / "mosquitto.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // A certificate authority and the broker's certificate (for IP 127.0.0.1) signed by it.
  bool make_certificates() {
    const std::string dir = dir_.string();
    std::ofstream(dir_ / "san.ext") << "subjectAltName=IP:127.0.0.1\n";
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string command =
        self_signed_
            ? "cd " + dir + " && openssl req -x509" + key +
                  " -keyout server.key -out server.pem -days 2 -subj '/CN=127.0.0.1' "
                  "-addext subjectAltName=IP:127.0.0.1"
            : "cd " + dir + " && openssl req -x509" + key +
                  " -keyout ca.key -out ca.pem -days 2 -subj '/CN=rx test authority' && "
                  "openssl req" +
                  key +
                  " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
                  "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                  "-out server.pem -days 2 -extfile san.ext";
    if (std::system((command + " >openssl.log 2>&1").c_str()) != 0) {
      ADD_FAILURE() << "openssl could not make the test certificates";
      return false;
    }
    return true;
  }

  bool self_signed_ = false;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

struct MqttMessage {
  std::string topic;
  std::string payload;
  bool retained = false;
};

// Subscribes to `filter` on the broker of `port` and collects every message.
class MqttSubscriber {
 public:
  MqttSubscriber(int port, const std::string& filter) : filter_(filter) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
      auto* s = static_cast<MqttSubscriber*>(self);
      if (rc == 0) mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 0);
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
      auto* s = static_cast<MqttSubscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->subscribed_ = true;
      s->arrived_.notify_all();
    });
    mosquitto_message_callback_set(
        mosq_, [](mosquitto*, void* self, const mosquitto_message* message) {
          auto* s = static_cast<MqttSubscriber*>(self);
          std::lock_guard lock(s->mutex_);
          s->messages_.push_back(MqttMessage{message->topic,
                                             std::string(static_cast<const char*>(message->payload),
                                                         static_cast<size_t>(message->payloadlen)),
                                             message->retain});
          s->arrived_.notify_all();
        });
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
  }
  ~MqttSubscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }
  MqttSubscriber(const MqttSubscriber&) = delete;
  MqttSubscriber& operator=(const MqttSubscriber&) = delete;

  bool wait_subscribed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return subscribed_; });
  }
  // Waits until a message satisfies `match`; returns it (an empty topic at the time-out).
  MqttMessage wait_for(const std::function<bool(const MqttMessage&)>& match,
                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    MqttMessage found;
    arrived_.wait_for(lock, timeout, [&] {
      for (const MqttMessage& m : messages_) {
        if (match(m)) {
          found = m;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  MqttMessage wait_for_topic(const std::string& topic, std::chrono::milliseconds timeout) {
    return wait_for([&](const MqttMessage& m) { return m.topic == topic; }, timeout);
  }
  // Waits until at least `count` messages have arrived; false at the time-out.
  bool wait_count(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
  }
  std::vector<MqttMessage> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }

 private:
  std::string filter_;
  mosquitto* mosq_ = nullptr;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool subscribed_ = false;
  std::vector<MqttMessage> messages_;
};

}  // namespace rx::testing
