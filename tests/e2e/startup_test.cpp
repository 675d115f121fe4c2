// Start-up as the operator and the receiver see it: the two prompts with their defaults
// and second asks, leaving at a prompt, the frames that bring the receiver up, the
// six-channel program, and ending by signal.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

// One answer typed at a start-up prompt and the command line that must follow it.
struct Answer {
  std::string keys;
  std::string_view next_prompt;  // empty: the prompts are over
};

struct PromptCase {
  const char* name;
  std::vector<Answer> answers;
  bool receiver_on_com2;
  const char* dop_request;  // F2 asks for the DOP table of the channel count chosen
  const char* com_response;
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.name;
}

class StartupPrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(StartupPrompts, ChoosePortAndChannelCount) {
  const PromptCase& c = GetParam();
  SessionOptions options;
  options.receiver_on_com2 = c.receiver_on_com2;
  ConsoleSession s(options);

  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  EXPECT_EQ(s.row_trimmed(kCommandRow), std::string(kPortPrompt.substr(0, kPortPrompt.size() - 1)));
  // The prompt's text may arrive before the cursor's move: wait for the move.
  const std::pair<int, int> after_prompt{static_cast<int>(kPortPrompt.size()) + 1, kCommandRow};
  s.wait_for_screen([&] { return s.cursor() == after_prompt; }, 5s);
  EXPECT_EQ(s.cursor(), after_prompt) << "typing starts right after the prompt";
  std::string_view shown = kPortPrompt;
  for (const Answer& a : c.answers) {
    s.type(a.keys);
    if (a.next_prompt.empty()) break;
    if (a.next_prompt == shown) {
      // An ignored answer: the same prompt waits for another line.
      s.run_for(400ms);
      ASSERT_TRUE(s.row(kCommandRow).starts_with(shown)) << "after answer '" << a.keys << "'";
    } else {
      ASSERT_TRUE(
          s.wait_for_screen([&] { return s.row(kCommandRow).starts_with(a.next_prompt); }, 5s))
          << "after answer '" << a.keys << "' expected: " << a.next_prompt;
      shown = a.next_prompt;
    }
  }
  ASSERT_NO_FATAL_FAILURE(finish_link(s));

  s.press(kF2);
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(frame(c.dop_request, {0x00})));
  EXPECT_TRUE(s.wait_for_text(18, "* DOP Table Status", 3s));
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, c.com_response, 3s));
}

INSTANTIATE_TEST_SUITE_P(E2e, StartupPrompts,
                         ::testing::Values(PromptCase{"EnterTakesTheDefaults",
                                                      {{"\r", kChannelPrompt}, {"\r", ""}},
                                                      false,
                                                      "Bc",
                                                      "Response: Comport = 1"},
                                           PromptCase{"OnlyTheFirstCharacterCounts",
                                                      {{"12\r", kChannelPrompt}, {"86\r", ""}},
                                                      false,
                                                      "Ec",
                                                      "Response: Comport = 1"},
                                           PromptCase{"SecondPortAndEightChannels",
                                                      {{"2\r", kChannelPrompt}, {"8\r", ""}},
                                                      true,
                                                      "Ec",
                                                      "Response: Comport = 2"},
                                           PromptCase{"BadAnswersAreAskedAgain",
                                                      {{"x\r", kPortReprompt},
                                                       {"2x\r", kChannelPrompt},
                                                       {"7\r", kChannelReprompt},
                                                       {"6\r", ""}},
                                                      true,
                                                      "Bc",
                                                      "Response: Comport = 2"},
                                           PromptCase{"LinesWithALeadingBlankAreIgnored",
                                                      {{" 2\r", kPortPrompt},
                                                       {"1\r", kChannelPrompt},
                                                       {" 8\r", kChannelPrompt},
                                                       {"\r", ""}},
                                                      false,
                                                      "Bc",
                                                      "Response: Comport = 1"}),
                         CaseName());

