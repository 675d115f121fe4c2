// The harness itself, with a shell script in place of the console: what it draws is read
// back from the terminal emulator, what it sends reaches the scripted receiver, the keys
// typed reach it, and its exit status and the terminal's state afterwards are seen.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

TEST(Harness, SeesScreenReceiverKeysAndExit) {
  const char* script =
      "printf '\\033[?1049h\\033[?25l\\033[19;1HEnter: \\342\\225\\220'\n"
      "printf '@@Ag\\n' > \"$RXCONSOLE_COM1\"\n"
      "IFS= read -r line\n"
      "printf '\\033[22;5HGot %s from %s' \"$line\" \"$(cat \"$RXCONSOLE_COM1\" & sleep 0.3; "
      "kill $! 2>/dev/null)\"\n"
      "sleep 0.3\n"
      "printf '\\033[?25h\\033[?1049l'\n"
      "exit 3\n";
  ConsoleSession session({.program = "/bin/sh", .arguments = {"-c", script}});
  ASSERT_TRUE(session.wait_for_text(19, "Enter: \u2550", 5s));
  EXPECT_EQ(session.cursor(), (std::pair<int, int>{9, 19}));
  EXPECT_FALSE(session.cursor_visible());
  EXPECT_TRUE(session.alternate_screen());
  EXPECT_EQ(session.receiver_read(5, 5s), text_bytes("@@Ag\n"));
  session.type("word\r");
  session.receiver_send(text_bytes("reply"));
  ASSERT_TRUE(session.wait_for_text(22, "    Got word from reply", 5s));
  EXPECT_EQ(session.wait_exit(5s), 3);
  EXPECT_EQ(session.terminal_restore_problems(), "");
  EXPECT_TRUE(session.ever_shown(22, "Got word"));
}

TEST(Harness, NoticesATerminalLeftUnrestored) {
  ConsoleSession session({.program = "/bin/sh",
                          .arguments = {"-c", "stty raw -echo; printf '\\033[?1049h\\033[?25l'"}});
  EXPECT_EQ(session.wait_exit(5s), 0);
  std::string problems = session.terminal_restore_problems();
  for (const char* expected : {"alternate screen", "cursor", "ICANON", "echo"}) {
    EXPECT_NE(problems.find(expected), std::string::npos) << expected << " in: " << problems;
  }
}

TEST(Harness, FramesCarryTheirChecksum) {
  // Examples of the wire format: "Ts" without payload, a typed Ba request.
  EXPECT_EQ(hex(frame("Ts")), "40 40 54 73 27 0D 0A");
  EXPECT_EQ(hex(frame("Ba", {0x01})), "40 40 42 61 01 22 0D 0A");
  EXPECT_EQ(position_frame({}).size(), 68u);
}

}  // namespace
}  // namespace rx::e2e
