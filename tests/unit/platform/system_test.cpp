// The system clock, the quit signals and the command processor of the keyword `dos`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "pty_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::now_ms;
using rx::testing::ScopedEnv;

using rx::testing::TempDir;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SystemClock, LocalTimeIsTheCalendarClockInLocalTimeWithTheFractionOfTheSecond) {
  auto clock = make_system_clock();
  // Read between two looks at the calendar clock that fall in the same second, so that a
  // minute or a midnight passing during the reads cannot make the fields disagree.
  auto realtime_seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  time_t before = 0;
  time_t after = 1;
  LocalTime now{};
  int64_t seconds = 0;
  for (int attempt = 0; attempt < 100 && before != after; ++attempt) {
    before = realtime_seconds();
    now = clock->local_time();
    seconds = clock->calendar_seconds();
    after = realtime_seconds();
  }
  ASSERT_EQ(before, after);
  // The calendar clock may be read from the coarse clock, a tick behind.
  EXPECT_LE(std::abs(seconds - static_cast<int64_t>(before)), 1);

  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.month, local.tm_mon + 1);
  EXPECT_EQ(now.day, local.tm_mday);
  EXPECT_EQ(now.hour, local.tm_hour);
  EXPECT_EQ(now.minute, local.tm_min);
  EXPECT_GE(now.second, local.tm_sec);
  EXPECT_LT(now.second, local.tm_sec + 1.0);  // the same second, with its fraction
}

