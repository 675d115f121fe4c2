// The ncurses terminal in a pseudo-terminal: a child process runs it as a console
// would, and the test plays the user's terminal emulator on the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"
#include "pty_fixture.h"

namespace rx {
namespace {

using rx::testing::now_ms;
using rx::testing::Pty;

// The image the child shows: a frame line, a framed row with text, the cursor on row 3.
CellGrid test_image(bool changed) {
  CellGrid cells{};
  for (int c = 0; c < kScreenWidth; ++c) cells[0][c] = Cell{205, kYellow, kBlue};
  cells[1][0] = Cell{186, kYellow, kBlue};
  cells[1][kScreenWidth - 1] = Cell{186, kYellow, kBlue};
  cells[0][40] = Cell{202, kYellow, kBlue};
  const std::string text = "hello";
  for (size_t i = 0; i < text.size(); ++i) cells[1][2 + i] = Cell{uint8_t(text[i]), kWhite, kBlack};
  if (changed) cells[1][3] = Cell{'Z', kLightRed, kBlack};
  return cells;
}

// Runs the real terminal in a child whose terminal is the slave of a pty. Commands over
// a pipe: 'a' shows the first image, 'b' the changed one, 's' suspends and 'r' resumes
// the terminal, 't' is a fatal error, 'x' an exit without shutdown, 'q' ends; every key
// code read goes back over a second pipe, and each command is acknowledged with '!'.
constexpr int kExitOnHangUp = 7;  // the child saw its terminal hang up

class TerminalUnderTest {
 public:
  TerminalUnderTest(const char* term, int columns, int rows) {
    if (!pty_.ok() || pipe(commands_) != 0 || pipe(reports_) != 0) return;
    set_size(columns, rows);
    child_ = fork();
    if (child_ == 0) run_child(term);
    ::close(commands_[0]);
    ::close(reports_[1]);
  }

  ~TerminalUnderTest() {
    if (child_ > 0) {
      command('q');
      const int64_t deadline = now_ms() + 3000;
      int status = 0;
      while (waitpid(child_, &status, WNOHANG) == 0) {
        drain_output(20);
        if (now_ms() > deadline) {
          kill(child_, SIGKILL);
          waitpid(child_, &status, 0);
          break;
        }
      }
    }
    ::close(commands_[1]);
    ::close(reports_[0]);
  }

  bool started() const { return child_ > 0; }

  // Sends a command after which the child does not answer; returns all output until the
  // child has ended, and its wait status.
  std::string command_ending_the_child(char c, int& status) {
    drain_output(0);
    std::string out;
    if (::write(commands_[1], &c, 1) != 1) return out;
    const int64_t deadline = now_ms() + 3000;
    while (waitpid(child_, &status, WNOHANG) == 0 && now_ms() < deadline) out += drain_output(20);
    out += drain_output(0);
    child_ = -1;
    return out;
  }

  // The user's terminal goes away (its window closed); returns the child's wait status
  // once it has ended, or -1 when it is still running after 3 s.
  int hang_up() {
    pty_.close_master();
    const int64_t deadline = now_ms() + 3000;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (now_ms() > deadline) return -1;
      ::poll(nullptr, 0, 20);
    }
    child_ = -1;
    return status;
  }

  void set_size(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(pty_.master(), TIOCSWINSZ, &size);
  }

  // Sends a command and returns what the terminal wrote while carrying it out.
  std::string command(char c) {
    drain_output(0);
    if (::write(commands_[1], &c, 1) != 1) return {};
    std::string out = wait_report('!');
    return out + drain_output(100);
  }

