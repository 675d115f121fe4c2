#pragma once
// A server program the tests start on their own (ser2net, mosquitto): waiting until it
// serves, and stopping it.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>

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
