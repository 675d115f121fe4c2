// The network serial ports (tcp:// and rfc2217://) against a server of this process on
// 127.0.0.1 that sends the input and then closes: the console's side reads every data
// byte the server sent, in order (for rfc2217://, what the Telnet codec makes of it),
// answers the protocol, sends its own bytes and settings, and notices the close.
//
// Input: one selector byte, then the server's bytes.
//   selector & 1          0: tcp://, 1: rfc2217://
//   (selector >> 1) & 7   the rate set before the bytes come (an index of kBaudRates)
//   selector >> 4         the server's writes are (selector >> 4) * 37 + 1 bytes each
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/baud_rates.h"
#include "platform/network_serial_port.h"
#include "platform/serial_port.h"
#include "platform/telnet_codec.h"

namespace {

// The listening socket, made once per process; COM1 names it as tcp://, COM2 as rfc2217://.
class Server {
 public:
  static Server& get() {
    static Server server;
    return server;
  }
  // The next connection, or -1 when none came within a second.
  int accept_one() const {
    pollfd entry{listener_, POLLIN, 0};
    if (poll(&entry, 1, 1000) != 1) return -1;
    return ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  }

 private:
  Server() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    const std::string port = std::to_string(ntohs(address.sin_port));
    setenv("RXCONSOLE_COM1", ("tcp://127.0.0.1:" + port).c_str(), 1);
    setenv("RXCONSOLE_COM2", ("rfc2217://127.0.0.1:" + port).c_str(), 1);
  }
  ~Server() { ::close(listener_); }
  int listener_ = -1;
};

// What the client has sent, read and dropped so that its sends never wait.
void drain(int fd) {
  uint8_t buffer[4096];
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const bool telnet = selector & 1;
  const int baud = rx::kBaudRates[static_cast<size_t>((selector >> 1) & 7) % rx::kBaudRates.size()];
  const size_t piece = static_cast<size_t>(selector >> 4) * 37 + 1;
  const std::span<const uint8_t> stream(data + 1, size - 1);

  const Server& server = Server::get();
  rx::SerialPortOptions options;
  options.connect_timeout_ms = 1000;
  options.retry_first_ms = 60'000;  // no second try within one input
  std::unique_ptr<rx::SerialPort> port =
      telnet ? rx::make_rfc2217_serial_port(options) : rx::make_tcp_serial_port(options);
  port->open(telnet ? 1 : 0);
  const int peer = server.accept_one();
  if (peer < 0) std::abort();
  for (int i = 0; i < 100 && port->connecting(); ++i) {
    port->maintain();
    pollfd entry{port->poll_fd(), POLLOUT, 0};
    poll(&entry, 1, 10);
  }
  port->set_line(baud);
  port->flush_input();
  for (uint8_t byte : {uint8_t{'@'}, uint8_t{0xFF}, uint8_t{0x0D}}) port->send_byte(byte);

  std::vector<uint8_t> received;
  uint8_t buffer[256];
  const auto read_all = [&] {
    port->maintain();
    while (port->bytes_waiting() > 0) {
      const size_t n = port->read_bytes(buffer);
      received.insert(received.end(), buffer, buffer + n);
    }
  };
  for (size_t at = 0; at < stream.size(); at += piece) {
    const size_t n = std::min(piece, stream.size() - at);
    if (::send(peer, stream.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) std::abort();
    drain(peer);
    read_all();
  }
  ::shutdown(peer, SHUT_WR);
  // Until the close is noticed (the port stops offering its descriptor).
  for (int i = 0; i < 1000 && port->poll_fd() >= 0; ++i) {
    drain(peer);
    read_all();
    pollfd entry{port->poll_fd(), POLLIN, 0};
    if (entry.fd >= 0) poll(&entry, 1, 10);
  }
  if (port->poll_fd() >= 0) std::abort();
  port->take_notice();
  port->not_open_notice();
  ::close(peer);

  std::vector<uint8_t> expected(stream.begin(), stream.end());
  if (telnet) {
    rx::telnet::ClientCodec codec;
    std::vector<uint8_t> offers, replies;
    codec.start(offers);
    expected.clear();
    codec.receive(stream, expected, replies);
  }
  if (received != expected) std::abort();
  return 0;
}
