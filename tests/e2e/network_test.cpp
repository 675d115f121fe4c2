// The console on a receiver served over the network by a real ser2net (on 127.0.0.1),
// which serves the simulator's pseudo-terminal: raw TCP and Telnet with the COM port
// option, the far line's speed following the console, a server that stops and comes
// back, and a port where nothing listens.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "e2e/harness.h"
#include "e2e/ser2net.h"
#include "support/free_port.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

SessionOptions through(const Ser2net& server) {
  SessionOptions options;
  options.com1_device = server.url();
  return options;
}

std::string shown_time(const ConsoleSession& s) {
  return s.row(1).substr(8, 12);
}

bool position_page_shown(const ConsoleSession& s) {
  return s.row(18).find("* Position Channel Status *") != std::string::npos &&
         s.row(1).starts_with("TIME");
}

// Frames from the receiver reach the pages, and a command reaches the receiver, whose
// answer comes back.
void expect_link_both_ways(ConsoleSession& s) {
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 20s)) << s.dump();
  const std::string first = shown_time(s);
  EXPECT_TRUE(s.wait_for_screen([&] { return shown_time(s) != first; }, 4s))
      << "the position page follows the receiver";
  s.type("mask\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = ", 5s)) << s.dump();
}

TEST(E2eNetwork, FramesBothWaysOverRawTcp) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(Ser2net::Protocol::raw_tcp, sim.device());
  ASSERT_TRUE(server.running());
  ConsoleSession s(through(server));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_NO_FATAL_FAILURE(expect_link_both_ways(s));
  EXPECT_FALSE(s.ever_shown(kResponseRow, std::string(kProgress) + "  7%"))
      << "a receiver that answers needs no scan";
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data"));
}

// The server's line starts at 4800 baud: the link works only when the console's 9600
// baud reaches the far line.
TEST(E2eNetwork, FramesBothWaysOverRfc2217AtTheConsolesSpeed) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(Ser2net::Protocol::rfc2217, sim.device(), "4800n81");
  ASSERT_TRUE(server.running());
  ConsoleSession s(through(server));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_NO_FATAL_FAILURE(expect_link_both_ways(s));
  EXPECT_EQ(line_baud_of(sim.device()), 9600);
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data"));
  EXPECT_TRUE(s.ever_shown(kResponseRow, "Response: COM1 (" + server.url() + "): connected"));
}

// The connection's notices wait for the end of the start-up: its progress line is not
// overwritten before it reaches 100%.
TEST(E2eNetwork, TheStartUpLineReachesItsEndBeforeTheConnectionIsSaid) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(Ser2net::Protocol::rfc2217, sim.device());
  ASSERT_TRUE(server.running());
  ConsoleSession s(through(server));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 20s)) << s.dump();
  const std::vector<std::string>& history = s.row_history(kResponseRow);
  size_t started = history.size();
  size_t completed = history.size();
  for (size_t i = 0; i < history.size(); ++i) {
    if (started == history.size() && history[i].find(kProgress) != std::string::npos) started = i;
    if (history[i].find(std::string(kProgress) + "100%") != std::string::npos) {
      completed = i;
      break;
    }
  }
  ASSERT_LT(started, history.size()) << s.dump();
  ASSERT_LT(completed, history.size()) << "the start-up never showed 100%\n" << s.dump();
  for (size_t i = started; i < completed; ++i) {
    EXPECT_NE(history[i].find(kProgress), std::string::npos)
        << "the progress line was overwritten: " << history[i];
  }
}

TEST(E2eNetwork, ServerRestartBringsTheFramesBackWithoutAKey) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(Ser2net::Protocol::rfc2217, sim.device());
  ASSERT_TRUE(server.running());
  ConsoleSession s(through(server));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 20s)) << s.dump();

  server.stop();
  const std::string head = "Response: COM1 (" + server.url() + "):";
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return s.ever_shown(kResponseRow + 1,
                            "connection lost, closed by the server; retry in 1 s");
      },
      5s))
      << s.dump();
  EXPECT_TRUE(s.ever_shown(kResponseRow, head)) << "the second line belongs to the server's name";
  // While the server is away the console answers the operator.
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
  EXPECT_TRUE(s.wait_for_screen(
      [&] { return s.ever_shown(kResponseRow, "Connection refused; retry in 2 s"); }, 5s))
      << s.dump();

  ASSERT_TRUE(server.start()) << server.output();
  EXPECT_TRUE(
      s.wait_for_screen([&] { return s.ever_shown(kResponseRow, head + " connected again"); }, 20s))
      << s.dump();
  const std::string before = shown_time(s);
  EXPECT_TRUE(s.wait_for_screen([&] { return shown_time(s) != before; }, 10s))
      << "frames reach the position page again\n"
      << s.dump();
  EXPECT_TRUE(s.running());
}