// The regions are drawn before the first prompt: the double-lined frame of the two panes
// and the command area, and the response line with the default data file's notice.
TEST(E2eStartup, FirstScreenShowsTheRegions) {
  ConsoleSession s;
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  std::string horizontal = "\u2550";
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(s.cell(39, row), "\u2551") << "row " << row;
    EXPECT_EQ(s.row(row).substr(s.row(row).find("\u2551") + 3), std::string(41, ' '))
        << "the right pane is empty, row " << row;
  }
  std::string row18;
  for (int i = 0; i < 38; ++i) row18 += horizontal;
  row18 += "\u2569";
  for (int i = 0; i < 40; ++i) row18 += horizontal;
  EXPECT_EQ(s.row_trimmed(18), row18);
  std::string row21;
  for (int i = 0; i < 79; ++i) row21 += horizontal;
  EXPECT_EQ(s.row_trimmed(21), row21);
  // Below the port prompt: what COM1 and COM2 are.
  EXPECT_EQ(s.row_trimmed(20), "COM1 = " + s.com1_device() + ", COM2 = " + s.com2_device());
  EXPECT_EQ(s.row_trimmed(kResponseRow), "Response: No default data file available.");
  EXPECT_EQ(s.row_trimmed(23), "");
  EXPECT_EQ(s.row_trimmed(25), "");
}

// "q" (in either case) at a prompt leaves at once: status 0, no default data file, the
// receiver never contacted, the terminal given back as it was.
struct QuitCase {
  const char* name;
  std::vector<std::string> answers;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << c.name;
}

class StartupQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(StartupQuit, LeavesWithoutTouchingAnything) {
  ConsoleSession s;
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  for (size_t i = 0; i < GetParam().answers.size(); ++i) {
    if (i > 0) {
      ASSERT_TRUE(s.wait_for_screen(
          [&] {
            return s.row(kCommandRow).starts_with(kChannelPrompt) ||
                   s.row(kCommandRow).starts_with(kPortReprompt);
          },
          5s));
    }
    s.type(GetParam().answers[i]);
  }
  EXPECT_EQ(s.wait_exit(5s), 0);
  EXPECT_EQ(s.terminal_restore_problems(), "");
  EXPECT_FALSE(s.read_work_file("GPS_DFLT.DTA").has_value());
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "");
}

INSTANTIATE_TEST_SUITE_P(E2e, StartupQuit,
                         ::testing::Values(QuitCase{"AtThePortPrompt", {"q\r"}},
                                           QuitCase{"UpperCaseAfterABadAnswer", {"3\r", "Q\r"}},
                                           QuitCase{"AtTheChannelPrompt", {"\r", "q\r"}}),
                         CaseName());

