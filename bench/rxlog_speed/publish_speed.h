#pragma once
// rxlog publishing the day's capture into a local mosquitto (its own configuration on a
// free port of 127.0.0.1, stopped at the end): messages a second and the cores rxlog
// used (user and system CPU of the child over its wall time, from wait4), interleaved
// with the byte-by-byte loop as the other rows are.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/free_port.h"
#include "tests/support/server_process.h"

extern char** environ;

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
    pid_ = fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      for (const char* program : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
        execl(program, program, "-c", config.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (!rx::testing::wait_until_serving(pid_, [this] { return accepting(); })) {
      rx::testing::stop_server(pid_);
    }
  }
  ~BenchBroker() { rx::testing::stop_server(pid_); }
  BenchBroker(const BenchBroker&) = delete;
  BenchBroker& operator=(const BenchBroker&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }

 private:
  bool accepting() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

// rxlog with `arguments`, its standard error into `log` (where it says what it sent).
inline PublishRun run_publishing(const std::vector<std::string>& arguments,
                                 const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  PublishRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  run.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

struct PublishFigures {
  bool ok = false;
  std::vector<double> seconds;
  std::vector<double> cores;
  std::vector<double> bytewise;  // the loop run right before each
  unsigned long long messages = 0;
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
  for (int round = 0; round < runs; ++round) {
    figures.bytewise.push_back(bytewise());
    const PublishRun run = run_publishing({rxlog, "--publish", url, capture}, log);
    if (run.status != 0 || run.seconds <= 0) {
      std::fprintf(stderr, "rxlog_speed: --publish failed (status %d)\n", run.status);
      return figures;
    }
    figures.seconds.push_back(run.seconds);
    figures.cores.push_back(run.cpu_seconds / run.seconds);
    figures.messages = run.sent;
  }
  figures.ok = true;
  return figures;
}

}  // namespace rx::bench
