#pragma once
// A server program the tests start on their own (ser2net, mosquitto): waiting until it
// serves, and stopping it.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace rx::testing {

// Waits up to 10 s for `serving()` to hold while the child `pid` runs; a child that ends
// first is reaped and `pid` becomes -1.
template <typename Serving>
bool wait_until_serving(pid_t& pid, Serving serving) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (serving()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    ::poll(nullptr, 0, 20);
  }
  return false;
}

// mosquitto with the configuration file `config`, its standard streams on /dev/null; the
// child's pid (-1 when it cannot be made).
inline pid_t start_mosquitto(const std::string& config) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const char* program : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
      execl(program, program, "-c", config.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return pid;
}

// Asks the child `pid` to end, kills it after 5 s, reaps it, and sets `pid` to -1.
inline void stop_server(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    ::poll(nullptr, 0, 20);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace rx::testing