  void type(const std::string& bytes) {
    pty_.send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  // Key codes reported by the child until n have come or the time-out passes.
  std::vector<int> keys(size_t n, int timeout_ms = 10000) {
    const int64_t deadline = now_ms() + timeout_ms;
    while (keys_.size() < n && now_ms() < deadline) {
      drain_output(0);
      read_reports(50);
    }
    return keys_;
  }

  // Output until `text` has appeared (or the time-out), all of it.
  std::string output_until(const std::string& text, int timeout_ms = 10000) {
    std::string seen;
    const int64_t deadline = now_ms() + timeout_ms;
    while (seen.find(text) == std::string::npos && now_ms() < deadline) {
      seen += drain_output(50);
    }
    return seen;
  }

 private:
  [[noreturn]] void run_child(const char* term) {
    ::close(commands_[1]);
    ::close(reports_[0]);
    // As a console whose terminal's foreground is another process group (a shell it
    // started): a hang-up of the terminal sends it no signal.
    std::signal(SIGHUP, SIG_IGN);
    ::close(pty_.master());  // the user's side is the test's alone
    setsid();
    const int slave = open(pty_.slave_path().c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    ::close(slave);
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    {
      auto terminal = make_ncurses_terminal();
      auto clock = make_system_clock();
      CellGrid image = test_image(false);
      bool cursor_visible = true;
      // Nothing is drawn before the first command, so that the test, which reads the
      // output of each command, sees the first image whole however late it starts.
      bool commanded = false;
      for (bool running = true; running;) {
        if (terminal->hung_up()) {
          terminal->shutdown();
          _exit(kExitOnHangUp);
        }
        clock->wait_readable({commands_[0], terminal->input_fd()}, 50);
        while (terminal->key_waiting()) report(std::to_string(terminal->read_key()) + " ");
        pollfd entry{commands_[0], POLLIN, 0};
        if (poll(&entry, 1, 0) == 1) {
          char c = 'q';
          if (::read(commands_[0], &c, 1) != 1) c = 'q';
          if (c == 'a' || c == 'b') {
            image = test_image(c == 'b');
            cursor_visible = c == 'a';
          }
          if (c == 's') terminal->suspend();
          if (c == 'r') terminal->resume();
          if (c == 't') std::terminate();  // a fatal error
          if (c == 'x') std::exit(0);      // an exit that forgets the terminal
          commanded = true;
          terminal->render(ScreenImage{image, 16, 3, cursor_visible});
          if (c == 'q') {
            terminal->shutdown();
            running = false;
          }
          report("!");
        } else if (commanded) {
          terminal->render(ScreenImage{image, 16, 3, cursor_visible});
        }
      }
    }
    _exit(0);
  }

  void report(const std::string& text) {
    if (::write(reports_[1], text.data(), text.size()) < 0) _exit(3);
  }

  void read_reports(int timeout_ms) {
    pollfd entry{reports_[0], POLLIN, 0};
    if (poll(&entry, 1, timeout_ms) != 1) return;
    char buffer[256];
    const ssize_t n = ::read(reports_[0], buffer, sizeof buffer);
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '!') {
        ++acknowledged_;
      } else if (buffer[i] == ' ') {
        keys_.push_back(std::atoi(number_.c_str()));
        number_.clear();
      } else {
        number_ += buffer[i];
      }
    }
  }

  // Waits for the child's acknowledgement; returns what the terminal wrote meanwhile.
  std::string wait_report(char) {
    const int expected = acknowledged_ + 1;
    const int64_t deadline = now_ms() + 10000;
    std::string out;
    while (acknowledged_ < expected && now_ms() < deadline) {
      out += drain_output(0);
      read_reports(20);
    }
    return out;
  }

  // Reads the terminal's output until it has been quiet for quiet_ms.
  std::string drain_output(int quiet_ms) {
    std::string out;
    for (;;) {
      char buffer[4096];
      const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, n);
        continue;
      }
      // EIO once the child has closed its terminal.
      if (n == 0 || errno != EAGAIN || quiet_ms == 0) return out;
      pollfd entry{pty_.master(), POLLIN, 0};
      if (poll(&entry, 1, quiet_ms) != 1 || (entry.revents & POLLIN) == 0) return out;
    }
  }

  Pty pty_;
  int commands_[2] = {-1, -1};
  int reports_[2] = {-1, -1};
  pid_t child_ = -1;
  int acknowledged_ = 0;
  std::vector<int> keys_;
  std::string number_;
};

