// A receiver whose port opens only after the console has started (its server down at
// start, its device plugged in later) gets the whole receiver start-up when it opens:
// time, date, datum and coordinate-system requests, and the baud-rate scan when it does
// not answer, while the console goes on answering the operator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/harness.h"
#include "e2e/ser2net.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

// The start-up's four requests, by their identifiers.
void expect_startup_frames(const Bytes& bytes) {
  ASSERT_EQ(bytes.size(), kStartupFramesLength) << hex(bytes);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 4), "@@Aa");
  EXPECT_EQ(text.substr(10, 4), "@@Ac");
  EXPECT_EQ(text.substr(21, 4), "@@Ao");
  EXPECT_EQ(text.substr(29, 4), "@@Rk");
}

TEST(E2eLatePort, AServerDownAtStartGetsTheStartUpAndTheScanWhenItComes) {
  const int port = rx::testing::free_tcp_port();
  ASSERT_GT(port, 0);
  SessionOptions options;
  options.com1_device = "rfc2217://127.0.0.1:" + std::to_string(port);
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Connection refused; retry in", 10s)) << s.dump();

  Ser2net server(Ser2net::Protocol::rfc2217, s.receiver_device(), "9600n81", port);
  ASSERT_TRUE(server.running()) << server.output();
  ASSERT_NO_FATAL_FAILURE(expect_startup_frames(s.receiver_read(kStartupFramesLength, 40s)))
      << s.dump();
  // The receiver says nothing: the scan follows, every probe at its rate, and the
  // operator is answered meanwhile.
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
  for (const ScanPiece& p : scan_pieces()) {
    std::vector<ReceivedByte> got = s.receiver_read_detailed(p.bytes.size(), 12s);
    Bytes values;
    for (const ReceivedByte& b : got) values.push_back(b.value);
    ASSERT_EQ(hex(values), hex(p.bytes)) << p.what << " at " << p.baud << "\n" << s.dump();
    EXPECT_EQ(got.front().baud, p.baud) << p.what;
  }
  ASSERT_NO_FATAL_FAILURE(expect_startup_frames(s.receiver_read(kStartupFramesLength, 15s)));
  EXPECT_TRUE(s.wait_for_screen(
      [&] { return s.ever_shown(kResponseRow, "No answer from the receiver on COM1"); }, 10s))
      << s.dump();
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
}

TEST(E2eLatePort, ADevicePluggedInLaterGetsTheStartUpAndNoScanWhenItAnswers) {
  rx::testing::TempDir dir;
  const std::filesystem::path device = dir.path() / "ttyUSB7";
  SessionOptions options;
  options.com1_device = device.string();
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "No such file or directory", 10s)) << s.dump();
  EXPECT_TRUE(s.receiver_drain(200ms).empty());

  ASSERT_EQ(symlink(s.receiver_device().c_str(), device.c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_startup_frames(s.receiver_read(kStartupFramesLength, 20s)))
      << s.dump();
  EXPECT_TRUE(s.ever_shown(kResponseRow, "device found, opened at")) << s.dump();
  s.receiver_send(frame("Ag", {10}));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 10", 6s)) << s.dump();
  // An answer came: no scan.
  EXPECT_TRUE(s.receiver_drain(3s).empty());
  EXPECT_FALSE(s.ever_shown(kResponseRow, std::string(kProgress) + "  7%"));
}

// ser2net runs, but the device it serves is not there yet: it takes each connection and
// closes it at once, until the device appears.
TEST(E2eLatePort, AServersDeviceThatAppearsLaterGetsTheStartUp) {
  rx::testing::TempDir dir;
  const std::filesystem::path device = dir.path() / "ttyUSB3";
  Ser2net server(Ser2net::Protocol::rfc2217, device.string());
  ASSERT_TRUE(server.running()) << server.output();
  SessionOptions options;
  options.com1_device = server.url();
  ConsoleSession late(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(late));
  // The start-up meets the closed connection (a reset, or the server's close).
  ASSERT_TRUE(late.wait_for_text(kResponseRow, "is not open: ", 20s)) << late.dump();
  EXPECT_TRUE(late.receiver_drain(200ms).empty());

  ASSERT_EQ(symlink(late.receiver_device().c_str(), device.c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_startup_frames(late.receiver_read(kStartupFramesLength, 60s)))
      << late.dump();
  late.receiver_send(frame("Ag", {10}));
  ASSERT_TRUE(late.wait_for_text(kResponseRow, "Response: mask angle = 10", 6s)) << late.dump();
  EXPECT_TRUE(late.receiver_drain(3s).empty()) << "an answer came: no scan";
}

}  // namespace
}  // namespace rx::e2e
