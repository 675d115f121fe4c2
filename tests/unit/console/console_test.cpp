// The console core driven through test doubles: input, dispatcher, main loop.
#include "console/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/completion.h"
#include "console/function_keys.h"
#include "conversions/conversions.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

struct Rig {
  explicit Rig(const Edition& edition = full_edition())
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {}

  // Answers both start-up prompts with Enter and runs the start-up.
  void start(const std::string& answers = "\r\r") {
    terminal.type(answers);
    ASSERT_TRUE(console.start());
    // A first valid frame: the receiver answered, so no baud-rate scan follows.
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
    port.sent.clear();
  }
  void type_line(const std::string& line) {
    terminal.type(line + "\r");
    run_until_keys_taken();
  }
  void run_until_keys_taken() {
    for (int i = 0; i < 1000 && !terminal.keys.empty() && !console.finished(); ++i) {
      console.iterate();
    }
  }
  std::string row(int r) { return console.screen().row_text(r); }

  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(Input, SplitsATypedLineIntoLowerCaseWords) {
  Rig rig;
  rig.terminal.type("TIME 12:30:00\r");
  bool complete = false;
  while (!rig.terminal.keys.empty()) complete = rig.console.read_command_input();
  ASSERT_TRUE(complete);
  const CommandWords& w = rig.console.input().words;
  EXPECT_EQ(w.word(0), "time");
  EXPECT_EQ(w.word(1), "12");
  EXPECT_EQ(w.word(2), "30");
  EXPECT_EQ(w.word(3), "00");
  EXPECT_EQ(w.word(4), "\r");
  EXPECT_EQ(w.argument_count(), 3);
}

TEST(Input, SplitsLinesAsTheDispatcherExpects) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    int argument_count;
  };
  const Case cases[] = {
      {"date 11/10/94\r", {"date", "11", "10", "94"}, 3},
      {"lat  33 , 25\r", {"lat", "33", "25"}, 2},
      {" time\r", {"", "time"}, 1},
      {"\r", {"\r"}, 255},
      {"pos 1 \r", {"pos", "1"}, 1},
  };
  for (const Case& c : cases) {
    CommandWords w;
    w.split(c.line);
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(w.word(i), c.words[i]) << c.line;
    EXPECT_EQ(w.argument_count(), c.argument_count) << c.line;
  }
}

TEST(Input, KeepsTheCaseOfTypedFramesAndCompletesFunctionKeysAtOnce) {
  Rig rig;
  rig.terminal.type("@@Ba01\r");
  while (!rig.terminal.keys.empty()) rig.console.read_command_input();
  EXPECT_EQ(rig.console.input().words.word(0), "@@Ba01");

  rig.terminal.press_function_key(0x3B);
  EXPECT_FALSE(rig.console.read_command_input());
  EXPECT_TRUE(rig.console.read_command_input());
  EXPECT_EQ(rig.console.input().words.first(0), '\0');
  EXPECT_EQ(rig.console.input().words.word(0)[1], '\x3B');
  EXPECT_EQ(rig.console.input().words.argument_count(), 0);
}

TEST(Input, TypingWrapsAtColumnSeventyNineAndBackspaceReturns) {
  Rig rig;
  rig.start();
  // 64 characters fill columns 16..79 of the first command row.
  rig.terminal.type(std::string(64, 'a') + "b");
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.console.screen().row_bytes(19).substr(15, 64), std::string(64, 'a'));
  EXPECT_EQ(rig.console.screen().row_bytes(20)[0], 'b');
  rig.terminal.keys.push_back(8);
  rig.terminal.keys.push_back(8);
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.console.screen().row_bytes(20)[0], ' ');
  EXPECT_EQ(rig.console.screen().row_bytes(19)[78], ' ');
  EXPECT_EQ(rig.console.input().typed, std::string(63, 'a'));
}

TEST(Dispatcher, ATypedFrameIsSentAsItsBytes) {
  Rig rig;
  rig.start();
  rig.type_line("@@Ba01");
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x61, 0x01, 0x22, 0x0D, 0x0A}));
}

TEST(Dispatcher, AMalformedTypedFrameIsRefused) {
  Rig rig;
  rig.start();
  rig.type_line("@@Ba0");
  EXPECT_TRUE(rig.port.sent.empty());
  EXPECT_NE(rig.row(22).find("Illegal command or command format!"), std::string::npos);
}

TEST(Dispatcher, AnUnknownWordIsIllegalAndTheNextLineClearsIt) {
  Rig rig;
  rig.start();
  rig.type_line("hello");
  EXPECT_NE(rig.row(22).find("Illegal command or command format!"), std::string::npos);
  rig.type_line("");
  EXPECT_EQ(rig.row(22).find("Illegal"), std::string::npos);
}

