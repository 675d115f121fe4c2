#pragma once
// rxlog publishing the day's capture into a local mosquitto (its own configuration on a
// free port of 127.0.0.1, stopped at the end): messages a second and the cores rxlog
// used (user and system CPU of the child over its wall time, from wait4), interleaved
// with the byte-by-byte loop as the other rows are. Beside it, the broker's own ceiling:
// the same messages framed beforehand and written from memory in large blocks, as fast
// as the broker takes them; and the broker's CPU in both.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/rxlog_speed/child_run.h"
#include "platform/mqtt_client.h"
#include "tests/support/free_port.h"
#include "tests/support/server_process.h"

namespace rx::bench {

struct PublishRun {
  int status = -1;
  double seconds = 0;
  double cpu_seconds = 0;
  unsigned long long sent = 0;  // as rxlog reports it
};

// A broker of the benchmark's own: anonymous, no persistence, no log.
class BenchBroker {
 public:
  explicit BenchBroker(const std::filesystem::path& dir) {
    port_ = rx::testing::free_tcp_port();
    const std::string config = (dir / "mosquitto.conf").string();
    std::ofstream(config) << "listener " << port_ << " 127.0.0.1\n"
                          << "allow_anonymous true\npersistence false\nlog_dest none\n"
                          << (getuid() == 0 ? "user root\n" : "");
    pid_ = rx::testing::start_mosquitto(config);
    if (!rx::testing::wait_until_serving(pid_,
                                         [this] { return rx::testing::accepting_on(port_); })) {
      rx::testing::stop_server(pid_);
    }
  }
  ~BenchBroker() { rx::testing::stop_server(pid_); }
  BenchBroker(const BenchBroker&) = delete;
  BenchBroker& operator=(const BenchBroker&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }

