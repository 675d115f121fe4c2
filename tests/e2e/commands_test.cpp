// The main loop as the operator drives it: typed frames and function keys reach the
// receiver byte for byte, bad data and unknown words are reported in the response line
// and cleared again.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

bool response_line_empty(const ConsoleSession& s) {
  return s.row_trimmed(kResponseRow) == "Response:";
}

// Frames typed as hexadecimal text keep their case and leave as exactly those bytes; the
// command line is cleared for the next command.
TEST(E2eCommands, TypedFramesReachTheReceiver) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  struct {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"@@Ba01", "40 40 42 61 01 22 0D 0A"},
      {"@@Cf", "40 40 43 66 25 0D 0A"},
      {"@@Ag0a", "40 40 41 67 0A 2C 0D 0A"},
      {"@@Ag0A", "40 40 41 67 0A 2C 0D 0A"},
  };
  for (const auto& c : cases) {
    s.type(std::string(c.typed) + "\r");
    Bytes got = s.receiver_read(std::string_view(c.sent).size() / 3 + 1, 5s);
    EXPECT_EQ(hex(got), c.sent) << c.typed;
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          return s.row_trimmed(kCommandRow) == "Enter Command:" &&
                 s.cursor() == std::pair<int, int>{16, kCommandRow};
        },
        2s))
        << "the typed line stays on the command line after " << c.typed;
    EXPECT_EQ(s.cursor(), (std::pair<int, int>{16, kCommandRow}));
  }
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "nothing else is sent";
}

// The command line as typed (each wait takes the cursor's move too, which may come after
// the text): the terminal's Backspace (DEL) removes the last character, a
// line that reaches column 79 goes on at the start of the second row, and a Backspace
// there takes back the last character of the first row.
TEST(E2eCommands, CommandLineEditingAcrossTheWrap) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("comx");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, "Enter Command: comx", 3s));
  s.press("\x7f");
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return s.row_trimmed(kCommandRow) == "Enter Command: com" &&
               s.cursor() == std::pair<int, int>{19, kCommandRow};
      },
      3s));
  EXPECT_EQ(s.cursor(), (std::pair<int, int>{19, kCommandRow}));
  s.type("\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s));

  std::string first_row = "@@Ba";
  for (int i = 0; i < 30; ++i) first_row += "11";  // 64 characters: columns 16 to 79
  s.type(first_row + "22");
  ASSERT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kCommandRow + 1) == "22"; }, 3s));
  EXPECT_EQ(s.row_trimmed(kCommandRow), "Enter Command: " + first_row);
  s.press("\x7f\x7f");
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return s.row_trimmed(kCommandRow + 1).empty() &&
               s.cursor() == std::pair<int, int>{1, kCommandRow + 1};
      },
      3s));
  EXPECT_EQ(s.cursor(), (std::pair<int, int>{1, kCommandRow + 1}));
  s.press("\x7f");
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return s.row_trimmed(kCommandRow) == "Enter Command: " + first_row.substr(0, 63) &&
               s.cursor() == std::pair<int, int>{79, kCommandRow};
      },
      3s));
  EXPECT_EQ(s.cursor(), (std::pair<int, int>{79, kCommandRow}));
  s.type("3\r");
  Bytes payload(29, 0x11);
  payload.push_back(0x13);
  EXPECT_EQ(hex(s.receiver_read(37, 5s)), hex(frame("Ba", payload)));
}

// A function key shows its page title with a turning activity mark and asks for the page's
// data at the rate last requested for it.
TEST(E2eCommands, FunctionKeysRequestWithTheLastRate) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.press(kF1);
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(frame("Bb", {0x00})));
  EXPECT_TRUE(s.wait_for_text(18, "* Visible Sats Status | *", 3s));
  s.type("@@Bb05\r");
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(frame("Bb", {0x05})));
  s.press(kF1);
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(frame("Bb", {0x05})))
      << "F1 repeats the rate of the last Bb request";
  EXPECT_TRUE(s.wait_for_text(18, "* Visible Sats Status / *", 3s));
  EXPECT_EQ(s.cell(39, 18), "\u2569") << "the right pane's redraw keeps the left pane's frame";
}

// Every kind of bad data gives the message; the next valid frame clears it. Noise before a
// frame is dropped without a word.
TEST(E2eCommands, BadDataIsReportedUntilTheNextGoodFrame) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  Bytes bad_checksum = frame("Ag", {12});
  bad_checksum[5] ^= 0xFF;
  Bytes bad_line_end = frame("Ag", {12});
  bad_line_end.back() = 'x';
  Bytes cut_short = position_frame({});
  cut_short.resize(20);
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"wrong checksum", bad_checksum},
      {"wrong line end", bad_line_end},
      {"bytes stop in the middle of a frame", cut_short},
      {"identifier not in the table", frame("Zz", {1, 2, 3})},
  };
  // Be is accepted and changes nothing on the screen.
  const Bytes quiet_good_frame = frame("Be", {0x00});
  for (const auto& c : cases) {
    s.receiver_send(c.bytes);
    EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == kBadData; }, 3s))
        << c.name;
    s.receiver_send(quiet_good_frame);
    EXPECT_TRUE(s.wait_for_screen([&] { return response_line_empty(s); }, 3s))
        << "a valid frame clears the message after: " << c.name;
  }
  Bytes noisy{0x01, 0x55, 0x0D, 0x0A, 0xFF};
  Bytes answer = frame("Ag", {12});
  noisy.insert(noisy.end(), answer.begin(), answer.end());
  s.receiver_send(noisy);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 3s))
      << "noise before a frame is no bad data";
}

// The first valid frame after bad data shows its own response line: the bad-data line is
// cleared before it, not after it.
TEST(E2eCommands, TheFrameAfterBadDataKeepsItsResponseLine) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  Bytes bad = frame("Ag", {12});
  bad[5] ^= 0xFF;
  s.receiver_send(bad);
  ASSERT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == kBadData; }, 3s));
  s.receiver_send(frame("Ag", {20}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 20", 3s));
  s.run_for(300ms);
  EXPECT_EQ(s.row_trimmed(kResponseRow), "Response: mask angle = 20") << "the answer stays";
}

// An unknown word gives the message, which stays until the next line (even an empty one).
TEST(E2eCommands, UnknownWordsAreIllegalUntilTheNextLine) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("frobnicate 1 2\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == kIllegal; }, 3s));
  EXPECT_EQ(s.row_trimmed(kCommandRow), "Enter Command:");
  s.run_for(300ms);
  EXPECT_EQ(s.row_trimmed(kResponseRow), kIllegal) << "the message stays";
  s.type("\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return response_line_empty(s); }, 3s));
  s.type("QUIT-NOT\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == kIllegal; }, 3s));
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "nothing is sent for an unknown word";
  EXPECT_TRUE(s.running());
}

}  // namespace
}  // namespace rx::e2e