TEST(NcursesTerminal, FunctionKeysWorkWhateverTermSays) {
  // vt100's terminal description knows F1..F4 only, and no modified keys.
  TerminalUnderTest terminal("vt100", 80, 25);
  ASSERT_TRUE(terminal.started());
  terminal.command('a');
  terminal.type("a\r\033[1;2P\033[15;5~\033[1;3Q\033[21~\033OP");
  usleep(100'000);
  terminal.type("\033");  // Esc, then 1: F1 for terminals that keep F1 for themselves
  usleep(100'000);
  terminal.type("1\177");
  // The Esc alone is also given as Esc (which the command line ignores).
  const std::vector<int> expected = {'a', 13,   0, 0x54, 0,  0x62, 0,    0x69,
                                     0,   0x44, 0, 0x3B, 27, 0,    0x3B, 8};
  EXPECT_EQ(terminal.keys(expected.size()), expected);
}

TEST(NcursesTerminal, DrawsTheImageThenOnlyTheCellsThatChanged) {
  TerminalUnderTest terminal("xterm-256color", 80, 25);
  ASSERT_TRUE(terminal.started());
  std::string first = terminal.command('a');
  if (first.find("hello") == std::string::npos) first += terminal.output_until("hello");
  EXPECT_NE(first.find("\u2550\u2550\u2550"), std::string::npos) << "frame as box drawing";
  EXPECT_NE(first.find("\u2551"), std::string::npos);
  EXPECT_NE(first.find("\u2569"), std::string::npos);
  EXPECT_NE(first.find("hello"), std::string::npos);

  const std::string second = terminal.command('b');
  EXPECT_NE(second.find('Z'), std::string::npos) << second;
  EXPECT_NE(second.find("\033[?25l"), std::string::npos) << "cursor hidden";
  EXPECT_LT(second.size(), 64u) << "only the changed cell is drawn again";
  EXPECT_EQ(second.find("\u2550"), std::string::npos);

  EXPECT_EQ(terminal.command('b'), "") << "an unchanged image draws nothing";
}

// On a terminal without colours the frame and the text are plain; only the cell that
// another colour marks (the light red one) is drawn bold.
TEST(NcursesTerminal, WithoutColoursOnlyWhatColourMarksStandsOut) {
  TerminalUnderTest terminal("vt100", 80, 25);
  ASSERT_TRUE(terminal.started());
  std::string first = terminal.command('a');
  if (first.find("hello") == std::string::npos) first += terminal.output_until("hello");
  ASSERT_NE(first.find("hello"), std::string::npos) << first;
  auto marked = [](const std::string& out) {
    for (const char* sgr : {"\033[1m", "\033[7m", "\033[0;1m", "\033[0;7m", ";1m", ";7m"}) {
      if (out.find(sgr) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_FALSE(marked(first)) << "frame and text drawn plain";
  std::string second = terminal.command('b');
  if (second.find('Z') == std::string::npos) second += terminal.output_until("Z");
  EXPECT_TRUE(marked(second)) << second;
}

TEST(NcursesTerminal, TooSmallATerminalShowsANoticeUntilItIsLargeEnough) {
  TerminalUnderTest terminal("xterm-256color", 60, 20);
  ASSERT_TRUE(terminal.started());
  const std::string small = terminal.command('a');
  // The notice is wrapped at word boundaries to the terminal's width.
  for (const char* words : {"needs a terminal of at least 80 x 25; this one", "is 60 x 20"}) {
    EXPECT_NE(small.find(words), std::string::npos) << words << "\n" << small;
  }
  EXPECT_EQ(small.find("\u2550"), std::string::npos);

  // The window is made larger: the whole image appears.
  terminal.set_size(100, 30);
  const std::string large = terminal.output_until("hello");
  EXPECT_NE(large.find("\u2550\u2550\u2550"), std::string::npos);
  EXPECT_NE(large.find("hello"), std::string::npos);
}

TEST(NcursesTerminal, HandsTheTerminalToTheShellAndTakesItBackWithAFullRedraw) {
  TerminalUnderTest terminal("xterm-256color", 80, 25);
  ASSERT_TRUE(terminal.started());
  terminal.command('a');
  const std::string suspended = terminal.command('s');
  EXPECT_NE(suspended.find("\033[?1049l"), std::string::npos) << "normal screen for the shell";
  EXPECT_EQ(terminal.command('b'), "") << "nothing is drawn while the shell runs";

  std::string resumed = terminal.command('r');
  // On a loaded machine the redraw may still be on its way.
  if (resumed.find("hello") == std::string::npos) resumed += terminal.output_until("hello");
  EXPECT_NE(resumed.find("\033[?1049h"), std::string::npos);
  EXPECT_NE(resumed.find("\u2550\u2550\u2550"), std::string::npos) << "the whole image again";
  EXPECT_NE(resumed.find("hello"), std::string::npos);
}

TEST(NcursesTerminal, SaysWhenItsTerminalHasHungUp) {
  TerminalUnderTest t("xterm-256color", 80, 25);
  ASSERT_TRUE(t.started());
  t.command('a');
  const int status = t.hang_up();
  ASSERT_NE(status, -1) << "the terminal did not notice the hang-up";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitOnHangUp);
}

TEST(NcursesTerminal, FatalErrorsAndForgottenExitsRestoreTheTerminal) {
  struct Case {
    char command;
    bool aborted;
  };
  for (const Case& c : {Case{'t', true}, Case{'x', false}}) {
    TerminalUnderTest terminal("xterm-256color", 80, 25);
    ASSERT_TRUE(terminal.started());
    terminal.command('a');
    int status = 0;
    const std::string out = terminal.command_ending_the_child(c.command, status);
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos) << c.command;
    EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, c.aborted) << c.command;
  }
}

}  // namespace
}  // namespace rx