// A typing slip keeps the old text and adds the nearest keywords; a word near none, a
// malformed frame and a handler's own refusal say only the old text.
TEST(Dispatcher, AnUnknownWordNamesTheNearestKeywords) {
  struct Case {
    const char* line;
    const char* response;
  };
  const Case cases[] = {
      {"maks 10", "Illegal command or command format!  did you mean mask?  help mask"},
      {"MAKS 10", "Illegal command or command format!  did you mean mask?  help mask"},
      {"recrod pos", "Illegal command or command format!  did you mean record?  help record"},
      {"hello", "Illegal command or command format!  did you mean help?  help help"},
      {"xyzzy", "Illegal command or command format!"},
      {"@@Ba0", "Illegal command or command format!"},
      {"record xyz", "Illegal command or command format!"},
  };
  Rig rig;
  rig.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rig.port.sent.clear();
    rig.type_line(c.line);
    std::string row = rig.row(22);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, std::string("Response: ") + c.response);
    EXPECT_TRUE(rig.port.sent.empty());
  }
  // Many near keywords: as many as the line holds, the help of the nearest.
  EXPECT_EQ(nearest_keywords_hint(KeywordTable(), "delwpfmrtx"),
            "  did you mean delwpfmrt?  help delwpfmrt");
  EXPECT_LE(std::string("Illegal command or command format!").size() +
                nearest_keywords_hint(KeywordTable(), "ss").size(),
            70u);
}

// Tab completes the keyword being typed, and a file name after run; when the word could
// still become several, they are listed on the response line.
TEST(Dispatcher, TabCompletesKeywordsAndFileNames) {
  Rig rig;
  rig.start();
  rig.port.sent.clear();
  rig.type_line("mas\t10");
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A}));

  std::ofstream(rig.dir.path() / "pages.cmd") << "mask 12\n";
  std::ofstream(rig.dir.path() / "pass.cmd") << "mask 13\n";
  rig.terminal.type("run pa\t");
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.console.input().typed, "run pa");
  EXPECT_NE(rig.row(22).find("Tab: pages.cmd pass.cmd"), std::string::npos) << rig.row(22);
  rig.port.sent.clear();
  rig.type_line("g\t");
  for (int i = 0; i < 20; ++i) rig.console.iterate();
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x41, 0x67, 0x0C, 0x2A, 0x0D, 0x0A}));
}

TEST(Dispatcher, FunctionKeysRequestWithTheRateLastUsed) {
  Rig rig;
  rig.start();
  for (const std::string& rate : rig.console.state().request_rates) EXPECT_EQ(rate, "00");
  rig.terminal.press_function_key(0x3B);
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x00, 0x20, 0x0D, 0x0A}));
  EXPECT_EQ(rig.console.display().display_mode, 0);
  EXPECT_EQ(rig.console.display().right_page, 37);
  EXPECT_NE(rig.row(18).find("* Visible Sats Status | *"), std::string::npos);

  rig.type_line("@@Bb05");
  rig.port.sent.clear();
  rig.terminal.press_function_key(0x3B);
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x05, 0x25, 0x0D, 0x0A}));
}

// Only a payload byte is a rate: a typed request without payload is sent as it is and
// leaves the rate that the function key uses as it was.
TEST(Dispatcher, ARequestWithoutPayloadKeepsTheRateOfTheFunctionKey) {
  Rig rig;
  rig.start();
  rig.type_line("vis 7");
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x07, 0x27, 0x0D, 0x0A}));
  rig.port.sent.clear();
  rig.type_line("@@Bb");
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x20, 0x0D, 0x0A}));
  EXPECT_EQ(rig.console.state().request_rates[rec::vis], "07");
  rig.port.sent.clear();
  rig.terminal.press_function_key(0x3B);
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x07, 0x27, 0x0D, 0x0A}));
}

