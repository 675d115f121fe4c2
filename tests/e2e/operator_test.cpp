// What a new operator meets, in both programs: help in the right pane, arguments that
// are not numbers, a frames file that ends, the record word for the other channel count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

class Operator : public ::testing::TestWithParam<std::string> {
 protected:
  SessionOptions options() const {
    SessionOptions o;
    o.program = GetParam();
    return o;
  }
};

// `help` draws the groups and keys, pages on when typed again, shows one keyword in full,
// and sends nothing to the receiver.
TEST_P(Operator, HelpPagesThroughTheKeysAndKeywords) {
  ConsoleSession s(options());
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("help\r");
  ASSERT_TRUE(s.wait_for_text(1, "Help: keys and keyword groups", 3s));
  EXPECT_TRUE(s.wait_for_text(18, "* Help 1/", 3s));
  EXPECT_TRUE(s.wait_for_text(2, "keys       function keys", 3s));
  s.type("help\r");
  ASSERT_TRUE(s.wait_for_text(1, "Function keys", 3s));
  EXPECT_TRUE(s.wait_for_text(2, "Any terminal: page WORD, Esc 1..0", 3s));
  EXPECT_TRUE(s.wait_for_text(3, "F1       vis    visible satellites (Bb)", 3s));
  s.type("HELP MASK\r");
  ASSERT_TRUE(s.wait_for_text(1, "Help: mask", 3s));
  EXPECT_TRUE(s.wait_for_text(2, "mask [DEG]", 3s));
  EXPECT_TRUE(s.wait_for_text(5, "DEG: elevation mask angle in whole", 3s));
  EXPECT_TRUE(s.wait_for_text(10, "Sends the message Ag.", 3s));
  s.type("help outputs\r");
  ASSERT_TRUE(s.wait_for_text(1, "Output requests", 3s));
  EXPECT_TRUE(s.wait_for_screen(
      [&] { return s.screen().find("pos       [RATE]") != std::string::npos; }, 3s));
  s.run_for(200ms);
  EXPECT_EQ(s.screen().find("ps8       [RATE]") != std::string::npos, GetParam() == "rxconsole")
      << "only rxconsole serves 8-channel receivers";
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "help sends nothing";
  EXPECT_EQ(s.row_trimmed(kCommandRow), "Enter Command:");
}

// An argument that is not a number is sent as 0, as always, and the response line says so.
TEST_P(Operator, ArgumentsThatAreNotNumbersAreNamed) {
  ConsoleSession s(options());
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("mask abc\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0x00})));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask: 'abc' is not a number, sent 0", 3s));
  s.receiver_send(frame("Ag", {0}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle =  0", 3s));
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 1, "mask: 'abc' is not a number, sent 0", 3s));
  s.type("pos 1x\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ba", {0x01})));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: pos: '1x' is not a number, sent 1", 3s));
}

// A value that its field cannot hold is held at the field's limit, never wrapped, and
// the response line says what was sent; an integer kept to its low bits is named too.
TEST_P(Operator, ValuesTheirFieldsCannotHoldAreSaidAsSent) {
  ConsoleSession s(options());
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("ppsoff 5\r");
  EXPECT_EQ(hex(s.receiver_read(11, 3s)), hex(frame("Ay", {0xFF, 0xFF, 0xFF, 0xFF})));
  EXPECT_TRUE(
      s.wait_for_text(kResponseRow, "Response: ppsoff: 5 is out of range, sent 4.294967295", 3s));
  s.type("ppsoff 9x\r");
  EXPECT_EQ(hex(s.receiver_read(11, 3s)), hex(frame("Ay", {0xFF, 0xFF, 0xFF, 0xFF})));
  EXPECT_TRUE(s.wait_for_text(kResponseRow,
                              "Response: ppsoff: '9x' is not a number, sent 4.294967295", 3s));
  s.type("mask 300\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {44})));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask: 300 is out of range, sent 44", 3s));
}

