// The NTRIP client against a real caster (str2str) and against a scripted NTRIP 2 caster
// for what str2str does not send (chunked streams, HTTP answers).
#include "platform/ntrip_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/free_port.h"
#include "support/ntrip_caster.h"

namespace rx {
namespace {

template <typename Condition>
bool wait_for(Condition condition, int seconds = 15) {
  // The steady clock keeps the limit right even if the calendar clock is set during the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    ::poll(nullptr, 0, 20);
  }
  // One last look, so a condition that came true during the final 20 ms sleep still counts, and a
  // limit of 0 seconds still tests it once.
  return condition();
}

// A TCP server on 127.0.0.1 that runs `serve` for each connection, one at a time, on a
// thread of its own, until it is destroyed.
class TestServer {
 public:
  using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;
  // The socket is already listening when the thread starts, so a client may connect as soon as the
  // constructor returns; the connection waits in the backlog until it is accepted.
  explicit TestServer(Serve serve) : port_(testing::free_tcp_port()), serve_(std::move(serve)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets bind succeed while old connections on the same port are still in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 4);
    thread_ = std::thread([this] {
      while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The 50 ms limit is what makes the loop notice stopping_ when nobody connects. A time-out
        // (0) and an error (-1) both lead back to that check.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Runs on this same thread, so the next connection is not accepted until serve_ returns. A
        // handler must return once `stopping` is true, or the join in the destructor never ends.
        serve_(fd, stopping_);
        ::close(fd);
      }
    });
  }
  ~TestServer() {
    // The order matters: the flag lets the thread finish, the join waits for it, and only then is
    // the listening socket closed, so the thread never polls a closed descriptor.
    stopping_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  int port() const { return port_; }

 private:
  int port_;
  Serve serve_;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A stream source: "0123456789" every 50 ms; keeps what comes back (relayed sentences).
struct Source {
  std::mutex mutex;
  std::string heard;
  // Must stay the last member. Its constructor starts the thread that uses mutex and heard, so
  // both must exist by then, and it is destroyed first, which joins the thread before they go.
  TestServer server{[this](int fd, const std::atomic<bool>& stopping) {
    while (!stopping) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
      // would end the whole test program.
      if (::send(fd, "0123456789", 10, MSG_NOSIGNAL) != 10) return;
      pollfd p{fd, POLLIN, 0};
      // This poll also paces the stream: with nothing coming back it lasts the full 50 ms, while
      // incoming data cuts it short and the next ten digits go out sooner.
      if (::poll(&p, 1, 50) > 0) {
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed. Returning lets TestServer close the descriptor and accept
        // the next connection.
        if (n <= 0) return;
        std::lock_guard lock(mutex);
        heard.append(buffer, static_cast<size_t>(n));
      }
    }
  }};
  // Returns a copy made under the lock, so the caller can search it while the server thread goes
  // on appending.
  std::string heard_so_far() {
    std::lock_guard lock(mutex);
    return heard;
  }
};

std::unique_ptr<NtripClient> client_for(const std::string& url, std::string user,
                                        std::string password) {
  std::string error;
  auto address = parse_ntrip_address(url, error);
  EXPECT_TRUE(address) << error;
  NtripSettings s;
  s.address = *address;
  s.user = std::move(user);
  s.password = std::move(password);
  // A short interval, so that the position sentence goes out well within the 15 seconds wait_for
  // allows by default.
  s.gga_interval_s = 1;
  return make_ntrip_client(s);
}

// Drains the client in pieces of up to 1024 bytes until read() gives 0; the result is empty when
// nothing was waiting. Bytes taken here are gone from the client, so callers add the result to
// what they already have.
std::string read_all(NtripClient& client) {
  std::array<uint8_t, 1024> buffer{};
  std::string out;
  for (size_t n; (n = client.read(buffer)) > 0;)
    out.append(reinterpret_cast<char*>(buffer.data()), n);
  return out;
}

constexpr const char* kSentence =
    "$GPGGA,101500.00,4731.800,N,00832.400,E,1,06,1.2,430.0,M,48.0,M,,*5A\r\n";

TEST(NtripClient, StreamFlowsAndThePositionSentenceReachesTheCaster) {
  Source source;
  testing::NtripCaster caster(source.server.port(), "NEAR", "rover", "s3cret");
  ASSERT_TRUE(caster.start());
  auto client = client_for(caster.url("NEAR"), "rover", "s3cret");
  client->set_position_sentence(kSentence);
  std::string received;
  ASSERT_TRUE(wait_for([&] {
    received += read_all(*client);
    return received.size() >= 100;
  })) << client->status().state;
  // Two patterns in a row show that nothing was lost or inserted between sends. Even if the stream
  // is joined in mid-pattern, at most 9 bytes precede the first whole one, so 29 bytes are enough
  // and 100 leave room.
  EXPECT_NE(received.find("01234567890123456789"), std::string::npos);
  const NtripStatus status = client->status();
  EXPECT_TRUE(status.connected);
  EXPECT_EQ(status.state, "receiving 127.0.0.1:" + std::to_string(caster.port()) + "/NEAR");
  // Not an equality, because the client may have taken in more since the last read_all.
  EXPECT_GE(status.bytes, received.size());
  // The sentence travels the other way, from the client through the caster to the source, so
  // finding it there proves the relay and not just the sending.
  ASSERT_TRUE(wait_for(
      [&] { return source.heard_so_far().find("$GPGGA,101500.00") != std::string::npos; }));
  EXPECT_GE(client->status().sentences_sent, 1u);
  // The password is nowhere in what the client tells.
  EXPECT_EQ(client->status().state.find("s3cret"), std::string::npos);
}

