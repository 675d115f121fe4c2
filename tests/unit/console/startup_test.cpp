// Receiver start-up driven through the fake clock and a scripted port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fakes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buffer[4];
  for (uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

struct Rig {
  explicit Rig(const Edition& edition = full_edition())
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {}
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

// The frames the start-up sends after the plain form: the clock starts at 12:30:15.25
// on 10 November 1994 and is read after the five-second wait.
const char* const kTimeFrame = "40 40 41 61 0C 1E 14 26 0D 0A ";  // Aa 12:30:20
const char* const kDateAndQueries =
    "40 40 41 63 0B 0A 07 CA EE 0D 0A "  // Ac 11/10/1994
    "40 40 41 6F FF D1 0D 0A "           // Ao query
    "40 40 52 6B FF C6 0D 0A ";          // Rk query

TEST(Startup, APlainStartUpSendsTimeDateAndTheTwoQueries) {
  Rig rig;
  rig.terminal.type("\r\r");
  ASSERT_TRUE(rig.console.start());
  EXPECT_EQ(hex(rig.port.sent), std::string(kTimeFrame) + kDateAndQueries);
  const std::vector<std::string> expected_calls = {"open 0", "set_line 9600", "flush"};
  EXPECT_EQ(rig.port.calls, expected_calls);
  EXPECT_TRUE(rig.console.link().receiver_needs_scan);
  // The plain form waits five seconds before the final line setting takes effect.
  EXPECT_GE(rig.clock.waited_ms, 4000);

  // The receiver answers: no scan follows, ever.
  rig.port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
  rig.port.sent.clear();
  for (int i = 0; i < 20; ++i) rig.console.iterate();
  EXPECT_FALSE(rig.console.link().receiver_needs_scan);
  EXPECT_TRUE(rig.port.sent.empty());
}

TEST(Startup, ASilentReceiverGetsTheScanOnceAndNeverAgain) {
  Rig rig;
  rig.terminal.type("\r\r");
  ASSERT_TRUE(rig.console.start());
  rig.port.sent.clear();
  rig.port.calls.clear();
  for (int i = 0; i < 30; ++i) rig.console.iterate();

  const std::string sent(rig.port.sent.begin(), rig.port.sent.end());
  EXPECT_EQ(sent.find("$PDVXG,FOR,0\r\n"), 0u);
  EXPECT_EQ(sent.find("$PDVXG", 1), std::string::npos);
  size_t probes = 0;
  for (size_t at = sent.find("@@Ts"); at != std::string::npos; at = sent.find("@@Ts", at + 1)) {
    ++probes;
  }
  EXPECT_EQ(probes, 5u);
  EXPECT_NE(sent.find("BIN\r\n"), std::string::npos);
  const std::vector<std::string> baud_calls = {
      "open 0", "set_line 4800",  "flush", "close", "open 0", "set_line 1200", "flush", "close",
      "open 0", "set_line 300",   "flush", "close", "open 0", "set_line 2400", "flush", "close",
      "open 0", "set_line 19200", "flush", "close", "open 0", "set_line 9600", "flush"};
  EXPECT_EQ(rig.port.calls, baud_calls);
  EXPECT_FALSE(rig.console.link().receiver_needs_scan);
  // After the scan the initial frames are sent once more, and nothing after them.
  ASSERT_GE(rig.port.sent.size(), 37u);
  EXPECT_EQ(
      hex(std::vector<uint8_t>(rig.port.sent.end() - 37, rig.port.sent.end() - 27)).substr(0, 12),
      "40 40 41 61 ");
  EXPECT_EQ(hex(std::vector<uint8_t>(rig.port.sent.end() - 27, rig.port.sent.end())),
            kDateAndQueries);
  EXPECT_EQ(rig.console.screen().row_text(22).find("Initializing"), std::string::npos);
}

// A port that fails during the scan ends it at once (no more waits or stages), and its
// reason stays on the response line after the start-up instead of being overwritten.
TEST(Startup, APortLostDuringTheScanKeepsItsReasonInView) {
  Rig rig;
  rig.terminal.type("\r\r");
  ASSERT_TRUE(rig.console.start());
  rig.port.calls.clear();
  rig.clock.on_wait = [&](int) {
    if (!rig.port.calls.empty() && rig.port.calls.back() == "set_line 1200") {
      rig.port.open_failure = "Input/output error";
      rig.port.is_open = false;
    }
  };
  for (int i = 0; i < 30; ++i) rig.console.iterate();
  const std::vector<std::string> calls = {"open 0", "set_line 4800", "flush", "close",
                                          "open 0", "set_line 1200", "flush"};
  EXPECT_EQ(rig.port.calls, calls);
  EXPECT_FALSE(rig.console.link().receiver_needs_scan);
  EXPECT_EQ(rig.console.screen().row_text(22).rfind(
                "Response: COM1 (/dev/test) is not open: Input/output error", 0),
            0u)
      << rig.console.screen().text();
}

TEST(Startup, TheProgressLineGoesFromZeroToOneHundredPercent) {
  Rig rig;
  std::vector<std::string> seen;
  auto watch = [&] { seen.push_back(rig.console.screen().row_text(22)); };
  rig.clock.on_wait = [&](int) { watch(); };
  rig.port.on_send = watch;
  rig.terminal.type("\r\r");
  ASSERT_TRUE(rig.console.start());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().rfind("Initializing Receiver: Percent Complete ==>   0%", 0), 0u);
  EXPECT_EQ(seen.back().rfind("Initializing Receiver: Percent Complete ==> 100%", 0), 0u);
  // Start-up ends with the response line cleared.
  EXPECT_EQ(rig.console.screen().row_text(22).rfind("Response:  ", 0), 0u);
}

// After the full scan the response line says that nothing answered, also after commands
// that clear it, until the first valid frame.
TEST(Startup, NoAnswerAfterTheScanIsSaidUntilAFrameArrives) {
  for (const Edition* edition : {&full_edition(), &six_channel_edition()}) {
    SCOPED_TRACE(edition->receiver.program_name);
    Rig rig(*edition);
    rig.terminal.type(edition->channel_prompt() ? "\r\r" : "\r");
    ASSERT_TRUE(rig.console.start());
    for (int i = 0; i < 30; ++i) rig.console.iterate();
    const std::string said = "Response: No answer from the receiver on COM1 (" +
                             com_device_path(0) + ") at any baud rate";
    EXPECT_EQ(rig.console.screen().row_text(22).substr(0, said.size()), said);
    rig.terminal.type("frobnicate\r\r");  // the illegal command's line, then its clearing
    for (int i = 0; i < 30; ++i) rig.console.iterate();
    EXPECT_EQ(rig.console.screen().row_text(22).substr(0, said.size()), said);
    // A valid frame: the link is up and the line is the receiver's again.
    rig.port.feed(std::vector<uint8_t>{0x40, 0x40, 0x42, 0x65, 0x00, 0x27, 0x0D, 0x0A});  // Be
    for (int i = 0; i < 5; ++i) rig.console.iterate();
    EXPECT_EQ(rig.console.screen().row_text(22).find("No answer"), std::string::npos);
    rig.terminal.type("\r");
    for (int i = 0; i < 5; ++i) rig.console.iterate();
    EXPECT_EQ(rig.console.screen().row_text(22).find("No answer"), std::string::npos);
  }
}

// A network address makes the line longer than the row: its end goes on the next row,
// whole words.
TEST(Startup, NoAnswerWithALongDeviceNameTakesTwoRows) {
  rx::testing::ScopedEnv com1("RXCONSOLE_COM1", "tcp://192.168.10.20:4001");
  {
    Rig rig;
    rig.terminal.type("\r\r");
    ASSERT_TRUE(rig.console.start());
    for (int i = 0; i < 30; ++i) rig.console.iterate();
    std::string first =
        "Response: No answer from the receiver on COM1 "
        "(tcp://192.168.10.20:4001)";
    first.resize(80, ' ');
    EXPECT_EQ(rig.console.screen().row_text(22), first);
    EXPECT_EQ(rig.console.screen().row_text(23).rfind("at any baud rate  ", 0), 0u);
  }
}

}  // namespace
}  // namespace rx