  // The broker's user and system CPU so far, in seconds.
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name in parentheses (which may hold spaces):
    // state is the third field; user and system time the 14th and 15th.
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
      if (k >= 14) ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

// rxlog with `arguments`, its standard error into `log` (where it says what it sent).
inline PublishRun run_publishing(const std::vector<std::string>& arguments,
                                 const std::string& log) {
  const ChildRun child = run_child(arguments, 2, log);
  PublishRun run;
  run.status = child.status;
  run.seconds = child.seconds;
  run.cpu_seconds = child.user_seconds + child.system_seconds;
  if (std::FILE* file = std::fopen(log.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      const char* sent = std::strstr(line, ": sent ");
      if (sent != nullptr) run.sent = std::strtoull(sent + 7, nullptr, 10);
    }
    std::fclose(file);
  }
  return run;
}

// The packets rxlog --publish sends for `capture`, framed beforehand: each object of
// `rxlog --json` (written to `json`) under PREFIX/ID, and each position also under
// PREFIX/position (retained). Empty when rxlog fails.
inline std::string publish_packets(const std::string& rxlog, const std::string& capture,
                                   const std::string& json, const std::string& prefix,
                                   unsigned long long& messages) {
  std::string packets;
  messages = 0;
  if (run_child({rxlog, "--quiet", "--force", "--json=" + json, capture}).status != 0) {
    return packets;
  }
  std::ifstream in(json, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(json);
  packets.reserve(text.size() + text.size() / 3);
  std::string topic = prefix + "/??";
  const std::string position = prefix + "/position";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view object(text.data() + start, end - start);
    start = end + 1;
    // Every object begins {"id":"XY", ...
    if (object.size() < 10) continue;
    topic[topic.size() - 2] = object[7];
    topic[topic.size() - 1] = object[8];
    rx::append_mqtt_publish(packets, topic, object, false);
    ++messages;
    if (object.substr(7, 2) == "Ba") {
      rx::append_mqtt_publish(packets, position, object, true);
      ++messages;
    }
  }
  return packets;
}

// One connection that writes `packets` whole, then a keep-alive, and waits for its
// answer: the broker has then read every packet before it. The seconds, or 0.
inline double write_packets(int port, const std::string& packets) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto write_all = [fd](const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  };
  // A short answer of the broker (CONNACK, PINGRESP): whether it is of `type`.
  const auto read_packet = [fd](uint8_t type) {
    uint8_t answer[4];
    size_t got = 0;
    while (got < 2) {
      const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return answer[0] == type;
  };
  double seconds = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // CONNECT, MQTT 3.1.1, a clean session, keep-alive 60 s, client "ceiling".
    static const char kConnect[] = {0x10, 19, 0, 4,   'M', 'Q', 'T', 'T', 4,   2,  0,
                                    60,   0,  7, 'c', 'e', 'i', 'l', 'i', 'n', 'g'};
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (write_all(kConnect, sizeof kConnect) && read_packet(0x20)) {
      const auto start = std::chrono::steady_clock::now();
      static const char kPing[] = {static_cast<char>(0xC0), 0};
      constexpr size_t kBlock = 256 * 1024;
      bool ok = true;
      for (size_t at = 0; ok && at < packets.size(); at += kBlock) {
        ok = write_all(packets.data() + at, std::min(kBlock, packets.size() - at));
      }
      if (ok && write_all(kPing, sizeof kPing) && read_packet(0xD0)) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      static const char kDisconnect[] = {static_cast<char>(0xE0), 0};
      (void)write_all(kDisconnect, sizeof kDisconnect);
    }
  }
  ::close(fd);
  return seconds;
}

struct PublishFigures {
  bool ok = false;
  std::vector<double> seconds;
  std::vector<double> cores;
  std::vector<double> bytewise;      // the loop run right before each
  std::vector<double> broker_cores;  // the broker's CPU over rxlog's wall time
  unsigned long long messages = 0;
  // The same messages framed beforehand, written from memory: the broker's ceiling.
  std::vector<double> ceiling_seconds;
  std::vector<double> ceiling_broker_cores;
  unsigned long long ceiling_messages = 0;
};

// `runs` rounds of: the byte-by-byte loop (`bytewise`), then rxlog publishing `capture`.
inline PublishFigures measure_publishing(const std::string& rxlog, const std::string& capture,
                                         const std::filesystem::path& dir, int runs,
                                         const std::function<double()>& bytewise) {
  PublishFigures figures;
  BenchBroker broker(dir);
  if (!broker.running()) {
    std::fprintf(stderr, "rxlog_speed: mosquitto did not start\n");
    return figures;
  }
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/bench";
  const std::string log = (dir / "publish.log").string();
  const std::string packets = publish_packets(rxlog, capture, (dir / "ceiling.jsonl").string(),
                                              "bench", figures.ceiling_messages);
  if (packets.empty()) {
    std::fprintf(stderr, "rxlog_speed: rxlog --json failed\n");
    return figures;
  }
  for (int round = 0; round < runs; ++round) {
    figures.bytewise.push_back(bytewise());
    double broker_before = broker.cpu_seconds();
    const PublishRun run = run_publishing({rxlog, "--publish", url, capture}, log);
    if (run.status != 0 || run.seconds <= 0) {
      std::fprintf(stderr, "rxlog_speed: --publish failed (status %d)\n", run.status);
      return figures;
    }
    figures.broker_cores.push_back((broker.cpu_seconds() - broker_before) / run.seconds);
    figures.seconds.push_back(run.seconds);
    figures.cores.push_back(run.cpu_seconds / run.seconds);
    figures.messages = run.sent;
    broker_before = broker.cpu_seconds();
    const double ceiling = write_packets(broker.port(), packets);
    if (ceiling <= 0) {
      std::fprintf(stderr, "rxlog_speed: the broker did not take the framed messages\n");
      return figures;
    }
    figures.ceiling_seconds.push_back(ceiling);
    figures.ceiling_broker_cores.push_back((broker.cpu_seconds() - broker_before) / ceiling);
  }
  figures.ok = true;
  return figures;
}

}  // namespace rx::bench