TEST(SystemClock, WaitReadableEndsOnInputOrTimeOutAndSkipsClosedDescriptors) {
  auto clock = make_system_clock();
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);

  int64_t start = now_ms();
  EXPECT_FALSE(clock->wait_readable({-1, pipe_fds[0]}, 60));
  EXPECT_GE(now_ms() - start, 55);

  ASSERT_EQ(write(pipe_fds[1], "k", 1), 1);
  start = now_ms();
  EXPECT_TRUE(clock->wait_readable({-1, pipe_fds[0]}, 5000));
  EXPECT_LT(now_ms() - start, 1000);

  // A descriptor that is not open must not end every wait at once.
  int stale = dup(pipe_fds[0]);
  ::close(stale);
  start = now_ms();
  EXPECT_FALSE(clock->wait_readable({stale}, 60));
  EXPECT_GE(now_ms() - start, 55);

  const int64_t before_us = clock->monotonic_microseconds();
  EXPECT_FALSE(clock->wait_readable({}, 20));
  EXPECT_GE(clock->monotonic_microseconds() - before_us, 19'000);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// RXCONSOLE_TEST_SECOND_MS shortens the seconds waited out to its milliseconds of the
// monotonic clock; a value it does not take leaves the calendar's whole seconds.
TEST(SystemClock, TheTestSecondLengthShortensTheSecondsWaitedOut) {
  struct Case {
    const char* value;
    int64_t second_us;  // 0: whole calendar seconds
  };
  for (const Case& c :
       {Case{"250", 250'000}, Case{"1", 1'000}, Case{"1000", 1'000'000}, Case{nullptr, 0},
        Case{"", 0}, Case{"0", 0}, Case{"1001", 0}, Case{"25x", 0}, Case{"-5", 0}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    testing::ScopedEnv env(kTestSecondVariable, c.value);
    std::unique_ptr<Clock> clock = make_system_clock();
    const int64_t before_us = clock->monotonic_microseconds();
    const int64_t before_s = clock->calendar_seconds();
    const Clock::SecondsWait wait = clock->begin_seconds_wait(3);
    if (c.second_us > 0) {
      EXPECT_GE(wait.until, before_us + 3 * c.second_us);
      EXPECT_LE(wait.until, clock->monotonic_microseconds() + 3 * c.second_us);
    } else {
      EXPECT_GE(wait.until, before_s + 3);
      EXPECT_LE(wait.until, clock->calendar_seconds() + 3);
      EXPECT_FALSE(clock->seconds_wait_over(wait));
    }
  }
  // A short second is waited out in full, and no longer than about that.
  testing::ScopedEnv env(kTestSecondVariable, "20");
  std::unique_ptr<Clock> clock = make_system_clock();
  const int64_t start = clock->monotonic_microseconds();
  clock->wait_seconds(2);
  EXPECT_GE(clock->monotonic_microseconds() - start, 40'000);
}

TEST(QuitSignals, ASignalIsNotedAndEndsAWaitAtOnce) {
  install_quit_signals();
  EXPECT_EQ(quit_signal_received(), 0);

  // SIGTERM arriving during a long wait: the wait returns at once.
  itimerval timer{};
  timer.it_value.tv_usec = 50'000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  struct sigaction alarm_to_term {};
  alarm_to_term.sa_handler = [](int) { raise(SIGTERM); };
  sigemptyset(&alarm_to_term.sa_mask);
  sigaction(SIGALRM, &alarm_to_term, nullptr);
  auto clock = make_system_clock();
  const int64_t start = now_ms();
  EXPECT_FALSE(clock->wait_readable({}, 5000));
  EXPECT_LT(now_ms() - start, 2000);
  EXPECT_EQ(quit_signal_received(), SIGTERM);

  raise(SIGHUP);
  EXPECT_EQ(quit_signal_received(), SIGHUP);
  raise(SIGINT);
  EXPECT_EQ(quit_signal_received(), SIGINT);

  // A receiver end that is gone gives a write error, not the end of the program.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  EXPECT_EQ(write(pipe_fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(pipe_fds[1]);

  // A record file at the file-size limit gives a write error too.
  struct sigaction file_size {};
  sigaction(SIGXFSZ, nullptr, &file_size);
  EXPECT_EQ(file_size.sa_handler, SIG_IGN);
}

// Runs the command processor with stdout sent to a file; returns its result.
std::string run_shell_capturing_stdout(const std::string& stdout_file) {
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int out = open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  ::close(out);
  std::string result = make_system_shell()->run_command_processor();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return result;
}

TEST(SystemShell, RunsComspecAloneAfterClearingTheScreenWithOrdinarySignals) {
  TempDir dir;
  const std::string report = dir.file("report");
  const std::string program = dir.file("command");
  // The processor notes its arguments and which signals it ignores (SigIgn is a mask
  // of bit n-1 per signal n: SIGINT 2, SIGQUIT 3, SIGPIPE 13, SIGXFSZ 25).
  std::ofstream(program) << "#!/bin/sh\necho \"$#\" >" << report
                         << "\ngrep SigIgn /proc/self/status >>" << report << "\n";
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);

  install_quit_signals();
  ScopedEnv comspec("COMSPEC", program);
  const std::string screen = dir.file("screen");
  EXPECT_EQ(run_shell_capturing_stdout(screen), "");
  EXPECT_EQ(read_file(screen), "\033[H\033[2J");
  const std::string noted = read_file(report);
  ASSERT_EQ(noted.substr(0, 2), "0\n") << noted;
  const unsigned long ignored = std::stoul(noted.substr(noted.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & ((1ul << (SIGINT - 1)) | (1ul << (SIGQUIT - 1)) | (1ul << (SIGPIPE - 1)) |
                       (1ul << (SIGXFSZ - 1))),
            0ul)
      << noted;

  // The console's own handling of Ctrl-C is back once the processor has ended.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_IGN);
  EXPECT_NE(now.sa_handler, SIG_DFL);
}

TEST(SystemShell, ReportsWhyTheProcessorCouldNotStart) {
  TempDir dir;
  const std::string not_executable = dir.file("plain");
  std::ofstream(not_executable) << "echo hello\n";
  struct Case {
    std::string comspec;
    std::string shell;
    std::string expected;
  };
  const Case cases[] = {
      {dir.file("missing"), "/bin/true", "No such file or directory"},
      {not_executable, "/bin/true", "Permission denied"},
      {"", "/bin/true", ""},                                         // $SHELL when no COMSPEC
      {"", dir.file("missing-shell"), "No such file or directory"},  // and its failure
      {"no-such-command-processor", "/bin/true", "No such file or directory"},  // searched in PATH
  };
  for (const Case& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(run_shell_capturing_stdout(dir.file("screen")), c.expected) << c.comspec;
  }
}

}  // namespace
}  // namespace rx