// The plain start-up: the progress line goes from 0% to 100% without the scan's steps,
// then the receiver gets its clock (local time and date) and the two queries.
TEST(E2eStartup, SendsClockAndQueriesToTheReceiver) {
  // The start-up's wait in whole seconds of the calendar clock, as the receiver has it.
  SessionOptions options;
  options.environment = {"RXCONSOLE_TEST_SECOND_MS="};
  ConsoleSession s(options);
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  s.type("\r");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kChannelPrompt, 5s));
  s.type("\r");
  auto answered = std::chrono::steady_clock::now();
  std::vector<ReceivedByte> got = s.receiver_read_detailed(kStartupFramesLength, 12s);
  std::time_t now = std::time(nullptr);
  ASSERT_EQ(got.size(), kStartupFramesLength);
  Bytes bytes;
  for (const ReceivedByte& b : got) bytes.push_back(b.value);

  // The receiver needs 5 seconds (of the calendar clock, so 4 to 5) after the line is set.
  auto waited = std::chrono::duration_cast<Millis>(got.front().at - answered);
  EXPECT_GE(waited.count(), 3500) << "the start-up wait is missing";
  EXPECT_LE(waited.count(), 8000);
  EXPECT_EQ(got.front().baud, 9600);

  std::tm local{};
  localtime_r(&now, &local);
  Bytes time_frame(bytes.begin(), bytes.begin() + 10);
  ASSERT_EQ(hex(Bytes(time_frame.begin(), time_frame.begin() + 4)), hex(text_bytes("@@Aa")));
  EXPECT_EQ(hex(time_frame), hex(frame("Aa", {time_frame[4], time_frame[5], time_frame[6]})))
      << "checksum or line end";
  int sent_seconds = time_frame[4] * 3600 + time_frame[5] * 60 + time_frame[6];
  int local_seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  int difference = (local_seconds - sent_seconds + 86400) % 86400;
  EXPECT_LE(difference, 3) << "the time sent is not the local time of day";

  // The date of the moment the console read the clock (which may be just before midnight).
  Bytes date_frame(bytes.begin() + 10, bytes.begin() + 21);
  std::time_t read_at = now - difference;
  localtime_r(&read_at, &local);
  int year = local.tm_year + 1900;
  EXPECT_EQ(
      hex(date_frame),
      hex(frame("Ac", {static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday),
                       static_cast<uint8_t>(year >> 8), static_cast<uint8_t>(year & 0xFF)})));
  EXPECT_EQ(hex(Bytes(bytes.begin() + 21, bytes.end())),
            hex(frame("Ao", {0xFF})) + " " + hex(frame("Rk", {0xFF})));

  s.receiver_send(frame("Ag", {10}));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 10", 6s));
  EXPECT_TRUE(s.ever_shown(kResponseRow, std::string(kProgress) + "  0%"));
  EXPECT_TRUE(s.ever_shown(kResponseRow, std::string(kProgress) + "100%"))
      << "the terminal never showed the progress at 100%";
  EXPECT_FALSE(s.ever_shown(kResponseRow, std::string(kProgress) + "  7%"))
      << "a receiver that answers needs no scan";
  EXPECT_TRUE(s.row(kCommandRow).starts_with(kCommandPrompt));
}

// The six-channel program: no channel prompt, no `com`, no extended-data log, no
// eight-channel messages; its function keys use the six-channel requests.
TEST(E2eSixChannel, HasNoChannelPromptAndNoEightChannelParts) {
  SessionOptions options;
  options.program = "rxconsole6";
  ConsoleSession s(options);
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  s.type("\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, kProgress, 5s));
  EXPECT_FALSE(s.ever_shown(kCommandRow, "Channel"));
  ASSERT_NO_FATAL_FAILURE(finish_link(s));
  EXPECT_FALSE(s.ever_shown(kCommandRow, "Channel"));

  for (const char* refused : {"com\r", "record ext\r"}) {
    s.type(refused);
    EXPECT_TRUE(s.wait_for_text(kResponseRow, kIllegal, 3s)) << refused;
    s.type("\r");
    EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == "Response:"; }, 3s));
  }
  s.press(kF2);
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(frame("Bc", {0x00})));

  s.receiver_send(frame("Ea", Bytes(69, 0)));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, kBadData, 3s))
      << "Ea is not a message of the six-channel program";
}

// SIGTERM, SIGHUP and Ctrl-C end the console wherever it is, through its own exit path: the
// program is not killed by the signal, an open record file keeps what was written to it,
// and the terminal is restored. The status is 0, or 128 + the signal as a shell reports a
// program that the signal ended.
enum class Stage { port_prompt, startup_wait, main_loop };