// Every function key, including those whose scan codes are the codes of capital letters
// (F7..F10 are 0x41..0x44, Shift+F1 is 0x54).
TEST(Dispatcher, EveryFunctionKeySetsItsModeAndSendsItsRequest) {
  const struct {
    int scan;
    int mode;
    int right_page;
    const char* sent;  // identifier requested, "" for none
    const char* title;
  } keys[] = {
      {0x3B, 0, 37, "Bb", "* Visible Sats Status"},
      {0x3C, 1, 38, "Bc", "* DOP Table Status"},
      {0x3D, 2, 39, "Bd", "* Almanac Status *"},
      {0x3E, 3, 40, "Be", "* Almanac Data *"},
      {0x3F, 4, 41, "Bi", "* Ephemeris Data *"},
      {0x40, 5, 42, "Bg", "* Satellite Range Data *"},
      {0x41, 6, 43, "Bh", "* Pseudorange Corr Data *"},
      {0x42, 7, 49, "Ca", "* Self Test Data *"},
      {0x43, 8, 52, "", ""},
      {0x54, 9, 46, "Bk", "* Extension Data"},
      {0x5E, 10, 59, "Da", "* Beacon Status"},
      {0x5F, 11, 60, "", ""},
      {0x60, 12, 125, "", "* Navigation Data *"},
      {0x61, 13, 125, "", ""},
      {0x62, 14, 125, "", ""},
      {0x63, 15, 200, "Bb", "* Sky Plot"},
      {0x64, 16, 201, "", "* Track"},
  };
  // Pressed, and typed as `page` with the key's word or name, which any terminal can.
  enum class Way { pressed, word, name };
  for (const Way way : {Way::pressed, Way::word, Way::name}) {
    SCOPED_TRACE(way == Way::pressed ? "pressed" : way == Way::word ? "page WORD" : "page NAME");
    Rig rig;
    rig.start();
    for (const auto& key : keys) {
      rig.port.sent.clear();
      const FunctionKey* row = nullptr;
      for (const FunctionKey& k : kFunctionKeys) {
        if (k.scan == key.scan) row = &k;
      }
      ASSERT_NE(row, nullptr);
      if (way == Way::pressed) {
        rig.terminal.press_function_key(key.scan);
        rig.run_until_keys_taken();
      } else {
        rig.type_line(std::string("page ") + (way == Way::word ? row->word : row->name));
      }
      EXPECT_EQ(rig.console.display().display_mode, key.mode) << std::hex << key.scan;
      EXPECT_EQ(rig.console.display().right_page, key.right_page) << std::hex << key.scan;
      if (key.sent[0] != '\0') {
        ASSERT_GE(rig.port.sent.size(), 7u) << std::hex << key.scan;
        EXPECT_EQ(rig.port.sent[2], key.sent[0]) << std::hex << key.scan;
        EXPECT_EQ(rig.port.sent[3], key.sent[1]) << std::hex << key.scan;
      } else {
        EXPECT_TRUE(rig.port.sent.empty()) << std::hex << key.scan;
      }
      if (key.title[0] != '\0') {
        EXPECT_NE(rig.row(18).find(key.title), std::string::npos) << std::hex << key.scan;
      }
    }
    // F10 leaves the mode and asks for the event description.
    if (way == Way::pressed) {
      rig.terminal.press_function_key(0x44);
      rig.run_until_keys_taken();
    } else {
      rig.type_line(way == Way::word ? "page event" : "page F10");
    }
    EXPECT_EQ(rig.console.display().display_mode, 16);
    EXPECT_TRUE(rig.console.state().event_description_pending);
    EXPECT_NE(rig.row(19).find("Enter Event Description: "), std::string::npos);
  }
}

// `page` with no key, or one it does not know, says so and changes nothing.
TEST(Dispatcher, PageWithoutAKeySaysSo) {
  Rig rig;
  rig.start();
  const int16_t mode = rig.console.display().display_mode;
  rig.port.sent.clear();
  for (const char* line : {"page", "page f11", "page skyplot"}) {
    SCOPED_TRACE(line);
    rig.type_line(line);
    EXPECT_NE(rig.row(22).find("help keys lists them with their words"), std::string::npos)
        << rig.row(22);
    EXPECT_EQ(rig.console.display().display_mode, mode);
    EXPECT_TRUE(rig.port.sent.empty());
  }
}

TEST(Dispatcher, F9ShowsTheVisibilityViewFirstAndThenTheSelectionView) {
  Rig rig;
  rig.start();
  rig.terminal.press_function_key(0x43);
  rig.run_until_keys_taken();
  EXPECT_FALSE(rig.console.state().show_selection_sub_page);
  EXPECT_NE(rig.console.screen().text().find("VISIBILITY"), std::string::npos);
  rig.terminal.press_function_key(0x43);
  rig.run_until_keys_taken();
  EXPECT_TRUE(rig.console.state().show_selection_sub_page);
  EXPECT_NE(rig.console.screen().text().find("SELECTION"), std::string::npos);
  EXPECT_TRUE(rig.port.sent.empty());
}