TEST(E2eSlowNetwork, NothingListeningIsReportedAndTheConsoleKeepsRunning) {
  const int port = rx::testing::free_tcp_port();
  ASSERT_GT(port, 0);
  const std::string url = "tcp://127.0.0.1:" + std::to_string(port);
  SessionOptions options;
  options.com1_device = url;
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  // The first try is refused: the start-up ends at once, with no scan into nothing (which
  // takes over half a minute), and says why; the console tries again in the background,
  // waiting longer each time (1, 2, 4, 8 s), and keeps answering the operator.
  const std::string refused = "Response: COM1 (" + url + "): Connection refused; retry in ";
  ASSERT_TRUE(
      s.wait_for_screen([&] { return s.row(kResponseRow).starts_with(refused + "8 s"); }, 25s))
      << s.dump();
  EXPECT_FALSE(s.ever_shown(kResponseRow, "at any baud rate")) << s.dump();
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
  s.type("vis 5\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow,
                              "Response: COM1 (" + url + ") is not open: Connection refused", 3s))
      << s.dump();
  EXPECT_TRUE(s.running());
}

// An NMEA receiver at 4800 baud behind a server whose line starts at 9600: the baud-rate
// scan reaches the far line step by step and brings the receiver into its binary protocol.
TEST(E2eSlowNetwork, ScanOverRfc2217SetsTheFarLineAndFindsAnNmeaReceiver) {
  Simulator sim({"--channels", "6", "--nmea"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(Ser2net::Protocol::rfc2217, sim.device());
  ASSERT_TRUE(server.running());
  ConsoleSession s(through(server));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  std::set<int> speeds;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!position_page_shown(s) && std::chrono::steady_clock::now() < deadline) {
    s.pump(100ms);
    if (const int baud = line_baud_of(sim.device()); baud > 0) speeds.insert(baud);
  }
  ASSERT_TRUE(position_page_shown(s)) << s.dump();
  EXPECT_TRUE(s.ever_shown(kResponseRow, std::string(kProgress) + " 84%"));
  for (int baud : {4800, 1200, 300, 2400, 19200, 9600}) {
    EXPECT_TRUE(speeds.count(baud)) << "the far line never ran at " << baud << " baud";
  }
  EXPECT_TRUE(s.wait_for_screen([&] { return line_baud_of(sim.device()) == 9600; }, 5s));
  s.type("mask\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = ", 5s)) << s.dump();
}

struct ScanCase {
  const char* name;
  Ser2net::Protocol protocol;
  bool speeds_follow;  // the far line takes each rate of the scan
  friend void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }
};

// The scan against a receiver that says nothing, served by ser2net: every probe reaches
// the far line, at the scan's rate when the protocol carries it.
class E2eSlowNetworkScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(E2eSlowNetworkScan, ProbesReachTheFarLine) {
  const ScanCase& c = GetParam();
  const int port = rx::testing::free_tcp_port();
  ASSERT_GT(port, 0);
  SessionOptions options;
  options.com1_device =
      (c.protocol == Ser2net::Protocol::rfc2217 ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") +
      std::to_string(port);
  ConsoleSession s(options);
  Ser2net server(c.protocol, s.receiver_device(), "9600n81", port);
  ASSERT_TRUE(server.running());
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_EQ(s.receiver_read(kStartupFramesLength, 15s).size(), kStartupFramesLength);

  for (const ScanPiece& p : scan_pieces()) {
    std::vector<ReceivedByte> got = s.receiver_read_detailed(p.bytes.size(), 12s);
    Bytes values;
    for (const ReceivedByte& b : got) values.push_back(b.value);
    ASSERT_EQ(hex(values), hex(p.bytes)) << p.what << " at " << p.baud << "\n" << s.dump();
    EXPECT_EQ(got.front().baud, c.speeds_follow ? p.baud : 9600) << p.what;
  }
  std::vector<ReceivedByte> tail = s.receiver_read_detailed(kStartupFramesLength, 15s);
  ASSERT_EQ(tail.size(), kStartupFramesLength);
  EXPECT_EQ(tail.front().baud, 9600);

  const std::string fixed =
      "COM1 (" + options.com1_device + "): raw TCP cannot set the far baud rate";
  if (c.speeds_follow) {
    EXPECT_FALSE(s.ever_shown(kResponseRow, fixed));
  } else {
    EXPECT_TRUE(s.wait_for_screen([&] { return s.ever_shown(kResponseRow, fixed); }, 5s))
        << s.dump();
  }
  // Nothing answered the scan: said for either protocol (for raw TCP below its notice).
  EXPECT_TRUE(s.wait_for_screen(
      [&] {
        return s.ever_shown(kResponseRow, "No answer from the receiver on COM1") ||
               s.ever_shown(kResponseRow + 1, "No answer from the receiver on COM1");
      },
      10s))
      << s.dump();
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Protocols, E2eSlowNetworkScan,
                         ::testing::Values(ScanCase{"rfc2217", Ser2net::Protocol::rfc2217, true},
                                           ScanCase{"raw_tcp", Ser2net::Protocol::raw_tcp, false}),
                         CaseName());

}  // namespace
}  // namespace rx::e2e