// On a terminal that cannot send Ctrl+F6, `page sky` does what the key does; a typing
// slip names the nearest keyword; Tab completes a keyword and a file name after run.
TEST_P(Operator, EveryPageByAWordSlipsNamedAndTabCompletes) {
  SessionOptions o = options();
  o.files.push_back({"masks.cmd", "mask 9\n"});
  ConsoleSession s(o);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("page sky\r");
  EXPECT_TRUE(s.wait_for_text(18, "* Sky Plot", 3s)) << s.dump();
  EXPECT_TRUE(s.wait_for_text(17, " Waiting for Bb", 3s)) << s.dump();
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Bb", {0x00})));
  s.type("page ctrl+f7\r");
  EXPECT_TRUE(s.wait_for_text(16, "No fixes yet", 3s)) << s.dump();
  s.type("maks 10\r");
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow, "Response: Illegal command or command format!  did you mean mask?  help mask",
      3s))
      << s.dump();
  s.type("mas\t10\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0x0A})));
  s.type("run mas\t\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0x09})));
}

std::string hex_line(const Bytes& frame_bytes) {
  std::string line(frame_bytes.begin(), frame_bytes.begin() + 4);
  char digits[3];
  for (size_t i = 4; i + 3 < frame_bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", frame_bytes[i]);
    line += digits;
  }
  return line + "\r\n";
}

// A frames file feeds the console's decoders while it runs; at its end the console says
// how much it played and commands reach the receiver again.
TEST_P(Operator, FramesFileEndsAndCommandsReachTheReceiverAgain) {
  SessionOptions o = options();
  PositionFields fields;
  fields.whole_seconds = 40;
  o.files.push_back({"saved.all", hex_line(position_frame(fields)) + hex_line(frame("Ag", {12}))});
  ConsoleSession s(o);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run saved.all\r");
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow,
      "Response: Played saved.all: 2 frames, 0 bad, receiver time 12:30:40 to 12:30:40", 3s));
  s.type("mask\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0xFF})));
  s.receiver_send(frame("Ag", {7}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle =  7", 3s));
}

// The cursor keys edit the line, Up brings back lines of an earlier run (kept in the
// history file), and what is echoed and sent is what was typed.
TEST_P(Operator, HistoryAndEditingAcrossRuns) {
  SessionOptions o = options();
  const std::filesystem::path state = std::filesystem::temp_directory_path() /
                                      ("rxe2e-state-" + std::to_string(::getpid()) + GetParam());
  std::filesystem::remove_all(state);
  o.state_dir = state;
  {
    ConsoleSession s(o);
    ASSERT_NO_FATAL_FAILURE(link_up(s));
    s.type("xMAS 12");
    s.type("\033[D\033[D\033[Dk");  // Left three times, then the missing letter
    ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: xMASk 12", 3s));
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          return s.cursor() == std::pair<int, int>{21, kCommandRow};
        },
        3s));
    s.type("\033[H\033[3~\033[F");  // Home, Delete, End
    ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: MASk 12", 3s));
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          return s.cursor() == std::pair<int, int>{23, kCommandRow};
        },
        3s));
    s.type("\r");
    EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {12})));
    s.type("pos 1\r");
    EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ba", {1})));
    s.type("quit\r");
    EXPECT_EQ(s.wait_exit(5s), 0);
  }
  std::ifstream file(state / "rxconsole" / "history");
  std::stringstream kept;
  kept << file.rdbuf();
  EXPECT_EQ(kept.str(), "MASk 12\npos 1\nquit\n");
  {
    ConsoleSession s(o);
    ASSERT_NO_FATAL_FAILURE(link_up(s));
    s.type("\033[A\033[A");
    ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: pos 1", 3s));
    s.type("\033[A");
    ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: MASk 12", 3s));
    s.type("\033[B\033[D3\r");  // Down to "pos 1", Left, 3: "pos 31"
    EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ba", {31})));
    s.type("anything\x15");  // Ctrl-U
    EXPECT_TRUE(
        s.wait_for_screen([&] { return s.row_trimmed(kCommandRow) == "Enter Command:"; }, 3s));
  }
  std::filesystem::remove_all(state);
}

// Keys typed while a command file waits in a pause are shown at once; a completed line
// runs at once, and Esc ends the file, leaving what is being typed on the line.
TEST_P(Operator, KeysTypedDuringACommandFileAreShownAndRun) {
  SessionOptions o = options();
  o.files.push_back({"slow.txt", "pause 30\n@@Bb05\n"});
  ConsoleSession s(o);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run slow.txt\r");
  s.run_for(300ms);
  s.type("@@Bb07");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: @@Bb07", 3s));
  s.type("\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Bb", {0x07})));
  s.type("com");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: com", 3s));
  s.type("\033");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: slow.txt stopped by Esc.", 5s));
  EXPECT_TRUE(
      s.wait_for_screen([&] { return s.row_trimmed(kCommandRow) == "Enter Command: com"; }, 3s));
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "the rest of the file never runs";
}

// F10 asks for the event's description; Esc leaves that prompt with an empty one.
TEST_P(Operator, EscLeavesTheEventDescriptionPrompt) {
  ConsoleSession s(options());
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type(std::string(kF10));
  const std::string name = wait_for_opened_record_file(s, "evt", 3s);
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Event Description: ", 3s));
  s.type("half a thou");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Event Description: half a thou", 3s));
  s.type("\033");
  ASSERT_TRUE(
      s.wait_for_screen([&] { return s.row_trimmed(kCommandRow) == "Enter Command:"; }, 3s));
  s.type("mask\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0xFF})))
      << "the next line is a command again";
  s.type("record evt c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: Closed " + name, 3s));
  const std::optional<std::string> events = s.read_work_file(name);
  ASSERT_TRUE(events.has_value());
  EXPECT_EQ(events->find("half"), std::string::npos);
  EXPECT_TRUE(events->ends_with("\r\n\r\r\n")) << *events;
}

INSTANTIATE_TEST_SUITE_P(E2e, Operator, ::testing::Values("rxconsole", "rxconsole6"),
                         [](const ::testing::TestParamInfo<std::string>& program) {
                           return program.param == "rxconsole" ? std::string("Full")
                                                               : std::string("SixChannel");
                         });

// With an 8-channel receiver, the 6-channel position word gets a file but never a row:
// the console names the word to use.
TEST(E2eOperator, RecordNamesTheWordOfTheChannelCount) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s, nullptr, "\r", "8\r"));
  s.type("record pos\r");
  const std::string name = wait_for_opened_record_file(s, "pos", 3s);
  EXPECT_FALSE(name.empty());
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow + 1,
      "pos records 6-channel positions; this receiver has 8 channels: use record ps8", 3s));
  s.type("record ps8\r");
  EXPECT_FALSE(wait_for_opened_record_file(s, "ps8", 3s).empty());
  EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow + 1).empty(); }, 3s));
}

}  // namespace
}  // namespace rx::e2e