TEST(Dispatcher, MessagePromptsTakeTheNextLineAsItsTextInItsCase) {
  Rig rig;
  rig.start();
  rig.type_line("umpx 5 a");
  EXPECT_TRUE(rig.port.sent.empty());
  EXPECT_NE(rig.row(19).find("Enter Message: "), std::string::npos);
  rig.type_line("Hello World");
  ASSERT_EQ(rig.port.sent.size(), 50u);
  EXPECT_EQ(std::string(rig.port.sent.begin() + 2, rig.port.sent.begin() + 4), "Pc");
  EXPECT_EQ(rig.port.sent[4], 0x00);
  EXPECT_EQ(rig.port.sent[5], 0x05);
  EXPECT_EQ(rig.port.sent[6], 0x00);
  EXPECT_EQ(std::string(rig.port.sent.begin() + 7, rig.port.sent.begin() + 18), "Hello World");
  EXPECT_NE(rig.row(19).find("Enter Command: "), std::string::npos);

  rig.port.sent.clear();
  rig.type_line("mail");
  EXPECT_NE(rig.row(19).find("Enter Mail Message: "), std::string::npos);
  rig.type_line("quit");  // the text, not the keyword
  EXPECT_FALSE(rig.console.finished());
  ASSERT_EQ(rig.port.sent.size(), 47u);
  EXPECT_EQ(std::string(rig.port.sent.begin() + 2, rig.port.sent.begin() + 8), "RBquit");
}

TEST(Dispatcher, EightChannelKeysUseTheirOwnMessages) {
  Rig rig;
  rig.start("\r8\r");
  EXPECT_EQ(rig.console.state().channel_count, 8);
  rig.terminal.press_function_key(0x3C);
  rig.run_until_keys_taken();
  ASSERT_GE(rig.port.sent.size(), 4u);
  EXPECT_EQ(rig.port.sent[2], 'E');
  EXPECT_EQ(rig.port.sent[3], 'c');
  EXPECT_EQ(rig.console.display().right_page, 62);
}

TEST(Dispatcher, ComShowsThePortAndIsUnknownToTheSixChannelProgram) {
  Rig full;
  full.start("2\r\r");
  full.type_line("com");
  EXPECT_NE(full.row(22).find("Comport = 2"), std::string::npos);

  Rig six(six_channel_edition());
  six.start("\r");
  six.type_line("com");
  EXPECT_NE(six.row(22).find("Illegal command or command format!"), std::string::npos);
}

TEST(Dispatcher, QuitWritesTheDefaultDataFile) {
  Rig rig;
  rig.start();
  rig.console.settings().reference = ReferencePoint{0.82903139469731, 0.14835298641952, 400.0};
  rig.type_line("quit");
  EXPECT_TRUE(rig.console.finished());
  EXPECT_EQ(rig.console.exit_status(), 0);
  EXPECT_TRUE(rig.terminal.shut_down);
  std::ifstream in(rig.dir.path() / "GPS_DFLT.DTA");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "0.82903139469731, 0.14835298641952, 400.00000000000000");
}

// A terminal that goes away without a hang-up signal reaching the console (a shell from
// `dos` held its foreground) ends it as the signal does: past the prompts the default
// data file is written, at a prompt it is not; and the console does not spin.
TEST(Console, ATerminalThatHungUpEndsItAsSighupDoes) {
  Rig rig;
  rig.start();
  rig.console.settings().reference = ReferencePoint{0.82903139469731, 0.14835298641952, 400.0};
  rig.terminal.gone = true;
  for (int i = 0; i < 5 && !rig.console.finished(); ++i) rig.console.iterate();
  EXPECT_TRUE(rig.console.finished());
  EXPECT_EQ(rig.console.exit_status(), 128 + 1);
  EXPECT_TRUE(rig.terminal.shut_down);
  std::ifstream in(rig.dir.path() / "GPS_DFLT.DTA");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "0.82903139469731, 0.14835298641952, 400.00000000000000");

  Rig at_prompt;
  at_prompt.terminal.gone = true;
  EXPECT_FALSE(at_prompt.console.start());
  EXPECT_TRUE(at_prompt.console.finished());
  EXPECT_EQ(at_prompt.console.exit_status(), 128 + 1);
  EXPECT_FALSE(std::filesystem::exists(at_prompt.dir.path() / "GPS_DFLT.DTA"));
}

