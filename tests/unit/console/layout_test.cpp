// The screens of the start-up, as 80 x 25 text.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "console/console.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::expect_golden_file;
using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

struct Rig {
  explicit Rig(const Edition& edition)
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {}
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

// Runs the start-up with `answers` typed one line at a time, each when the console
// waits for a key, and keeps the screen as it was at each of those waits.
std::vector<std::string> screens_at_prompts(Rig& rig, std::vector<std::string> answers) {
  std::vector<std::string> screens;
  rig.clock.on_wait = [&](int) {
    if (!rig.terminal.keys.empty() || answers.empty()) return;
    if (rig.console.screen().row_text(19).find("Comm. Port") == std::string::npos &&
        rig.console.screen().row_text(19).find("Channel") == std::string::npos) {
      return;
    }
    screens.push_back(rig.console.screen().text());
    rig.terminal.type(answers.front());
    answers.erase(answers.begin());
  };
  rig.console.start();
  rig.clock.on_wait = nullptr;
  return screens;
}

TEST(Layout, PromptsAndTheEmptyLayout) {
  // The port prompt shows what COM1 and COM2 are on this machine.
  rx::testing::ScopedEnv com1("RXCONSOLE_COM1", "/dev/ttyUSB0");
  rx::testing::ScopedEnv com2("RXCONSOLE_COM2", "/dev/ttyS1");
  Rig rig(full_edition());
  std::vector<std::string> screens = screens_at_prompts(rig, {"\r", "\r"});
  ASSERT_EQ(screens.size(), 2u);
  expect_golden_file("core/port_prompt.txt", screens[0]);
  expect_golden_file("core/channel_prompt.txt", screens[1]);
  // After the start-up: the banner, an empty right pane, the command prompt.
  expect_golden_file("core/after_start_up.txt", rig.console.screen().text());
}

TEST(Layout, ABadAnswerIsAskedForAgain) {
  Rig rig(full_edition());
  std::vector<std::string> screens = screens_at_prompts(rig, {"x\r", "q\r"});
  ASSERT_EQ(screens.size(), 2u);
  // Row 19 of the screen at the second prompt.
  size_t row19 = 0;
  for (int i = 1; i < 19; ++i) row19 = screens[1].find('\n', row19) + 1;
  EXPECT_EQ(screens[1].substr(row19, 57),
            "Re-enter Comm. Port (1/2) <return>, 1 default, 'q' quit: ");
  EXPECT_TRUE(rig.console.finished());
}

TEST(Layout, TheSixChannelProgramHasNoChannelPrompt) {
  Rig rig(six_channel_edition());
  std::vector<std::string> screens = screens_at_prompts(rig, {"\r", "\r"});
  EXPECT_EQ(screens.size(), 1u);
  expect_golden_file("core/six_channel_after_start_up.txt", rig.console.screen().text());
}

}  // namespace
}  // namespace rx
