// Faults as the operator meets them at a real terminal: a terminal that cannot place its
// cursor, keys the console does not use, Esc during a command file, and a machine without
// the serial device.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

// TERM=dumb cannot address the cursor: the console says so and what it needs, and ends
// with a failure status instead of showing a blank screen.
TEST(E2eTerminal, ATerminalThatCannotMoveItsCursorIsRefused) {
  ConsoleSession s(SessionOptions{.environment = {"TERM=dumb"}});
  EXPECT_EQ(s.wait_exit(10s), std::optional<int>(1));
  const std::string screen = s.screen();
  EXPECT_NE(screen.find("TERM=dumb"), std::string::npos) << screen;
  EXPECT_NE(screen.find("80 x 25"), std::string::npos) << screen;
}

// Arrow and editing keys, in either cursor mode, and escape sequences that no key of the
// console sends leave nothing on the command line: the line typed around them is sent
// (the keys only move the cursor, and End takes it back to the end).
TEST(E2eKeys, CursorKeysAndUnknownSequencesAreNotTyped) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("@@Bb");
  s.type("\033[D\033[C\033[A\033[B\033OD\033[H\033[F\033[3~\033[2~\033[1;5D\033[200~");
  s.type("\033[F05\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Bb", {0x05})));
  EXPECT_FALSE(s.ever_shown(kCommandRow, "[")) << "part of a sequence was typed";
  EXPECT_FALSE(s.ever_shown(kResponseRow, kIllegal));
}

// Esc ends a command file that is waiting in a pause; the console takes typed commands
// again at once, and the rest of the file is never run.
TEST(E2eKeys, EscEndsARunningCommandFile) {
  SessionOptions options;
  options.files.push_back({"slow.txt", "pause 30\n@@Bb05\n"});
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run slow.txt\r");
  s.run_for(500ms);
  s.type("\033");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: slow.txt stopped by Esc.", 5s));
  s.type("@@Bb07\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Bb", {0x07})));
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "the rest of the file ran";
}

// Without any serial device the console runs: the port prompt shows what COM1 and COM2
// are, the response line names the missing device at once (no start-up waits), a command
// that needs the port is told why it cannot go, and a capture still plays.
TEST(E2eNoSerialDevice, TheConsoleRunsAndSaysWhy) {
  PositionFields fields;
  fields.whole_seconds = 42;
  const Bytes capture = position_frame(fields);
  SessionOptions options;
  options.com1_device = "/nonexistent/ttyUSB0";
  options.files.push_back({"day.bin", std::string(capture.begin(), capture.end())});
  ConsoleSession s(options);
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  EXPECT_EQ(s.row_trimmed(kCommandRow + 1),
            "COM1 = /nonexistent/ttyUSB0, COM2 = " + s.com2_device());
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.wait_for_text(
      kResponseRow, "Response: COM1 (/nonexistent/ttyUSB0): No such file or directory", 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - answered, 3s) << "the start-up waited";
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kCommandPrompt, 3s));

  s.type("vis 5\r");
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow, "Response: COM1 (/nonexistent/ttyUSB0) is not open: No such file or directory",
      3s));
  s.type("run day.bin\r");
  EXPECT_TRUE(s.wait_for_text(1, "12:30:42.000", 5s)) << "the capture did not play";
  s.type("quit\r");
  EXPECT_EQ(s.wait_exit(5s), std::optional<int>(0));
}

}  // namespace
}  // namespace rx::e2e