// Commands keep what the operator typed in the settings; the model changes only by the
// answers, and by the requests a handler hands to the console for the screen to show at
// once.
TEST(Dispatcher, CommandsWriteTheSettingsAndTheConsoleAppliesTheirModelRequests) {
  Rig rig;
  rig.start();
  const LinkUnitState unit_before = rig.console.model().link_unit;

  rig.type_line("setid 12");
  EXPECT_EQ(rig.console.settings().link_unit.unit_id, 12);
  EXPECT_EQ(rig.console.model().link_unit, unit_before);

  rig.type_line("scs u");
  EXPECT_EQ(rig.console.settings().coordinate_system, 3);
  EXPECT_EQ(rig.console.model().link_unit.coordinate_system, 3);

  rig.console.model().beacon_directory.entry_count = 17;
  rig.type_line("bcncmd b");
  EXPECT_EQ(rig.console.model().beacon_directory.entry_count, 17);
  rig.type_line("bcncmd d");
  EXPECT_EQ(rig.console.model().beacon_directory.entry_count, 0);
}

// The position's offsets are measured from the reference point the operator set.
TEST(Dispatcher, ThePositionIsMeasuredFromTheReferencePointSet) {
  Rig rig;
  rig.start();
  rig.type_line("refpt 10 0 0 0 0 0 0");
  EXPECT_NEAR(rig.console.settings().reference.ref_latitude, 36e6 * kRadiansPerMas, 1e-12);
  EXPECT_NE(rig.row(22).find("reference point"), std::string::npos) << rig.row(22);

  std::vector<uint8_t> frame(MessageTable::total_length(msg::Ba));
  FrameWriter writer(frame);
  writer.begin_frame('B', 'a');
  for (int i = 0; i < 11; ++i) writer.put_byte(0);  // date, time, fraction
  writer.put_be(36'000'000, 4);                     // latitude 10 degrees, milliarcseconds
  while (writer.position() < frame.size() - 3) writer.put_byte(0);
  ASSERT_EQ(writer.end_frame(), frame.size());
  rig.port.feed(frame);
  rig.console.iterate();
  EXPECT_NEAR(rig.console.model().position.latitude, 36e6 * kRadiansPerMas, 1e-9);
  EXPECT_NEAR(rig.console.model().position.north, 0.0, 0.01);
}

// A GPS_DFLT.DTA that is a directory (or a FIFO, which must not hold the start-up)
// is no data file: the same message as a missing one.
TEST(Console, ADefaultDataFileThatIsNoRegularFileIsMissing) {
  for (bool directory : {true, false}) {
    Rig rig;
    if (directory) {
      std::filesystem::create_directory(rig.dir.path() / "GPS_DFLT.DTA");
    } else {
      ASSERT_EQ(mkfifo((rig.dir.path() / "GPS_DFLT.DTA").c_str(), 0600), 0);
    }
    // The response line as the port prompt waits for its answer.
    std::string response;
    rig.clock.on_wait = [&](int) {
      if (!response.empty()) return;
      response = rig.row(22);
      rig.terminal.type("q\r");
    };
    EXPECT_FALSE(rig.console.start());
    EXPECT_NE(response.find("Response: No default data file available."), std::string::npos)
        << (directory ? "directory: " : "FIFO: ") << response;
  }
}

// A Ba frame with a 3-D fix at `latitude_mas`.
std::vector<uint8_t> fix_frame(int32_t latitude_mas) {
  std::vector<uint8_t> frame(MessageTable::total_length(msg::Ba));
  FrameWriter writer(frame);
  writer.begin_frame('B', 'a');
  for (int i = 0; i < 11; ++i) writer.put_byte(0);  // date, time, fraction
  writer.put_be(static_cast<uint32_t>(latitude_mas), 4);
  while (writer.position() < frame.size() - 4) writer.put_byte(0);
  writer.put_byte(kStatus3D);
  EXPECT_EQ(writer.end_frame(), frame.size());
  return frame;
}

