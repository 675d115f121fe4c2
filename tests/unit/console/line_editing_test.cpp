// The command line as an editor: the cursor keys, Delete, Backspace and Ctrl-U edit the
// line where the cursor is; Up and Down bring back earlier lines, across runs. The echo
// and the line dispatched are what was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/key_map.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

std::vector<uint8_t> frame(char a, char b, uint8_t value) {
  std::vector<uint8_t> out{'@', '@'};
  out.push_back(static_cast<uint8_t>(a));
  out.push_back(static_cast<uint8_t>(b));
  out.push_back(value);
  out.push_back(static_cast<uint8_t>(a ^ b ^ value));
  out.push_back('\r');
  out.push_back('\n');
  return out;
}

struct Rig {
  explicit Rig(const std::filesystem::path& history = {})
      : console(full_edition(), Platform{port, terminal, clock, shell, true}, dir.path(), history) {
    terminal.type("\r\r");
    EXPECT_TRUE(console.start());
    port.feed(frame('A', 'g', 10));
    console.iterate();
    port.sent.clear();
  }
  // Keys: text as typed, and the cursor keys by scan code.
  Rig& type(const std::string& text) {
    terminal.type(text);
    return settle();
  }
  Rig& key(uint8_t scan) {
    terminal.press_function_key(scan);
    return settle();
  }
  Rig& settle() {
    for (int i = 0; i < 1000 && !terminal.keys.empty(); ++i) console.iterate();
    return *this;
  }
  std::string command_row() {
    std::string text = console.screen().row_text(19);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int cursor_column() { return console.screen().cursor_column(); }

  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

TEST(LineEditing, CursorKeysDeleteBackspaceAndCtrlUEditWhereTheCursorIs) {
  Rig rig;
  rig.type("mas 1");
  EXPECT_EQ(rig.cursor_column(), 21);
  rig.key(kScanLeft).key(kScanLeft).type("k");
  EXPECT_EQ(rig.command_row(), "Enter Command: mask 1");
  EXPECT_EQ(rig.cursor_column(), 20);
  rig.key(kScanHome).key(kScanDelete).type("M");
  EXPECT_EQ(rig.command_row(), "Enter Command: Mask 1");
  EXPECT_EQ(rig.cursor_column(), 17);
  rig.key(kScanEnd).type("2");
  rig.key(kScanRight);                             // at the end already
  rig.key(kScanLeft).key(kScanLeft).type("\x08");  // removes the blank before "12"
  EXPECT_EQ(rig.command_row(), "Enter Command: Mask12");
  rig.type(" ");
  EXPECT_EQ(rig.command_row(), "Enter Command: Mask 12");
  rig.key(kScanHome).type("\x08").key(kScanLeft);  // nothing before the start
  EXPECT_EQ(rig.cursor_column(), 16);
  rig.key(kScanEnd).type("\r");
  EXPECT_EQ(rig.port.sent, frame('A', 'g', 12)) << "the line as edited";
  EXPECT_EQ(rig.console.input().line_as_given, "Mask 12\r") << "and as typed";
  EXPECT_EQ(rig.command_row(), "Enter Command:");

  rig.port.sent.clear();
  rig.type("quit now");
  rig.terminal.keys.push_back(kKeyClearLine);
  rig.settle();
  EXPECT_EQ(rig.command_row(), "Enter Command:");
  EXPECT_EQ(rig.cursor_column(), 16);
  rig.type("\r");
  EXPECT_FALSE(rig.console.finished());
  EXPECT_TRUE(rig.port.sent.empty());
}

TEST(LineEditing, EditingAcrossTheWrapOfTheTwoRows) {
  Rig rig;
  const std::string first(64, 'a');  // columns 16..79 of the first row
  rig.type(first + "bc");
  EXPECT_EQ(rig.console.screen().row_text(20).substr(0, 2), "bc");
  rig.key(kScanHome).type("@");
  // Everything moves on by one: the last "a" goes to the second row.
  EXPECT_EQ(rig.command_row(), "Enter Command: @" + first.substr(0, 63));
  EXPECT_EQ(rig.console.screen().row_text(20).substr(0, 4), "abc ");
  rig.key(kScanLeft).key(kScanDelete);
  EXPECT_EQ(rig.command_row(), "Enter Command: " + first);
  EXPECT_EQ(rig.console.screen().row_text(20).substr(0, 3), "bc ");
}

TEST(LineEditing, UpAndDownRecallTheLinesAsTypedAcrossRuns) {
  TempDir state;
  const std::filesystem::path history = state.path() / "rxconsole" / "history";
  {
    Rig rig(history);
    rig.type("MASK 12\r").type("pos 1\r").type("\r");  // an empty line is not kept
    rig.type("pos 1\r");                               // nor the same line twice
    rig.terminal.press_function_key(0x3B);             // nor a function key
    rig.settle();
    rig.type("mas");
    rig.key(kScanUp);
    EXPECT_EQ(rig.command_row(), "Enter Command: pos 1");
    rig.key(kScanUp);
    EXPECT_EQ(rig.command_row(), "Enter Command: MASK 12");
    rig.key(kScanUp);
    EXPECT_EQ(rig.command_row(), "Enter Command: MASK 12");
    rig.key(kScanDown).key(kScanDown);
    EXPECT_EQ(rig.command_row(), "Enter Command: mas") << "back to the line being typed";
    EXPECT_EQ(rig.cursor_column(), 19);
  }
  Rig next_run(history);
  next_run.key(kScanUp).key(kScanUp);
  EXPECT_EQ(next_run.command_row(), "Enter Command: MASK 12");
  next_run.key(kScanLeft).key(kScanLeft).key(kScanDelete).type("5\r");
  EXPECT_EQ(next_run.port.sent, frame('A', 'g', 52)) << "a recalled line is edited and sent";
  next_run.key(kScanUp);
  EXPECT_EQ(next_run.command_row(), "Enter Command: MASK 52");
}

TEST(LineEditing, PromptsTakeTheEditorFromTheirOwnColumn) {
  Rig rig;
  rig.terminal.press_function_key(0x44);  // F10: the event description prompt
  rig.settle();
  rig.type("frst fix").key(kScanHome).key(kScanRight).type("i");
  EXPECT_EQ(rig.command_row(), "Enter Event Description: first fix");
  EXPECT_EQ(rig.cursor_column(), 28);
  rig.type("\r");
  EXPECT_FALSE(rig.console.state().event_description_pending);
  rig.key(kScanUp);
  EXPECT_EQ(rig.command_row(), "Enter Command:") << "descriptions are not command lines";
}

}  // namespace
}  // namespace rx
