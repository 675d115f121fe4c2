#pragma once
// A real ser2net serving a pseudo-terminal on 127.0.0.1, started with a generated
// configuration, for the console's network ports.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace rx::e2e {

class Ser2net {
 public:
  enum class Protocol { raw_tcp, rfc2217 };
  // Serves `device` (set to `line`, e.g. "9600n81") on `port` of 127.0.0.1, or on a free
  // one when `port` is 0.
  Ser2net(Protocol protocol, const std::string& device, const std::string& line = "9600n81",
          int port = 0);
  ~Ser2net();
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // Whether the server is listening (start waits for it).
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // tcp://127.0.0.1:PORT or rfc2217://127.0.0.1:PORT.
  std::string url() const;
  // Stops the server (SIGTERM, waited for); start() brings it back on the same port.
  void stop();
  bool start();
  // What the server printed, for failure messages.
  std::string output() const;

 private:
  Protocol protocol_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Whether something listens on 127.0.0.1:port (from /proc/net/tcp, without connecting).
bool listening_on(int port);
// The output speed of a pseudo-terminal's line in baud, as the program on its master
// side (the simulator) sees it; 0 when it cannot be read.
int line_baud_of(const std::string& device);

}  // namespace rx::e2e