// Ctrl+F6 asks for the visible list with the rate last used for it, as F1 does, and
// draws the plot at once: before any list its rings and what it waits for. The answer
// draws the sky plot; a later list redraws it.
TEST(Dispatcher, CtrlF6AsksForTheVisibleListAndItsAnswerDrawsTheSkyPlot) {
  Rig rig;
  rig.start();
  rig.type_line("vis 5");
  rig.port.sent.clear();
  rig.terminal.press_function_key(0x63);
  rig.run_until_keys_taken();
  EXPECT_EQ(rig.port.sent, bytes({0x40, 0x40, 0x42, 0x62, 0x05, 0x25, 0x0D, 0x0A}));
  EXPECT_NE(rig.row(18).find("* Sky Plot"), std::string::npos);
  EXPECT_NE(rig.row(1).find("No list yet", 40), std::string::npos) << rig.row(1);
  EXPECT_NE(rig.row(17).find(" Waiting for Bb", 40), std::string::npos) << rig.row(17);
  EXPECT_NE(rig.row(9).find('+', 40), std::string::npos) << "the rings are drawn";
  const std::string title_before = rig.row(18);

  std::vector<uint8_t> frame(MessageTable::total_length(msg::Bb));
  FrameWriter writer(frame);
  writer.begin_frame('B', 'b');
  writer.put_byte(1);  // one satellite
  // SVID 23, Doppler 0, elevation 45, azimuth 90, healthy.
  for (int v : {23, 0, 0, 45, 0, 90, 0}) writer.put_byte(static_cast<uint8_t>(v));
  while (writer.position() < frame.size() - 3) writer.put_byte(0);
  ASSERT_EQ(writer.end_frame(), frame.size());
  rig.port.feed(frame);
  rig.console.iterate();
  ASSERT_EQ(rig.console.model().visibility.count, 1);
  EXPECT_NE(rig.row(18).find("* Sky Plot "), std::string::npos);
  EXPECT_NE(rig.row(18), title_before) << "the activity mark moves on";
  EXPECT_NE(rig.row(17).find(" 1 in view"), std::string::npos) << rig.row(17);
  EXPECT_NE(rig.row(1).find("Live list", 40), std::string::npos) << rig.row(1);
}

// The track keeps its fixes while other pages are shown, and Ctrl+F7 shows them at once
// without asking the receiver for anything.
TEST(Dispatcher, CtrlF7ShowsTheFixesGatheredMeanwhile) {
  Rig rig;
  rig.start();
  for (int k = 0; k < 3; ++k) {
    rig.port.feed(fix_frame(171'000'000 + 100 * k));
    rig.console.iterate();
  }
  EXPECT_EQ(rig.console.model().fixes.count, 3);
  rig.port.sent.clear();
  rig.terminal.press_function_key(0x64);
  rig.run_until_keys_taken();
  EXPECT_TRUE(rig.port.sent.empty());
  EXPECT_NE(rig.row(16).find("3 fixes"), std::string::npos) << rig.row(16);
  rig.port.feed(fix_frame(171'000'400));
  rig.console.iterate();
  EXPECT_NE(rig.row(16).find("4 fixes"), std::string::npos) << rig.row(16);
  EXPECT_NE(rig.row(18).find("* Track / *"), std::string::npos);
}

TEST(Dispatcher, QAtAPromptEndsWithoutWritingTheFile) {
  Rig rig;
  rig.terminal.type("x\rq\r");
  EXPECT_FALSE(rig.console.start());
  EXPECT_TRUE(rig.console.finished());
  EXPECT_EQ(rig.console.exit_status(), 0);
  EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "GPS_DFLT.DTA"));
}

TEST(Dispatcher, APortAnswerCountsByItsFirstCharacter) {
  Rig rig;
  rig.start("12\r \r8\r");
  EXPECT_EQ(rig.console.state().serial_port, 0);
  EXPECT_EQ(rig.console.state().channel_count, 8);
}

TEST(Dispatcher, RunExecutesACommandFileWithPause) {
  Rig rig;
  rig.start();
  {
    std::ofstream f(rig.dir.path() / "Script.TXT");
    f << "pause 5\n@@Ba01\n";
  }
  const int64_t started = rig.clock.seconds;
  // Typed lower-cased; the file is found without regard to case.
  rig.type_line("run script.txt");
  for (int i = 0; i < 3; ++i) rig.console.iterate();
  EXPECT_TRUE(rig.port.sent.empty());
  for (int i = 0; i < 200 && rig.port.sent.empty(); ++i) rig.console.iterate();
  EXPECT_EQ(rig.port.sent.size(), 8u);
  EXPECT_GE(rig.clock.seconds - started, 4);
  for (int i = 0; i < 5; ++i) rig.console.iterate();
  EXPECT_FALSE(rig.console.state().command_file_active);
}

TEST(Dispatcher, RunOfAMissingFileSaysSo) {
  Rig rig;
  rig.start();
  rig.type_line("run nothing.txt");
  EXPECT_NE(rig.row(22).find("Could not open nothing.txt for reading."), std::string::npos);
}

