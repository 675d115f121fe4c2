// The network serial ports against a server played by the test on 127.0.0.1: what goes
// on the wire, what the console reads, and a connection that drops and comes back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/serial_port.h"
#include "platform/telnet_codec.h"
#include "pty_fixture.h"

namespace rx {
namespace {

using rx::testing::Bytes;
using rx::testing::now_ms;
using rx::testing::read_bytes;
using rx::testing::ScopedEnv;

// Gives each byte as two capital digits with one space between, so 0x2C becomes "2C" (high half 2,
// low half 12) and a failed comparison can be read as wire bytes. No bytes give "", which the
// tests compare against to say that nothing was sent.
std::string hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// A listening socket on 127.0.0.1 and the one connection it accepts.
class Server {
 public:
  // Port 0 lets the kernel choose a free port, which port() then tells; a test that needs the same
  // address twice passes the earlier number.
  explicit Server(int port = 0) { listen_on(port); }
  ~Server() {
    drop();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }
  void listen_on(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a port be bound again while closed connections of an earlier server on it still linger
    // in the kernel, as happens when a test brings a server back on its old number.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // getsockname comes last because only a bound socket has its real port; it overwrites the
    // requested port in address, 0 included. On a failure port_ keeps its old value and the test
    // is marked failed, but goes on.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port;
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  // Accepts the port's connection, servicing the port while it is being made.
  bool accept_from(SerialPort& port, int timeout_ms = 3000) {
    const int64_t deadline = now_ms() + timeout_ms;
    while (now_ms() < deadline) {
      // Port and server share this one thread, so the port has to be serviced between the short 20
      // ms polls for its connection, or a retry that has become due, to get going.
      port.maintain();
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 20) == 1) {
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection_ < 0) return false;
        // The port notices the connection when it next looks.
        for (int i = 0; i < 100 && port.poll_fd() >= 0; ++i) {
          port.maintain();
          if (port.take_notice().find("connected") != std::string::npos) return true;
          poll(nullptr, 0, 10);
        }
        return true;
      }
    }
    return false;
  }
  // A failed ASSERT leaves only this method, not the test that called it; the macro also requires
  // the return type to be void.
  void send(const Bytes& bytes) {
    ASSERT_EQ(::write(connection_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the port sent, until it has been quiet for a moment.
  Bytes received(int quiet_ms = 100) {
    Bytes got;
    pollfd entry{connection_, POLLIN, 0};
    while (poll(&entry, 1, quiet_ms) == 1) {
      uint8_t buffer[512];
      const ssize_t n = ::read(connection_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }
  // Resetting to -1 makes a second call harmless, as when the destructor runs after a test has
  // dropped the connection itself. Call it before accepting again, because accept_from overwrites
  // connection_.
  void drop() {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
};

// Services the port until its notice contains `text`.
std::string await_notice(SerialPort& port, const std::string& text, int timeout_ms = 3000) {
  const int64_t deadline = now_ms() + timeout_ms;
  std::string last;
  while (now_ms() < deadline) {
    port.maintain();
    port.bytes_waiting();
    if (std::string notice = port.take_notice(); !notice.empty()) last = notice;
    if (last.find(text) != std::string::npos) return last;
    poll(nullptr, 0, 10);
  }
  return "(none with \"" + text + "\"; last: " + last + ")";
}

// The expected bytes come from the same encoder the codec header offers, so comparisons with them
// check when and how often the settings are sent, not how they are encoded.
Bytes settings(uint32_t baud) {
  Bytes out;
  telnet::put_line_settings(baud, out);
  return out;
}

TEST(NetworkSerialPort, Rfc2217NegotiatesSendsLineSettingsAndEscapesData) {
  Server server;
  ScopedEnv com1("RXCONSOLE_COM1", "rfc2217://127.0.0.1:" + std::to_string(server.port()));
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  // Set before there is a connection: the speed has to be remembered and sent after the offers
  // once the server has accepted.
  port->set_line(9600);
  EXPECT_EQ(port->take_notice(),
            "COM1 (rfc2217://127.0.0.1:" + std::to_string(server.port()) + "): connecting...");
  ASSERT_TRUE(server.accept_from(*port));
  Bytes offers;
  // A fresh codec produces the offers, so the expectation follows the codec if its list of options
  // changes.
  telnet::ClientCodec().start(offers);
  Bytes expected = offers;
  const Bytes line = settings(9600);
  expected.insert(expected.end(), line.begin(), line.end());
  EXPECT_EQ(hex(server.received()), hex(expected)) << "the offers, then the line at 9600";

  port->set_line(4800);
  EXPECT_EQ(hex(server.received()), hex(settings(4800)));
  port->flush_input();
  // A Telnet subnegotiation for option 2C, the COM port option: command 0C with value 01 asks the
  // server to purge its receive buffer, and FF F0 ends it.
  EXPECT_EQ(hex(server.received()), "FF FA 2C 0C 01 FF F0");
  for (uint8_t b : {0x40, 0xFF, 0x0D}) EXPECT_EQ(port->send_byte(b), SendResult::sent);
  // Three bytes become four: FF introduces Telnet commands and is doubled as data, while 0D goes
  // out alone with no NUL after it.
  EXPECT_EQ(hex(server.received()), "40 FF FF 0D");

  // Data with an escaped IAC split across segments, the server's agreement, and a
  // question about an option the port refuses.
  server.send({0xFF, 0xFD, 0x2C, 0x41, 0xFF});
  poll(nullptr, 0, 20);
  server.send({0xFF, 0x42, 0xFF, 0xFD, 0x18});
  // Of the ten bytes sent only three are data: 41, the pair FF FF read as one FF, and 42. The two
  // requests, FF FD 2C and FF FD 18, must not reach the reader.
  EXPECT_EQ(hex(read_bytes(*port, 3)), "41 FF 42");
  // The agreement brings the settings once more; the terminal type is refused.
  const std::string answer = hex(server.received());
  EXPECT_NE(answer.find(hex(settings(4800))), std::string::npos) << answer;
  EXPECT_NE(answer.find("FF FC 18"), std::string::npos) << answer;
  // The two searches would let extra bytes pass; the length, with the space before "FF FC 18"
  // counted, leaves room for the settings once and the refusal once, in either order.
  EXPECT_EQ(answer.size(), hex(settings(4800)).size() + std::string(" FF FC 18").size()) << answer;
}

TEST(NetworkSerialPort, RawTcpCarriesBytesAsTheyAreAndSaysOnceThatTheSpeedStays) {
  Server server;
  const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
  ScopedEnv com1("RXCONSOLE_COM1", name);
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  port->set_line(9600);
  ASSERT_TRUE(server.accept_from(*port));
  // accept_from has already taken the "connected" notice, so this checks that nothing followed it.
  EXPECT_EQ(port->take_notice(), "");
  for (uint8_t b : {0x40, 0xFF, 0x0D}) EXPECT_EQ(port->send_byte(b), SendResult::sent);
  EXPECT_EQ(hex(server.received()), "40 FF 0D");
  // The bytes that are a Telnet request in the RFC 2217 test are plain data here and must arrive
  // unchanged.
  server.send({0xFF, 0xFD, 0x2C});
  EXPECT_EQ(hex(read_bytes(*port, 3)), "FF FD 2C");

  port->set_line(4800);
  EXPECT_EQ(port->take_notice(), "COM1 (" + name + "): raw TCP cannot set the far baud rate");
  port->set_line(1200);
  EXPECT_EQ(port->take_notice(), "");
  EXPECT_EQ(hex(server.received()), "") << "no line settings on a raw connection";
}

// A line that begins like the station's greeting and then closes: those bytes are data,
// read before the close is said.
TEST(NetworkSerialPort, RawTcpBytesLikeTheGreetingsStartAreDataWhenTheServerCloses) {
  Server server;
  const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
  ScopedEnv com1("RXCONSOLE_COM1", name);
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  ASSERT_TRUE(server.accept_from(*port));
  server.send({'R', 'X', 'S', 'T'});
  server.drop();
  EXPECT_EQ(hex(read_bytes(*port, 4)), "52 58 53 54");
  EXPECT_NE(await_notice(*port, "lost").find("closed by the server"), std::string::npos);
  EXPECT_FALSE(port->shared_line());
}

TEST(NetworkSerialPort, DropIsReportedAndTheConnectionComesBackByItself) {
  SerialPortOptions options;
  options.retry_first_ms = 50;
  options.retry_longest_ms = 200;
  // Held by pointer so that the server can be destroyed in mid-test; its number is kept for the
  // second server, which must be found under the same name.
  auto server = std::make_unique<Server>();
  const int number = server->port();
  const std::string name = "tcp://127.0.0.1:" + std::to_string(number);
  ScopedEnv com1("RXCONSOLE_COM1", name);
  std::unique_ptr<SerialPort> port = make_serial_port(options);
  port->open(0);
  ASSERT_TRUE(server->accept_from(*port));

  server.reset();  // the connection and the listener go
  EXPECT_EQ(await_notice(*port, "lost"),
            "COM1 (" + name + "):\r\nconnection lost, closed by the server; retry in 1 s");
  // await_notice returns as soon as it sees the text, without another maintain(), so the port is
  // still between two tries here.
  EXPECT_EQ(port->poll_fd(), -1) << "nothing to wait on while the server is away";
  EXPECT_EQ(port->send_byte(0x40), SendResult::port_closed);
  EXPECT_EQ(await_notice(*port, "refused"),
            "COM1 (" + name + "): Connection refused; retry in 1 s");

  Server back(number);
  ASSERT_TRUE(back.accept_from(*port));
  EXPECT_EQ(port->send_byte(0x41), SendResult::sent);
  EXPECT_EQ(hex(back.received()), "41");
}

// A server that takes the connection and closes it at once (ser2net whose own device is
// missing) is tried again less and less often, as one that refuses it is.
TEST(NetworkSerialPort, AServerThatClosesAtOnceIsTriedLessAndLessOften) {
  SerialPortOptions options;
  options.retry_longest_ms = 4000;
  Server server;
  const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
  ScopedEnv com1("RXCONSOLE_COM1", name);
  std::unique_ptr<SerialPort> port = make_serial_port(options);
  port->open(0);
  // Each try does connect, yet the wait doubles from 1 s to 2 s to 4 s: a connection that is lost
  // at once must not start the waits afresh. The longest wait before an accept here is 2 s, well
  // within the 6000 ms allowed.
  for (const char* retry : {"retry in 1 s", "retry in 2 s", "retry in 4 s"}) {
    ASSERT_TRUE(server.accept_from(*port, 6000)) << retry;
    server.drop();
    EXPECT_EQ(await_notice(*port, "lost"),
              "COM1 (" + name + "):\r\nconnection lost, closed by the server; " + retry);
  }
}

// A name is looked up in the background; of its addresses the one that answers is used
// (localhost may give ::1 first, where nothing listens).
TEST(NetworkSerialPort, NameIsLookedUpAndEachAddressTried) {
  Server server;
  ScopedEnv com1("RXCONSOLE_COM1", "tcp://localhost:" + std::to_string(server.port()));
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  // The notice is taken only when the assertion fails, since the streamed part is not evaluated
  // otherwise.
  ASSERT_TRUE(server.accept_from(*port)) << port->take_notice();
  EXPECT_EQ(port->send_byte(0x42), SendResult::sent);
  EXPECT_EQ(hex(server.received()), "42");
}

// A server whose queue of connections is full does not answer: the try times out.
TEST(NetworkSerialPort, ConnectionThatIsNotAnsweredTimesOut) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // With a backlog of 0 Linux still queues one connection. The filler takes that place and is
  // never accepted, so further attempts are left unanswered instead of being refused; it has to
  // stay open until the end of the test.
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  SerialPortOptions options;
  options.connect_timeout_ms = 1000;
  const std::string name = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  ScopedEnv com1("RXCONSOLE_COM1", name);
  std::unique_ptr<SerialPort> port = make_serial_port(options);
  // Taken before open, so that the measured time covers the whole 1000 ms time-out and the lower
  // bound below holds.
  const int64_t start = now_ms();
  port->open(0);
  EXPECT_GE(port->poll_fd(), 0) << "the connection being made is waited on";
  EXPECT_EQ(await_notice(*port, "no answer", 5000),
            "COM1 (" + name + "): no answer in 1 s; retry in 1 s");
  EXPECT_GE(now_ms() - start, 1000);
  EXPECT_EQ(port->poll_fd(), -1);
  ::close(filler);
  ::close(listener);
}

// COM1 on the network, COM2 a device: each open takes the implementation its name asks for.
TEST(NetworkSerialPort, EachComPortGetsTheKindItsNameAsksFor) {
  Server server;
  rx::testing::Pty pty;
  ASSERT_TRUE(pty.ok());
  ScopedEnv com1("RXCONSOLE_COM1", "rfc2217://127.0.0.1:" + std::to_string(server.port()));
  ScopedEnv com2("RXCONSOLE_COM2", pty.slave_path());
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  ASSERT_TRUE(server.accept_from(*port));
  EXPECT_GT(port->arrival_gap_ms(), 0);
  // Also empties the connection, so that the last check of this test sees only what arrives after
  // the switch to COM2.
  EXPECT_FALSE(server.received().empty()) << "the offers and the line settings";

  port->open(1);
  port->set_line(4800);
  ASSERT_GE(port->poll_fd(), 0) << port->take_notice();
  termios line{};
  // tcgetattr fails on a socket, so its success shows that the descriptor now belongs to a
  // terminal device.
  ASSERT_EQ(tcgetattr(port->poll_fd(), &line), 0) << "COM2 is the termios device";
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B4800));
  EXPECT_EQ(port->arrival_gap_ms(), 0);
  EXPECT_EQ(hex(server.received()), "") << "nothing more for COM1's server";
}

TEST(NetworkSerialPort, MalformedAddressIsReportedWithoutATry) {
  ScopedEnv com1("RXCONSOLE_COM1", "rfc2217://127.0.0.1");
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  // The notice is there straight after open, with no maintain() in between, and the missing
  // descriptor shows that no connection is being made.
  EXPECT_EQ(port->take_notice(), "COM1 (rfc2217://127.0.0.1): address has no :PORT");
  EXPECT_EQ(port->poll_fd(), -1);
  EXPECT_EQ(port->send_byte(0x40), SendResult::port_closed);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// What each name of a COM port stands for, and what its open says of a name that is no
// address it can use.
TEST(NetworkSerialPort, NamesAreReadAsTheOperatorMeantThem) {
  struct Case {
    const char* name;
    SerialPortKind kind;
    const char* notice;  // the open's notice; "" when it tries to connect
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", SerialPortKind::device, nullptr},
      {"tcp://127.0.0.1:1", SerialPortKind::tcp, ""},
      {"TCP://127.0.0.1:1", SerialPortKind::tcp, ""},
      {"Rfc2217://127.0.0.1:1", SerialPortKind::rfc2217, ""},
      {"rfc2217://127.0.0.1:1 ", SerialPortKind::rfc2217, ""},  // a blank copied in
      {"rfc2217://127.0.0.1:1/", SerialPortKind::rfc2217, ""},
      {"udp://127.0.0.1:4001", SerialPortKind::unknown_scheme,
       "COM1 (udp://127.0.0.1:4001):\r\nunknown scheme udp://, not tcp:// or rfc2217://"},
      {"rfc2217://127.0.0.1:4001/x", SerialPortKind::rfc2217,
       "COM1 (rfc2217://127.0.0.1:4001/x): no path after the port (/x)"},
      {"tcp://127.0.0.1:4x", SerialPortKind::tcp,
       "COM1 (tcp://127.0.0.1:4x): port is not 1..65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serial_port_kind(c.name), c.kind);
    if (c.notice == nullptr) continue;
    ScopedEnv com1("RXCONSOLE_COM1", c.name);
    std::unique_ptr<SerialPort> port = make_serial_port();
    port->open(0);
    const std::string notice = port->take_notice();
    if (*c.notice == '\0') {
      EXPECT_NE(notice.find("connecting..."), std::string::npos) << notice;
    } else {
      EXPECT_EQ(notice, c.notice);
      EXPECT_EQ(port->send_byte(0x40), SendResult::port_closed);
    }
  }
}

// A frame written to a connection whose far end goes quiet without a word: when the
// connection is given up, the notice names the frame that was not sent. One that was
// acknowledged is not named.
TEST(NetworkSerialPort, AFrameNeverAcknowledgedIsNamedWhenTheConnectionIsLost) {
  Server server;
  ScopedEnv com1("RXCONSOLE_COM1", "tcp://127.0.0.1:" + std::to_string(server.port()));
  std::unique_ptr<SerialPort> port = make_serial_port();
  port->open(0);
  ASSERT_TRUE(server.accept_from(*port));
  ASSERT_EQ(port->send_byte(0x41), SendResult::sent);
  port->frame_sent("mask");
  EXPECT_EQ(hex(server.received()), "41");
  server.drop();  // the far end closes: what it had was acknowledged
  const std::string lost = await_notice(*port, "connection lost");
  EXPECT_EQ(lost.find("not sent"), std::string::npos) << lost;
}

}  // namespace
}  // namespace rx