struct SignalCase {
  const char* name;
  Stage stage;
  int signal;  // sent with kill(), or typed as Ctrl-C when SIGINT
  std::chrono::seconds allowed;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalEnding : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalEnding, RestoresTheTerminal) {
  const SignalCase& c = GetParam();
  SessionOptions options;
  // The signal comes during the start-up's five-second wait, in whole seconds.
  if (c.stage == Stage::startup_wait) options.environment = {"RXCONSOLE_TEST_SECOND_MS="};
  ConsoleSession s(options);
  std::string log_name;
  if (c.stage == Stage::main_loop) {
    ASSERT_NO_FATAL_FAILURE(link_up(s));
    s.type("record all\r");
    log_name = wait_for_opened_record_file(s, "all", 3s);
    ASSERT_FALSE(log_name.empty());
    s.receiver_send(frame("Ag", {12}));
    ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 3s));
    s.type("refpt 47 30 0 8 30 0 400\r");
    ASSERT_TRUE(
        s.wait_for_screen([&] { return s.screen().find("hgt - ") != std::string::npos; }, 3s));
  } else {
    ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
    if (c.stage == Stage::startup_wait) {
      s.type("\r");
      ASSERT_TRUE(s.wait_for_text(kCommandRow, kChannelPrompt, 5s));
      s.type("\r");
      ASSERT_TRUE(s.wait_for_text(kResponseRow, kProgress, 5s));
      s.run_for(500ms);
    }
  }
  ASSERT_TRUE(s.alternate_screen()) << "the console runs in the terminal's alternate screen";
  if (c.signal == SIGINT) {
    s.press("\x03");
  } else {
    kill(s.pid(), c.signal);
  }
  std::optional<int> status = s.wait_exit(c.allowed);
  ASSERT_TRUE(status.has_value()) << "still running " << c.allowed.count() << " s after the signal";
  EXPECT_EQ(s.killed_by(), 0) << "the signal killed the program without its exit path";
  EXPECT_TRUE(*status == 0 || *status == 128 + c.signal) << "exit status " << *status;
  EXPECT_EQ(s.terminal_restore_problems(), "");
  if (c.stage == Stage::main_loop) {
    EXPECT_EQ(s.read_work_file(log_name), std::optional<std::string>("@@Ag0c\r\r\n"));
    // Past the prompts the reference point is saved as `quit` saves it.
    EXPECT_EQ(s.read_work_file("GPS_DFLT.DTA"),
              std::optional<std::string>("0.82903139469731, 0.14835298641952, 400.00000000000000"));
  } else if (c.stage == Stage::port_prompt) {
    EXPECT_FALSE(s.read_work_file("GPS_DFLT.DTA").has_value()) << "a signal at a prompt is a q";
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SignalEnding,
    ::testing::Values(SignalCase{"SigtermAtThePortPrompt", Stage::port_prompt, SIGTERM, 3s},
                      SignalCase{"SigtermDuringTheStartupWait", Stage::startup_wait, SIGTERM, 8s},
                      SignalCase{"SigtermInTheMainLoop", Stage::main_loop, SIGTERM, 3s},
                      SignalCase{"SighupInTheMainLoop", Stage::main_loop, SIGHUP, 3s},
                      SignalCase{"CtrlCInTheMainLoop", Stage::main_loop, SIGINT, 3s}),
    CaseName());

// --help and --version answer on standard output and end at once: no terminal is needed
// (TERM names none that works) and no port is opened (COM1 names none that exists).
TEST(E2eCommandLine, HelpAndVersionNeedNoTerminalAndNoPort) {
  for (const char* program : {"rxconsole", "rxconsole6"}) {
    for (const char* option : {"--help", "--version"}) {
      const std::string command = "TERM=dumb RXCONSOLE_COM1=/nonexistent/tty " +
                                  (bin_dir() / program).string() + " " + option + " </dev/null";
      std::FILE* pipe = ::popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string out;
      char buffer[512];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      const int status = ::pclose(pipe);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " " << option;
      EXPECT_TRUE(out.starts_with(std::string(option) == "--help" ? "Usage: " : program))
          << program << " " << option << "\n"
          << out;
      EXPECT_EQ(out.find("\033["), std::string::npos) << "no terminal control in the text";
    }
  }
}

}  // namespace
}  // namespace rx::e2e