// Only a regular file is run: a directory is refused by name, and a FIFO neither holds
// the console in open() nor runs.
TEST(Dispatcher, RunRefusesWhatIsNoRegularFile) {
  Rig rig;
  rig.start();
  std::filesystem::create_directory(rig.dir.path() / "adir");
  ASSERT_EQ(mkfifo((rig.dir.path() / "pipe").c_str(), 0600), 0);
  for (const char* name : {"adir", "pipe"}) {
    rig.type_line(std::string("run ") + name);
    EXPECT_NE(rig.row(22).find(std::string("Response: ") + name + " is not a regular file"),
              std::string::npos)
        << rig.console.screen().text();
    EXPECT_FALSE(rig.console.state().command_file_active) << name;
  }
  rig.type_line("@@Ba01");
  EXPECT_EQ(rig.port.sent.size(), 8u) << "the console goes on";
}

// `run` takes relative and absolute paths; the case-insensitive match and the extension
// rule apply to the last component, the directories are taken as typed.
TEST(Dispatcher, RunTakesRelativeAndAbsolutePaths) {
  Rig rig;
  rig.start();
  std::filesystem::create_directories(rig.dir.path() / "Scripts");
  std::filesystem::create_directories(rig.dir.path() / "caps.txt");
  std::ofstream(rig.dir.path() / "Scripts" / "M1.txt") << "@@Ba01\n";
  // Three mask-angle answers: a capture that plays for three receive steps.
  std::ofstream(rig.dir.path() / "caps.txt" / "Day.BIN")
      << "@@Ag\x0A\x2C\r\n@@Ag\x0A\x2C\r\n@@Ag\x0A\x2C\r\n";
  struct Case {
    std::string line;
    bool playback;
  };
  const Case cases[] = {
      {"run Scripts/m1.txt", false},
      {"RUN " + (rig.dir.path() / "Scripts" / "M1.TXT").string(), false},
      {"run caps.txt/day.bin", true},
  };
  for (const Case& c : cases) {
    rig.port.sent.clear();
    rig.type_line(c.line);
    EXPECT_TRUE(rig.console.state().command_file_active || !rig.port.sent.empty()) << c.line;
    EXPECT_EQ(rig.console.link().byte_playback, c.playback) << c.line;
    for (int i = 0; i < 10; ++i) rig.console.iterate();
    EXPECT_FALSE(rig.console.state().command_file_active) << c.line;
    EXPECT_EQ(rig.port.sent.size(), c.playback ? 0u : 8u) << c.line << "\n" << rig.row(22);
  }
  rig.type_line("run scripts/m1.txt");
  EXPECT_NE(rig.row(22).find("Could not open scripts/m1.txt for reading."), std::string::npos)
      << "directories keep their case";
}

// A command file that runs itself, directly or through another, ends when the files
// have started one another 16 times, with a message; the keyboard is the input again.
TEST(Dispatcher, CommandFilesThatRunEachOtherStopAtTheNestingLimit) {
  for (const char* first : {"loop.txt", "ping.txt"}) {
    Rig rig;
    rig.start();
    std::ofstream(rig.dir.path() / "loop.txt") << "run loop.txt\n";
    std::ofstream(rig.dir.path() / "ping.txt") << "@@Ba01\nrun pong.txt\n";
    std::ofstream(rig.dir.path() / "pong.txt") << "run ping.txt\n";
    rig.type_line(std::string("run ") + first);
    for (int i = 0; i < 500 && rig.console.state().command_file_active; ++i) {
      rig.console.iterate();
    }
    EXPECT_FALSE(rig.console.state().command_file_active) << first;
    EXPECT_NE(rig.row(22).find("not run: command files nested deeper than 16"), std::string::npos)
        << rig.console.screen().text();
    rig.port.sent.clear();
    rig.type_line("@@Bb05");
    EXPECT_EQ(rig.port.sent.size(), 8u) << first;
  }
}

// Esc ends a running command file, also in a pause; other keys typed meanwhile wait for
// its end, and the loop keeps sleeping while they wait.
TEST(Input, KeysTypedWhileACommandFileRunsAreShownAndRunAndEscEndsTheFile) {
  Rig rig;
  rig.start();
  std::ofstream(rig.dir.path() / "slow.txt") << "pause 30\n@@Bb05\n";
  rig.type_line("run slow.txt");
  for (int i = 0; i < 3; ++i) rig.console.iterate();
  rig.terminal.type("@@Bb07");
  const int64_t waited = rig.clock.waited_ms;
  for (int i = 0; i < 10; ++i) rig.console.iterate();
  EXPECT_TRUE(rig.terminal.keys.empty()) << "the keys are read";
  EXPECT_EQ(rig.row(19).substr(0, 21), "Enter Command: @@Bb07") << "and shown";
  EXPECT_GE(rig.clock.waited_ms - waited, 50) << "the loop sleeps in the pause";
  EXPECT_TRUE(rig.port.sent.empty());
  rig.terminal.type("\r");
  rig.console.iterate();
  const std::vector<uint8_t> bb07 = {0x40, 0x40, 0x42, 0x62, 0x07, 0x27, 0x0D, 0x0A};
  EXPECT_EQ(rig.port.sent, bb07) << "a completed line runs at once";
  EXPECT_TRUE(rig.console.state().command_file_active) << "and the file goes on";
  rig.terminal.type("mask");
  rig.terminal.keys.push_back(27);
  for (int i = 0; i < 6; ++i) rig.console.iterate();
  EXPECT_FALSE(rig.console.state().command_file_active);
  EXPECT_NE(rig.row(22).find("Response: slow.txt stopped by Esc."), std::string::npos)
      << rig.console.screen().text();
  EXPECT_EQ(rig.row(19).substr(0, 19), "Enter Command: mask") << "the typed line stays";
  for (int i = 0; i < 20; ++i) rig.console.iterate();
  EXPECT_EQ(rig.port.sent, bb07) << "nothing of the file";
}

