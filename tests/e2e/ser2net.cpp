/*
 * Runs ser2net as a child process on a loopback port and reads back the state of its socket and
 * serial line. The constructor makes a temporary directory, writes the configuration there and
 * calls start(), which forks the server and waits until the kernel's socket table shows the port
 * listening. Configuration, pid file and log share that directory, so the destructor stops the
 * server before deleting it.
 */
#include "e2e/ser2net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/harness.h"
#include "support/free_port.h"
#include "support/server_process.h"

namespace rx::e2e {

namespace fs = std::filesystem;

namespace {

const char* const kSer2netPaths[] = {"/usr/sbin/ser2net", "/usr/bin/ser2net"};

std::string ser2net_program() {
  for (const char* path : kSer2netPaths) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

}  // namespace

bool listening_on(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;  // 0A: LISTEN
  }
  return false;
}

int line_baud_of(const std::string& device) {
  // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK keeps
  // the open from waiting for a carrier.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  termios line{};
  const bool ok = tcgetattr(fd, &line) == 0;
  ::close(fd);
  if (!ok) return 0;
  return baud_of(cfgetospeed(&line));
}

// Problems are reported with ADD_FAILURE because gtest's fatal assertions cannot be used in a
// constructor; the object still exists afterwards, so tests can check running().
Ser2net::Ser2net(Protocol protocol, const std::string& device, const std::string& line, int port)
    : protocol_(protocol) {
  char dir_name[] = "/tmp/rxe2e-ser2net.XXXXXX";
  if (mkdtemp(dir_name) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = dir_name;
  // The chosen port is kept, so a later start() reuses it along with the configuration naming it.
  port_ = port != 0 ? port : rx::testing::free_tcp_port();
  // The configuration as its manual describes it (YAML, one connection).
  std::ofstream config(dir_ / "ser2net.yaml");
  config << "%YAML 1.1\n---\n"
         << "connection: &receiver\n"
         << "  accepter: " << (protocol == Protocol::rfc2217 ? "telnet(rfc2217)," : "")
         << "tcp,127.0.0.1," << port_ << "\n"
         << "  connector: serialdev," << device << "," << line << ",local\n"
         << "  options:\n"
         << "    kickolduser: true\n";
  config.close();
  if (ser2net_program().empty()) {
    ADD_FAILURE() << "ser2net is not installed (scripts/setup.sh installs it)";
    return;
  }
  if (!start()) ADD_FAILURE() << "ser2net did not start listening:\n" << output();
}

Ser2net::~Ser2net() {
  stop();
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::string Ser2net::url() const {
  return (protocol_ == Protocol::rfc2217 ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") +
         std::to_string(port_);
}

bool Ser2net::start() {
  if (pid_ > 0) return true;
  const std::string program = ser2net_program();
  const std::string config = (dir_ / "ser2net.yaml").string();
  const std::string pid_file = (dir_ / "ser2net.pid").string();
  const std::string log = (dir_ / "ser2net.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    // O_APPEND keeps the output of earlier runs when the server is restarted.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    // -n: stay in the foreground; -u: no UUCP lock files.
    execl(program.c_str(), program.c_str(), "-n", "-u", "-c", config.c_str(), "-P",
          pid_file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit ends the child without running the test program's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  return rx::testing::wait_until_serving(pid_, [this] { return listening_on(port_); });
}

void Ser2net::stop() {
  rx::testing::stop_server(pid_);
}

// Gives an empty string when no log exists yet.
std::string Ser2net::output() const {
  std::ifstream in(dir_ / "ser2net.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace rx::e2e
