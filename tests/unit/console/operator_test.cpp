// What the console tells the operator where a command does something other than it
// seems to: numbers that were not numbers, a record word for the other channel count,
// and the way out of the event description prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

std::vector<uint8_t> frame(char a, char b, std::vector<uint8_t> payload) {
  std::vector<uint8_t> out;
  for (char c : {'@', '@', a, b}) out.push_back(static_cast<uint8_t>(c));
  for (uint8_t byte : payload) out.push_back(byte);
  uint8_t checksum = 0;
  for (size_t i = 2; i < out.size(); ++i) checksum ^= out[i];
  out.push_back(checksum);
  out.push_back('\r');
  out.push_back('\n');
  return out;
}

struct Rig {
  // `answers`: the start-up prompts (port, and channel count in the full program).
  explicit Rig(const std::string& answers = "\r\r", const Edition& edition = full_edition())
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {
    terminal.type(answers);
    EXPECT_TRUE(console.start());
    port.feed(frame('A', 'g', {10}));
    console.iterate();
    port.sent.clear();
  }
  void type_line(const std::string& line) { type(line + "\r"); }
  void type(const std::string& keys) {
    terminal.type(keys);
    settle();
  }
  void settle() {
    for (int i = 0; i < 1000 && (!terminal.keys.empty() || !port.incoming.empty()); ++i) {
      console.iterate();
    }
  }
  std::string row(int r) {
    std::string text = console.screen().row_text(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

TEST(NumberNotes, SaidInTheResponseLineAndKeptBelowTheAnswer) {
  Rig rig;
  rig.type_line("mask abc");
  EXPECT_EQ(rig.row(22), "Response: mask: 'abc' is not a number, sent 0");
  EXPECT_EQ(rig.port.sent, frame('A', 'g', {0})) << "sent as always";
  rig.port.feed(frame('A', 'g', {0}));
  rig.settle();
  EXPECT_EQ(rig.row(22), "Response: mask angle =  0");
  EXPECT_EQ(rig.row(23), "mask: 'abc' is not a number, sent 0");
  rig.type_line("mask 5");
  EXPECT_EQ(rig.row(22), "Response:") << "the next line clears it";
  EXPECT_EQ(rig.row(23), "");
  rig.port.feed(frame('A', 'g', {5}));
  rig.settle();
  EXPECT_EQ(rig.row(23), "");
  rig.type_line("pos 1x");
  EXPECT_EQ(rig.row(22), "Response: pos: '1x' is not a number, sent 1");
  rig.type_line("pause soon");
  EXPECT_EQ(rig.row(22), "Response: pause: 'soon' is not a number, sent 0");
  rig.type_line("mask 1.5");
  EXPECT_EQ(rig.row(22), "Response: mask: '1.5' is not a whole number, sent 1");
}

// A command that answers at once keeps its answer, with the note below it; an answer of
// three rows takes the note behind the text of a row.
TEST(NumberNotes, KeptWithAnAnswerShownAtOnceAndWithAnAnswerOfThreeRows) {
  Rig rig;
  const auto response_rows = [&rig] {
    return rig.row(22) + "\n" + rig.row(23) + "\n" + rig.row(24);
  };
  rig.type_line("refpt 47 30 0 8 30 0 4y0");
  const std::string answered = response_rows();
  EXPECT_EQ(answered.find("Response: refpt: "), std::string::npos) << answered;
  EXPECT_NE(answered.find("lon -  008 30 00.000"), std::string::npos) << answered;
  EXPECT_NE(answered.find("'4y0' is not a number, sent 4"), std::string::npos) << answered;
  rig.type_line("refpt 47 30 0 8 30 0 4y0");
  EXPECT_EQ(response_rows(), answered) << "the same answer again";

  rig.type_line("php 47 30 0 8 30 0 4x0 g");
  rig.port.feed(frame(
      'A', 's', {0x09, 0xB9, 0x8E, 0x80, 0x01, 0xB7, 0xB4, 0x80, 0x00, 0x00, 0x01, 0x90, 0x00}));
  rig.settle();
  const std::string rows = response_rows();
  EXPECT_NE(rows.find("pos_hold_pos"), std::string::npos) << rows;
  EXPECT_NE(rows.find("GPS hgt"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'4x0' is not a number, sent 4"), std::string::npos) << rows;
}

// Where the note lands, to the column: two blanks behind the text of the first row with
// room for it, and without its keyword when only that fits; an answer that leaves no row
// room for it keeps no note.
TEST(NumberNotes, PlacedTwoBlanksBehindTheRowWithRoom) {
  const std::vector<uint8_t> hold_answer = frame(
      'A', 's', {0x09, 0xB9, 0x8E, 0x80, 0x01, 0xB7, 0xB4, 0x80, 0x00, 0x00, 0x01, 0x90, 0x00});
  struct Case {
    const char* line;
    bool answered_by_receiver;  // the answer comes with the receiver's frame
    const char* rows;
  };
  const Case cases[] = {
      {"refpt 47 30 0 8 30 0x 4", false,
       "Response: reference point = lat -  47 30 00.000\n"
       "                            lon -  008 30 00.000\n"
       "                            hgt -    4.00  refpt: '0x' is not a number, sent 0\n"},
      {"php 47 30 0 8 30 0 4x0 g", true,
       "Response: pos_hold_pos = lat -   45 19 15.584  '4x0' is not a number, sent 4\n"
       "                         lon -   008 00 16.512\n"
       "                     GPS hgt -      4.00 meters\n"},
      {"php 47 30 0 8 30 0 4.5e99 g", true,
       "Response: pos_hold_pos = lat -   45 19 15.584\n"
       "                         lon -   008 00 16.512\n"
       "                     GPS hgt -      4.00 meters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Rig rig;
    rig.type_line(c.line);
    if (c.answered_by_receiver) {
      rig.port.feed(hold_answer);
      rig.settle();
    }
    EXPECT_EQ(rig.row(22) + "\n" + rig.row(23) + "\n" + rig.row(24) + "\n", c.rows);
  }
}

TEST(RecordWords, TheWordOfTheOtherChannelCountIsNamed) {
  struct Case {
    const char* answers;
    const char* line;
    const char* note;  // on the response area's second row; "" for none
  };
  const Case cases[] = {
      {"\r8\r", "record pos",
       "pos records 6-channel positions; this receiver has 8 channels: use record ps8"},
      {"\r8\r", "record rng a",
       "rng records 6-channel ranges; this receiver has 8 channels: use record rg8"},
      {"\r8\r", "record ext",
       "ext records 6-channel solutions; this receiver has 8 channels: use record et8"},
      {"\r\r", "record ps8",
       "ps8 records 8-channel positions; this receiver has 6 channels: use record pos"},
      {"\r8\r", "record ps8", ""},
      {"\r\r", "record pos", ""},
      {"\r8\r", "record alm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answers) + c.line);
    Rig rig(c.answers);
    rig.type_line(c.line);
    EXPECT_NE(rig.row(22).find(" open for "), std::string::npos) << rig.row(22);
    EXPECT_EQ(rig.row(23), c.note);
    rig.type_line(std::string(c.line).substr(0, 10) + " c");
    EXPECT_EQ(rig.row(23), "") << "closing says nothing more";
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EventDescription, EscLeavesThePromptWithAnEmptyDescription) {
  Rig rig;
  rig.terminal.press_function_key(0x44);
  rig.settle();
  ASSERT_TRUE(rig.console.state().event_description_pending);
  rig.type("half a descr\x1b");
  EXPECT_FALSE(rig.console.state().event_description_pending);
  EXPECT_EQ(rig.row(19), "Enter Command:");
  rig.type_line("com");
  EXPECT_EQ(rig.row(22), "Response: Comport = 1") << "the next line is a command again";
  rig.type_line("record evt c");
  std::string events;
  for (const auto& entry : std::filesystem::directory_iterator(rig.dir.path())) {
    if (entry.path().extension() == ".evt") events = read_file(entry.path());
  }
  ASSERT_FALSE(events.empty());
  // After the event line, the description line of an Enter alone.
  EXPECT_EQ(events.substr(events.size() - 5), "\r\n\r\r\n");
  EXPECT_EQ(events.find("half"), std::string::npos);
}

}  // namespace
}  // namespace rx