// Cursor and editing keys (0 and their scan code) and Esc are not typed into the line.
TEST(Input, CursorKeysAndEscAreNotTyped) {
  Rig rig;
  rig.start();
  rig.terminal.type("@@Bb");
  for (int scan : {0x4B, 0x4D, 0x48, 0x50, 0x47, 0x4F, 0x53, 0x52}) {
    rig.terminal.press_function_key(scan);
  }
  rig.terminal.keys.push_back(27);
  rig.terminal.type("05\r");
  rig.run_until_keys_taken();
  const std::vector<uint8_t> bb05 = {0x40, 0x40, 0x42, 0x62, 0x05, 0x25, 0x0D, 0x0A};
  EXPECT_EQ(rig.port.sent, bb05);
}

TEST(Dispatcher, DosRedrawsTheScreenOrReportsTheError) {
  Rig rig;
  rig.start();
  rig.type_line("dos");
  EXPECT_EQ(rig.shell.runs, 1);
  rig.shell.error = "No such file or directory";
  rig.type_line("dos");
  EXPECT_NE(rig.row(22).find("Can't execute shell: No such file or directory"), std::string::npos);
}

// A mode answer with a value that has no name shows the label alone, not the text of
// the mode answered before.
TEST(Console, AModeAnswerWithoutANameShowsTheLabelAlone) {
  Rig rig;
  rig.start();
  rig.port.feed(bytes({0x40, 0x40, 0x43, 0x67, 0x01, 0x25, 0x0D, 0x0A}));  // Cg 01
  for (int i = 0; i < 3; ++i) rig.console.iterate();
  ASSERT_NE(rig.row(22).find("Response: Receiver in Position Fix Mode"), std::string::npos);
  rig.port.feed(bytes({0x40, 0x40, 0x43, 0x67, 0x02, 0x26, 0x0D, 0x0A}));  // Cg 02
  for (int i = 0; i < 3; ++i) rig.console.iterate();
  std::string line = rig.row(22);
  line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(line, "Response:");
  EXPECT_EQ(rig.console.model().receiver_mode.operating_mode, 1) << "the mode in force stays";
}

// Without a serial device the console keeps running: the response line names the device
// and the reason at once (no start-up waits, no scan), and so does every command that
// needs the port.
TEST(Console, WithoutASerialDeviceItKeepsRunningAndSaysWhy) {
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console(full_edition(), Platform{port, terminal, clock, shell, false}, dir.path());
  port.open_failure = "No such file or directory";
  terminal.type("\r\r");
  ASSERT_TRUE(console.start());
  EXPECT_LT(clock.waited_ms, 1000) << "no start-up waits on a port that is not open";
  EXPECT_NE(console.screen().row_text(22).find("Response: COM1 (/dev/test): No such file or "
                                               "directory"),
            std::string::npos)
      << console.screen().text();
  for (int i = 0; i < 20; ++i) console.iterate();
  EXPECT_EQ(port.calls, std::vector<std::string>{"open 0"}) << "no scan of a port that is not open";
  EXPECT_FALSE(console.link().receiver_needs_scan);

  terminal.type("vis 5\r");
  for (int i = 0; i < 20 && !terminal.keys.empty(); ++i) console.iterate();
  EXPECT_NE(console.screen().row_text(22).find(
                "Response: COM1 (/dev/test) is not open: No such file or directory"),
            std::string::npos)
      << console.screen().text();
  EXPECT_TRUE(port.sent.empty());
  EXPECT_FALSE(console.finished());
}

}  // namespace
}  // namespace rx
