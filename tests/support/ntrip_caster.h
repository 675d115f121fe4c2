#pragma once
// An NTRIP caster for the tests: RTKLIB's str2str (Debian rtklib) serving one mountpoint
// with a login, its stream taken from a TCP server the test names, and what its users
// send (their position sentences) relayed back to that server.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/free_port.h"
#include "support/server_process.h"

namespace rx::testing {

class NtripCaster {
 public:
  // `source_port`: where the stream comes from (a TCP server on 127.0.0.1).
  NtripCaster(
      int source_port, std::string mountpoint, std::string user, std::string password,
      std::string table_entry = "Near;RTCM 3.2;1004(1),1019(60);2;GPS;SIM;CHE;47.53;8.54;0;0")
      : port_(free_tcp_port()),
        source_port_(source_port),
        mountpoint_(std::move(mountpoint)),
        user_(std::move(user)),
        password_(std::move(password)),
        table_entry_(std::move(table_entry)) {}
  ~NtripCaster() { stop(); }
  NtripCaster(const NtripCaster&) = delete;
  NtripCaster& operator=(const NtripCaster&) = delete;

  // Starts it (again, on the same port); true once it takes connections.
  bool start() {
    const std::string in = "tcpcli://127.0.0.1:" + std::to_string(source_port_);
    const std::string out = "ntripc://" + user_ + ":" + password_ + "@:" + std::to_string(port_) +
                            "/" + mountpoint_ + ":" + table_entry_;
    pid_ = fork();
    if (pid_ == 0) {
      // Quiet, and its trace file (-t 0 writes none) kept out of the test's folder.
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("str2str", "str2str", "-in", in.c_str(), "-out", out.c_str(), "-b", "1", "-r", "500",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0 && wait_until_serving(pid_, [&] { return accepts(); });
  }
  void stop() { stop_server(pid_); }
  int port() const { return port_; }
  std::string url(const std::string& mountpoint) const {
    return "ntrip://127.0.0.1:" + std::to_string(port_) + "/" + mountpoint;
  }

 private:
  bool accepts() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  int port_;
  int source_port_;
  std::string mountpoint_, user_, password_, table_entry_;
  pid_t pid_ = -1;
};

}  // namespace rx::testing
