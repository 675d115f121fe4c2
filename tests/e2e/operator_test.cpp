// What a new operator meets, in both programs: help in the right pane, arguments that
// are not numbers, a frames file that ends, the record word for the other channel count.
#include <gtest/gtest.h>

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
  EXPECT_NE(s.row(2).find("keys       function keys"), std::string::npos);
  s.type("help\r");
  ASSERT_TRUE(s.wait_for_text(1, "Function keys", 3s));
  EXPECT_NE(s.row(2).find("F1       visible satellites (Bb)"), std::string::npos);
  s.type("HELP MASK\r");
  ASSERT_TRUE(s.wait_for_text(1, "Help: mask", 3s));
  EXPECT_NE(s.row(2).find("mask [DEG]"), std::string::npos);
  EXPECT_NE(s.row(5).find("Sends the message Ag."), std::string::npos);
  s.type("help outputs\r");
  ASSERT_TRUE(s.wait_for_text(1, "Output requests", 3s));
  EXPECT_NE(s.screen().find("pos       [RATE]"), std::string::npos);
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
  EXPECT_EQ(s.row_trimmed(kResponseRow + 1), "mask: 'abc' is not a number, sent 0");
  s.type("pos 1x\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ba", {0x01})));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: pos: '1x' is not a number, sent 1", 3s));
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