TEST(NtripClient, WrongPasswordMissingMountpointAndNoCaster) {
  Source source;
  testing::NtripCaster caster(source.server.port(), "NEAR", "rover", "s3cret");
  ASSERT_TRUE(caster.start());
  const std::string host = "127.0.0.1:" + std::to_string(caster.port());
  {
    auto client = client_for(caster.url("NEAR"), "rover", "wrong");
    ASSERT_TRUE(wait_for([&] {
      return client->status().state.find("refused the login") != std::string::npos;
    })) << client->status().state;
    EXPECT_FALSE(client->status().connected);
    EXPECT_EQ(client->status().state, host + " refused the login (401 Unauthorized)");
  }
  // An unknown mountpoint and an empty one both end in a source table; only the wording of the
  // state differs.
  for (const char* mount : {"ELSEWHERE", ""}) {
    auto client = client_for(caster.url(mount), "rover", "s3cret");
    ASSERT_TRUE(wait_for([&] { return client->status().source_table; })) << client->status().state;
    const auto sources = client->sources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].mountpoint, "NEAR");
    EXPECT_EQ(sources[0].format, "RTCM 3.2");
    EXPECT_TRUE(sources[0].has_position);
    EXPECT_DOUBLE_EQ(sources[0].latitude_deg, 47.53);
    EXPECT_DOUBLE_EQ(sources[0].longitude_deg, 8.54);
    EXPECT_EQ(client->status().state,
              *mount ? host + " has no mountpoint ELSEWHERE: its source table lists 1 stream"
                     : host + " sent its source table: 1 stream");
  }
  caster.stop();
  auto client = client_for(caster.url("NEAR"), "rover", "s3cret");
  ASSERT_TRUE(wait_for([&] { return client->status().retry_seconds > 0; }));
  // rfind from position 0 tests for a prefix; the system's reason after the colon is left open.
  EXPECT_EQ(client->status().state.rfind("cannot connect to " + host + ": ", 0), 0u)
      << client->status().state;
}

TEST(NtripClient, ACasterThatStopsAndComesBackIsConnectedAgain) {
  Source source;
  testing::NtripCaster caster(source.server.port(), "NEAR", "rover", "s3cret");
  ASSERT_TRUE(caster.start());
  auto client = client_for(caster.url("NEAR"), "rover", "s3cret");
  ASSERT_TRUE(wait_for([&] { return client->status().connected && client->status().bytes > 0; }));
  caster.stop();
  // The loss must be seen before the caster starts again, otherwise the old connected state could
  // satisfy the next wait.
  ASSERT_TRUE(wait_for([&] { return !client->status().connected; }));
  ASSERT_TRUE(caster.start());
  // Two connections prove a new one was made. The limit is raised to 40 seconds because the client
  // pauses before it tries again.
  ASSERT_TRUE(
      wait_for([&] { return client->status().connections >= 2 && client->status().connected; }, 40))
      << client->status().state;
}

// A scripted NTRIP 2 caster: the request is kept, the answer given as written.
struct Scripted {
  std::mutex mutex;
  std::string request;
  std::string answer;
  TestServer server{[this](int fd, const std::atomic<bool>& stopping) {
    std::string r;
    char buffer[1024];
    // The blank line ends the request, which may arrive in several pieces.
    while (r.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      r.append(buffer, static_cast<size_t>(n));
    }
    std::string a;
    {
      // The request is stored before the answer goes out, so once the client shows the effect of
      // the answer, the test can read the request. The lock is released before sending.
      std::lock_guard lock(mutex);
      request = r;
      a = answer;
    }
    ::send(fd, a.data(), a.size(), MSG_NOSIGNAL);
    while (!stopping) ::poll(nullptr, 0, 20);  // holds the connection open
  }};
};

