#include "platform/broadcast_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace rx {
namespace {

int connect_to(int port, int receive_buffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receive_buffer > 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

// Reads until `n` bytes have come or nothing more comes within a second.
std::string read_some(int fd, size_t n) {
  std::string text;
  char buffer[4096];
  while (text.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// Broadcasts until the server has taken the clients that connected.
void until_clients(BroadcastServer& server, size_t n) {
  for (int i = 0; i < 1000 && server.client_count() < n; ++i) {
    server.service();
    ::poll(nullptr, 0, 2);
  }
  ASSERT_EQ(server.client_count(), n);
}

TEST(BroadcastServer, EveryClientGetsEveryMessageWhole) {
  BroadcastServer server;
  ASSERT_EQ(server.listen("127.0.0.1", "0"), "");
  const int a = connect_to(server.port());
  const int b = connect_to(server.port());
  ASSERT_NO_FATAL_FAILURE(until_clients(server, 2));
  server.broadcast(std::string_view("$GPGGA,one\r\n"));
  server.broadcast(std::string_view("$GPGGA,two\r\n"));
  EXPECT_EQ(read_some(a, 24), "$GPGGA,one\r\n$GPGGA,two\r\n");
  EXPECT_EQ(read_some(b, 24), "$GPGGA,one\r\n$GPGGA,two\r\n");
  EXPECT_EQ(server.counts().sent, 4u);
  EXPECT_EQ(server.counts().dropped, 0u);
  ::close(a);
  ::close(b);
}

TEST(BroadcastServer, AClientThatNeverReadsLosesWholeMessagesAndHoldsNobodyUp) {
  BroadcastServer server;
  ASSERT_EQ(server.listen("127.0.0.1", "0"), "");
  const int stuck = connect_to(server.port(), 4096);
  const int reader = connect_to(server.port());
  ASSERT_NO_FATAL_FAILURE(until_clients(server, 2));
  const std::string message = std::string(8000, 'x') + "\r\n";
  std::string received;
  constexpr int kMessages = 2000;  // 16 MB, far past what the stuck client's side holds
  for (int i = 0; i < kMessages; ++i) {
    server.broadcast(std::string_view(message));
    received += read_some(reader, 0);
    char buffer[65536];
    for (ssize_t got; (got = ::recv(reader, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      received.append(buffer, static_cast<size_t>(got));
    }
  }
  received += read_some(reader, message.size() * kMessages - received.size());
  EXPECT_EQ(received.size(), message.size() * kMessages) << "the reader lost nothing";
  EXPECT_GT(server.counts().dropped, 0u) << "the stuck client lost messages";
  // What the stuck client gets is whole messages only.
  ::close(reader);
  const int flags = ::fcntl(stuck, F_GETFL);
  ::fcntl(stuck, F_SETFL, flags | O_NONBLOCK);
  std::string stuck_got;
  // Until what the server held for it has all come.
  for (int quiet = 0; quiet < 40;) {
    char buffer[65536];
    const ssize_t got = ::recv(stuck, buffer, sizeof buffer, 0);
    if (got > 0) {
      stuck_got.append(buffer, static_cast<size_t>(got));
      quiet = 0;
    } else {
      server.service();  // goes on with what the backlog holds
      ::poll(nullptr, 0, 5);
      ++quiet;
    }
  }
  EXPECT_EQ(stuck_got.size() % message.size(), 0u);
  EXPECT_EQ(stuck_got.find_first_not_of(std::string("x\r\n")), std::string::npos);
  ::close(stuck);
}

TEST(BroadcastServer, ClientsThatLeaveAreForgotten) {
  BroadcastServer server;
  ASSERT_EQ(server.listen("127.0.0.1", "0"), "");
  const int a = connect_to(server.port());
  ASSERT_NO_FATAL_FAILURE(until_clients(server, 1));
  // Gone in the middle of a sentence: the rest is never an error.
  ::shutdown(a, SHUT_RDWR);
  ::close(a);
  for (int i = 0; i < 100 && server.client_count() > 0; ++i) {
    server.broadcast(std::string_view("$GPZDA,000000.00,01,01,2027,00,00*00\r\n"));
    ::poll(nullptr, 0, 2);
  }
  EXPECT_EQ(server.client_count(), 0u);
  const int b = connect_to(server.port());
  ASSERT_NO_FATAL_FAILURE(until_clients(server, 1));
  server.broadcast(std::string_view("again\r\n"));
  EXPECT_EQ(read_some(b, 7), "again\r\n");
  ::close(b);
}

TEST(BroadcastServer, ListenAddresses) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* service;
  };
  const Case cases[] = {
      {"tcp://:10110", true, "127.0.0.1", "10110"},
      {"TCP://0.0.0.0:10110", true, "0.0.0.0", "10110"},
      {"tcp://[::1]:2947", true, "::1", "2947"},
      {"tcp://localhost:0", true, "localhost", "0"},
      {"tcp://10110", false, "", ""},
      {"tcp://:65536", false, "", ""},
      {"tcp://:10110 ", false, "", ""},
      {"udp://:10110", false, "", ""},
      {"tcp://[::1:10110", false, "", ""},
      {"tcp://a]b:c:1", false, "", ""},  // read back in brackets, it would be another address
  };
  for (const Case& c : cases) {
    std::string host, service, error;
    EXPECT_EQ(parse_listen_address(c.url, host, service, error), c.ok) << c.url << ": " << error;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.url;
      EXPECT_EQ(service, c.service) << c.url;
    } else {
      EXPECT_FALSE(error.empty()) << c.url;
    }
  }
  BroadcastServer busy;
  ASSERT_EQ(busy.listen("127.0.0.1", "0"), "");
  BroadcastServer second;
  EXPECT_NE(second.listen("127.0.0.1", std::to_string(busy.port())), "");
}

}  // namespace
}  // namespace rx
