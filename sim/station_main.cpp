/*
 * Sends one epoch of station data per second, either to standard output or to TCP clients, from a
 * single thread. run_station sleeps in poll until the next whole second or until a descriptor has
 * something to report, serves the descriptors first, and then builds the epoch if its second has
 * come. Text from clients goes through heard to standard error and has no effect on the stream.
 */
#include "sim/station_main.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace rx::sim {
namespace {

double now_s() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

int listen_on(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What a client sent, a line at a time as text.
struct Client {
  int fd = -1;
  std::array<char, 512> line{};
  size_t length = 0;
};

void heard(Client& c, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char ch = bytes[i];
    // A full buffer ends a line too: 600 characters without a break are listed as 511 and then 89.
    // The LF of a CR LF pair finds the length at 0 and prints nothing.
    if (ch == '\n' || ch == '\r' || c.length + 1 >= c.line.size()) {
      if (c.length > 0)
        std::fprintf(stderr, "rxsim: station heard %.*s\n", static_cast<int>(c.length),
                     c.line.data());
      c.length = 0;
      if (ch == '\n' || ch == '\r') continue;
    }
    // Control and non-ASCII bytes become dots, so that a client cannot send control sequences to
    // the terminal.
    c.line[c.length++] = (ch >= 32 && ch < 127) ? ch : '.';
  }
}

}  // namespace

int run_station(StationFormat format, uint16_t port, int stop_fd) {
  const int server = port != 0 ? listen_on(port) : -1;
  if (port != 0 && server < 0) {
    std::fprintf(stderr, "rxsim: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  if (port != 0) {
    // Printed only once the port is listening, so whoever reads this line can connect at once; the
    // flush matters when standard output is a pipe.
    std::printf("127.0.0.1:%u\n", port);
    std::fflush(stdout);
  }
  StationState station;
  station.format = format;
  std::vector<Client> clients;
  std::vector<uint8_t> epoch(kStationEpochBytes);
  std::vector<pollfd> fds;
  double next = std::floor(now_s()) + 1.0;
  for (;;) {
    fds.clear();
    fds.push_back({stop_fd, POLLIN, 0});
    if (server >= 0) fds.push_back({server, POLLIN, 0});
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the second comes. The floor
    // at 0 matters because poll takes a negative timeout as waiting forever.
    const int wait_ms = static_cast<int>(std::ceil(std::fmax(0.0, next - now_s()) * 1000.0));
    // After EINTR the revents are still the zeros set above, so the pass serves no descriptor.
    if (::poll(fds.data(), fds.size(), wait_ms) < 0 && errno != EINTR) return 1;
    if (fds[0].revents != 0) break;
    size_t at = 1;
    if (server >= 0) {
      if (fds[at].revents & POLLIN) {
        const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) clients.push_back(Client{fd});
      }
      ++at;
    }
    for (size_t i = 0; i < clients.size(); ++i) {
      // A client accepted in this pass has no entry in fds yet and waits for the next poll.
      if (at + i >= fds.size() || fds[at + i].revents == 0) continue;
      std::array<char, 512> buffer{};
      const ssize_t n = ::read(clients[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        heard(clients[i], buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(clients[i].fd);
        // Only marked here: erasing inside the loop would shift the later clients away from their
        // entries in fds.
        clients[i].fd = -1;
      }
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    if (now_s() < next) continue;
    const size_t n = station_epoch(station, next, epoch);
    // Advanced by one second rather than read from the clock, so a late pass skips no epoch: the
    // following waits are 0 until the stream has caught up.
    next += 1.0;
    if (server < 0) {
      if (std::fwrite(epoch.data(), 1, n, stdout) != n || std::fflush(stdout) != 0) return 0;
      continue;
    }
    for (Client& c : clients) {
      // A client that cannot take a second's stream at once falls behind and is let go.
      if (::send(c.fd, epoch.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(n)) {
        ::close(c.fd);
        c.fd = -1;
      }
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
  }
  for (const Client& c : clients) ::close(c.fd);
  if (server >= 0) ::close(server);
  return 0;
}

}  // namespace rx::sim