TEST(NtripClient, Ntrip2AnswersChunkedStreamsLoginsAndTables) {
  struct Case {
    const char* name;
    std::string answer;
    std::string stream;  // what the client should hand over
    std::string state;   // the end of its state
    bool table;
  };
  // Chunk sizes are hexadecimal and may carry an extension: "5" yields abcde, and "3;name=x"
  // yields fgh with the extension dropped. In the source table only the STR lines count as
  // streams, so CAS plus two STR lines gives "2 streams".
  const std::vector<Case> cases = {
      {"chunked stream",
       "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5\r\nabcde\r\n3;name=x\r\nfgh\r\nA\r\n\xd3\x00\x02zz\r\n\x01\x02\x03\x04\r\n",
       "abcdefgh\xd3\x00\x02zz\r\n\x01\x02\x03\x04", "/MOUNT", false},
      {"plain stream", "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\nxyz", "xyz", "/MOUNT",
       false},
      {"login refused", "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n\r\n", "",
       "refused the login (401 Unauthorized)", false},
      {"no such mountpoint", "HTTP/1.1 404 Not Found\r\n\r\n", "", "has no mountpoint MOUNT",
       false},
      {"source table",
       "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\n"
       "CAS;caster;2101;x;y;0;CHE;47;8;;0;;\r\nSTR;A1;Alpha;RTCM "
       "2.3;1(1),3(10);0;GPS;N;CHE;46.50;7.25;0;0\r\n"
       "STR;B2;Beta;RTCM 3.2;1077(1);2;GPS;N;CHE;;;0;0\r\nENDSOURCETABLE\r\n",
       "", "its source table lists 2 streams", true},
  };
  for (const Case& c : cases) {
    Scripted caster;
    // Set before the client exists, so it is in place when the first request comes in.
    caster.answer = c.answer;
    auto client = client_for("ntrip://127.0.0.1:" + std::to_string(caster.server.port()) + "/MOUNT",
                             "rover", "pw");
    std::string received;
    const std::string host = "127.0.0.1:" + std::to_string(caster.server.port());
    ASSERT_TRUE(wait_for([&] {
      received += read_all(*client);
      const std::string state = client->status().state;
      // The length test must come before compare: with a state shorter than the expected ending,
      // the unsigned subtraction would wrap and compare would throw.
      return received.size() >= c.stream.size() && state.size() >= c.state.size() &&
             state.compare(state.size() - c.state.size(), c.state.size(), c.state) == 0;
    })) << c.name
        << ": " << client->status().state;
    // The wait asks only for enough bytes; this exact comparison also catches chunk framing that
    // leaked into the stream.
    EXPECT_EQ(received, c.stream) << c.name;
    EXPECT_EQ(client->status().source_table, c.table) << c.name;
    // Declared after caster and client, so it is released before either is destroyed; the server
    // thread may need this mutex to finish.
    std::lock_guard lock(caster.mutex);
    EXPECT_NE(caster.request.find("GET /MOUNT HTTP/1.1\r\n"), std::string::npos) << c.name;
    EXPECT_NE(caster.request.find("Ntrip-Version: Ntrip/2.0\r\n"), std::string::npos) << c.name;
    EXPECT_NE(caster.request.find("Authorization: Basic cm92ZXI6cHc=\r\n"), std::string::npos)
        << c.name;
    if (c.table) {
      const auto sources = client->sources();
      ASSERT_EQ(sources.size(), 2u);
      EXPECT_EQ(sources[0].format, "RTCM 2.3");
      EXPECT_TRUE(sources[0].has_position);
      // B2 leaves its latitude and longitude empty, which must read as no position and not as 0,
      // 0.
      EXPECT_FALSE(sources[1].has_position);
    }
  }
}

TEST(NtripClient, AddressesAreReadOrRefusedWithAReason) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
    const char* mountpoint;
  };
  // A missing port becomes 2101, brackets around an IPv6 host are removed, and a bare slash means
  // no mountpoint. Refused are another scheme, a login inside the address, port 0, a port that is
  // not a number, an empty host and a space in the mountpoint.
  for (const Case& c :
       std::vector<Case>{{"ntrip://caster.example/NEAR", true, "caster.example", 2101, "NEAR"},
                         {"ntrip://10.0.0.1:2102/M1", true, "10.0.0.1", 2102, "M1"},
                         {"ntrip://[::1]:2103/M", true, "::1", 2103, "M"},
                         {"ntrip://caster.example", true, "caster.example", 2101, ""},
                         {"ntrip://caster.example/", true, "caster.example", 2101, ""},
                         {"http://caster.example/M", false, "", 0, ""},
                         {"ntrip://user:pw@caster/M", false, "", 0, ""},
                         {"ntrip://caster:0/M", false, "", 0, ""},
                         {"ntrip://caster:x/M", false, "", 0, ""},
                         {"ntrip:///M", false, "", 0, ""},
                         {"ntrip://caster/A B", false, "", 0, ""}}) {
    std::string error;
    const auto a = parse_ntrip_address(c.text, error);
    ASSERT_EQ(a.has_value(), c.ok) << c.text << ": " << error;
    // Refused rows end here, so their host, port and mountpoint are never compared.
    if (!a) {
      EXPECT_FALSE(error.empty());
      // The reason must not repeat the password from an address such as user:pw@caster.
      EXPECT_EQ(error.find("pw"), std::string::npos);
      continue;
    }
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->mountpoint, c.mountpoint);
  }
}

}  // namespace
}  // namespace rx
