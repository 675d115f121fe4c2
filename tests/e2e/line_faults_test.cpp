// Faults around the running console, each with the real program in a pseudo-terminal:
// the device vanishing and coming back under its link, a hang-up on the line, quit
// signals while recording, a full disk and a file-size limit while recording, a second
// console on a held port, and a flood at full line speed with junk between frames. In
// each, nothing that arrived whole is lost and the console keeps answering keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "link/message_table.h"
#include "support/temp_dir.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal playing a serial device: the test is the receiver on its master side.
class Line {
 public:
  Line() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "posix_openpt: " << std::strerror(errno);
      return;
    }
    char name[128];
    ptsname_r(master_, name, sizeof name);
    path_ = name;
    // Held open, so the line stays up while the console opens and closes it.
    held_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    tcgetattr(held_, &raw);
    cfmakeraw(&raw);
    tcsetattr(held_, TCSANOW, &raw);
  }
  ~Line() { unplug(); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  const std::string& path() const { return path_; }

  // The device goes away: its node disappears and the console's reads fail.
  void unplug() {
    if (held_ >= 0) ::close(held_);
    if (master_ >= 0) ::close(master_);
    held_ = master_ = -1;
  }

  // A hang-up on the line: every descriptor of the device is hung up; the device stays.
  void hang_up() {
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(ioctl(fd, TIOCVHANGUP), 0) << std::strerror(errno);
    ::close(fd);
    if (held_ >= 0) ::close(held_);
    held_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }

  void send(const Bytes& bytes, ConsoleSession& s) {
    size_t done = 0;
    const auto deadline = Clock::now() + 10s;
    while (done < bytes.size() && Clock::now() < deadline) {
      const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (put > 0) {
        done += static_cast<size_t>(put);
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        ADD_FAILURE() << "line write: " << std::strerror(errno);
        return;
      } else {
        s.pump(Millis(10));
      }
    }
    EXPECT_EQ(done, bytes.size()) << "the console did not take the bytes";
  }

  // Collects n bytes that the console sent, while its screen is followed.
  Bytes read(size_t n, Millis timeout, ConsoleSession& s) {
    Bytes out;
    const auto deadline = Clock::now() + timeout;
    while (out.size() < n && Clock::now() < deadline) {
      uint8_t buffer[512];
      const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, n - out.size()));
      if (got > 0) {
        out.insert(out.end(), buffer, buffer + got);
      } else {
        s.pump(Millis(20));
      }
    }
    return out;
  }

 private:
  int master_ = -1;
  int held_ = -1;
  std::string path_;
};

// The part of link_up after the prompts, for a console on a Line.
void link_up_on(Line& line, ConsoleSession& s) {
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  Bytes startup = line.read(kStartupFramesLength, 15s, s);
  ASSERT_EQ(startup.size(), kStartupFramesLength) << hex(startup);
  line.send(frame("Ag", {10}), s);
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 10", 6s));
}

// The all-frames log line of a frame.
std::string all_log_line(const Bytes& f) {
  std::string line(f.begin(), f.begin() + 4);
  char digits[3];
  for (size_t i = 4; i + 3 < f.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", f[i]);
    line += digits;
  }
  return line + "\r\r\n";
}

// The console answers a key: an unknown word is refused at once.
void expect_answers_keys(ConsoleSession& s) {
  s.type("hello\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, kIllegal, 5s)) << "the console did not answer a line";
}

// CPU seconds (user and system) that the process has used.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The table length of a message.
size_t frame_length(std::string_view id) {
  for (const MessageTableEntry& entry : kFullMessageTable) {
    if (entry.id[0] == id[0] && entry.id[1] == id[1])
      return static_cast<size_t>(entry.total_length);
  }
  ADD_FAILURE() << "no message " << id;
  return 7;
}

Bytes mask_angle(uint8_t degrees) {
  return frame("Ag", {degrees});
}

// ---- The device -----------------------------------------------------------------------------

// A USB adapter named by a by-id link: unplugged, it vanishes (link and device node go,
// reads fail with EIO); plugged in again, it is a new device behind the same link. The console
// says so, keeps answering keys meanwhile without spinning, and takes frames again.
TEST(E2eFaults, DeviceDisappearsAndComesBackUnderItsLink) {
  rx::testing::TempDir dir;
  // Short, so that the notices fit the response line whole.
  const std::string link = dir.file("rx0");
  auto first = std::make_unique<Line>();
  ASSERT_EQ(symlink(first->path().c_str(), link.c_str()), 0);
  SessionOptions options;
  options.com1_device = link;
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up_on(*first, s));
  s.type("record all\r");
  const std::string all_log = wait_for_opened_record_file(s, "all", 5s);
  ASSERT_FALSE(all_log.empty());
  first->send(mask_angle(11), s);
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 11", 5s));

  // Unplugged, the adapter's link goes first (as udev removes it), then its node: a link
  // left dangling could meet another pseudo-terminal given the same number meanwhile.
  ASSERT_EQ(unlink(link.c_str()), 0);
  first->unplug();
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "COM1 (" + link + "): device lost", 5s));
  EXPECT_TRUE(s.ever_shown(kResponseRow, "Input/output error") ||
              s.ever_shown(kResponseRow, "hung up"));
  const double cpu_before = cpu_seconds(s.pid());
  s.run_for(2s);
  EXPECT_LT(cpu_seconds(s.pid()) - cpu_before, 0.5) << "the console spins without its device";
  ASSERT_NO_FATAL_FAILURE(expect_answers_keys(s));

  Line second;
  ASSERT_EQ(symlink(second.path().c_str(), link.c_str()), 0);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "COM1 (" + link + "): device back", 6s));
  second.send(mask_angle(12), s);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 5s));
  // A command reaches the new device.
  s.type("@@Ag05\r");
  EXPECT_EQ(hex(second.read(8, 5s, s)), hex(mask_angle(5)));

  s.type("record all c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Closed ", 5s));
  EXPECT_EQ(s.read_work_file(all_log), all_log_line(mask_angle(11)) + all_log_line(mask_angle(12)));
}

// A hang-up on the line (the modem's carrier drops): the descriptor is dead but the
// device is still there; the console reopens it and frames flow again.
TEST(E2eFaults, HangUpOnTheLineIsSurvived) {
  Line line;
  SessionOptions options;
  options.com1_device = line.path();
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up_on(line, s));
  s.type("record all\r");
  const std::string all_log = wait_for_opened_record_file(s, "all", 5s);
  ASSERT_FALSE(all_log.empty());
  line.send(mask_angle(21), s);
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 21", 5s));

  ASSERT_NO_FATAL_FAILURE(line.hang_up());
  EXPECT_TRUE(s.wait_for_screen([&] { return s.ever_shown(kResponseRow, "device lost"); }, 5s));
  EXPECT_TRUE(s.wait_for_screen([&] { return s.ever_shown(kResponseRow, "device back"); }, 6s));
  line.send(mask_angle(22), s);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 22", 5s));
  ASSERT_NO_FATAL_FAILURE(expect_answers_keys(s));

  s.type("record all c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Closed ", 5s));
  EXPECT_EQ(s.read_work_file(all_log), all_log_line(mask_angle(21)) + all_log_line(mask_angle(22)));
}

// ---- Frames on the line --------------------------------------------------------------------

// A newer firmware's message, unknown to the console, comes in the same burst as a known
// one: the unknown frame is bad data (its line is replaced at once) and the frame behind
// it is shown.
TEST(E2eFaults, FrameBehindAnUnknownIdentifierIsTaken) {
  Line line;
  SessionOptions options;
  options.com1_device = line.path();
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up_on(line, s));
  Bytes burst = frame("Zz", Bytes(20, 0x55));
  const Bytes behind = mask_angle(12);
  burst.insert(burst.end(), behind.begin(), behind.end());
  line.send(burst, s);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 5s));
}

// A USB serial adapter hands a frame over in two pieces with a pause between them (its
// latency timer): the frame is taken whole, not abandoned as bad data.
TEST(E2eFaults, FrameInTwoPiecesWithAnAdaptersPauseIsTaken) {
  Line line;
  SessionOptions options;
  options.com1_device = line.path();
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up_on(line, s));
  const Bytes f = mask_angle(13);
  line.send(Bytes(f.begin(), f.begin() + 5), s);
  std::this_thread::sleep_for(8ms);  // the pause being simulated, not a wait for a result
  line.send(Bytes(f.begin() + 5, f.end()), s);
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 13", 5s));
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data received from receiver!"));
}

// ---- Signals ----------------------------------------------------------------------------------

struct SignalWhileRecordingCase {
  const char* name;
  int signal;
};

class SignalWhileRecording : public ::testing::TestWithParam<SignalWhileRecordingCase> {};

// Every row of the frames taken before the signal is in the logs, the terminal is restored
// and the exit status tells the signal, as a shell reports it.
TEST_P(SignalWhileRecording, FlushesEveryRowAndExitsWithTheSignal) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record pos\r");
  const std::string pos_log = wait_for_opened_record_file(s, "pos", 5s);
  ASSERT_FALSE(pos_log.empty());
  s.type("record all\r");
  const std::string all_log = wait_for_opened_record_file(s, "all", 5s);
  ASSERT_FALSE(all_log.empty());

  // Six bursts of ten position frames, each ended by a mask angle that is awaited, so
  // that no burst outgrows the pseudo-terminal's buffer (a frame split by a full buffer
  // would arrive with a gap in it).
  constexpr int kBursts = 6, kPerBurst = 10, kFrames = kBursts * kPerBurst;
  std::string expected_all;
  for (int b = 0; b < kBursts; ++b) {
    Bytes burst;
    for (int i = 0; i < kPerBurst; ++i) {
      PositionFields fields;
      fields.minutes = static_cast<uint8_t>(b * kPerBurst + i);
      fields.latitude_mas = 100000 * (b * kPerBurst + i);
      Bytes f = position_frame(fields);
      expected_all += all_log_line(f);
      burst.insert(burst.end(), f.begin(), f.end());
    }
    const Bytes last = mask_angle(static_cast<uint8_t>(30 + b));
    burst.insert(burst.end(), last.begin(), last.end());
    expected_all += all_log_line(last);
    s.receiver_send(burst);
    ASSERT_TRUE(
        s.wait_for_text(kResponseRow, "Response: mask angle = " + std::to_string(30 + b), 10s));
  }
  kill(s.pid(), GetParam().signal);

  std::optional<int> status = s.wait_exit(5s);
  ASSERT_TRUE(status.has_value()) << "still running 5 s after the signal";
  EXPECT_EQ(s.killed_by(), 0) << "the signal killed the program past its exit path";
  EXPECT_EQ(*status, 128 + GetParam().signal);
  EXPECT_EQ(s.terminal_restore_problems(), "");
  EXPECT_EQ(s.read_work_file(all_log), expected_all);
  std::optional<std::string> positions = s.read_work_file(pos_log);
  ASSERT_TRUE(positions.has_value());
  EXPECT_EQ(std::count(positions->begin(), positions->end(), '\n'), 1 + kFrames)
      << "a header and one row per position frame";
  EXPECT_TRUE(positions->ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(E2eFaults, SignalWhileRecording,
                         ::testing::Values(SignalWhileRecordingCase{"Sighup", SIGHUP},
                                           SignalWhileRecordingCase{"Sigterm", SIGTERM},
                                           SignalWhileRecordingCase{"Sigint", SIGINT}),
                         CaseName());

// ---- Full disk and file-size limit -----------------------------------------------------------

// Position frames until the log cannot grow; returns the frames sent.
void send_positions(ConsoleSession& s, int count) {
  Bytes burst;
  for (int i = 0; i < count; ++i) {
    PositionFields fields;
    fields.whole_seconds = static_cast<uint8_t>(i % 60);
    fields.height_cm = 1000 * i;
    Bytes f = position_frame(fields);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  s.receiver_send(burst);
}

// The response line names the file and the reason.
bool reads_failure(const ConsoleSession& s, const std::string& name, const std::string& reason) {
  const std::string row = s.row(kResponseRow);
  return row.find(name) != std::string::npos && row.find(reason) != std::string::npos;
}

// Lines of a text log, each without its CR LF; false when a line lacks its CR LF.
bool whole_lines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

// The file-size limit is reached while the position log grows: the log keeps whole rows
// only, the operator reads which file failed and why, and the console goes on.
TEST(E2eFaults, FileSizeLimitWhileRecordingKeepsWholeRows) {
  SessionOptions options;
  options.file_size_limit = 4000;
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record pos\r");
  const std::string name = wait_for_opened_record_file(s, "pos", 5s);
  ASSERT_FALSE(name.empty());
  send_positions(s, 80);
  EXPECT_TRUE(s.wait_for_screen([&] { return reads_failure(s, name, "File too large"); }, 10s))
      << "the operator is told which file failed and why";
  ASSERT_TRUE(s.running()) << "the limit ended the console";
  s.receiver_send(mask_angle(44));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 44", 5s));
  ASSERT_NO_FATAL_FAILURE(expect_answers_keys(s));
  s.type("quit\r");
  EXPECT_EQ(s.wait_exit(5s), std::optional<int>(0));

  std::optional<std::string> log = s.read_work_file(name);
  ASSERT_TRUE(log.has_value());
  EXPECT_LE(log->size(), 4000u);
  std::vector<std::string> lines;
  EXPECT_TRUE(whole_lines(*log, lines))
      << "the log ends inside a row: ..."
      << log->substr(log->size() - std::min<size_t>(60, log->size()));
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 20 + 4 * 6) << lines[i];
  }
}

// A small file system of its own, mounted for one test (needs the right to mount, as
// root has; the test is skipped without it).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(path) {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

// The disk fills up while the position log grows (the console works in a 16 KiB file
// system): the log keeps whole rows, the operator reads which file failed and why, and
// the console goes on receiving and answering.
TEST(E2eFaults, FullDiskWhileRecordingKeepsWholeRows) {
  rx::testing::TempDir dir;
  const std::string disk = dir.file("disk");
  SmallFileSystem small(disk);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system: " << small.error();
  // The console starts in the small file system.
  const std::string starter = dir.file("start-on-disk");
  std::ofstream(starter) << "#!/bin/sh\ncd '" << disk << "' && exec '"
                         << (bin_dir() / "rxconsole").string() << "'\n";
  ASSERT_EQ(chmod(starter.c_str(), 0755), 0);
  SessionOptions options;
  options.program = starter;
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record pos\r");
  const std::string name = wait_for_opened_record_file(s, "pos", 5s);
  ASSERT_FALSE(name.empty());
  for (int burst = 0; burst < 15; ++burst) send_positions(s, 10);
  EXPECT_TRUE(
      s.wait_for_screen([&] { return reads_failure(s, name, "No space left on device"); }, 10s))
      << "the operator is told which file failed and why";
  ASSERT_TRUE(s.running());
  s.receiver_send(mask_angle(45));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 45", 5s));
  ASSERT_NO_FATAL_FAILURE(expect_answers_keys(s));
  s.type("record pos c\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Closed " + name, 5s));

  std::ifstream in(std::filesystem::path(disk) / name, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  EXPECT_TRUE(whole_lines(log, lines)) << "the log ends inside a row";
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 20 + 4 * 6) << lines[i];
  }
}

// ---- A second console ---------------------------------------------------------------------

// A second console started on the port that the first holds is refused, and after its
// start-up the operator still reads why; the first console is not disturbed.
TEST(E2eFaults, SecondConsoleOnAHeldPortIsRefusedWithTheReason) {
  Line line;
  SessionOptions options;
  options.com1_device = line.path();
  ConsoleSession first(options);
  ASSERT_NO_FATAL_FAILURE(link_up_on(line, first));

  ConsoleSession second(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(second));
  // The start-up (the plain one, then the scan, as no receiver answers) has ended when
  // the cursor, hidden while it runs, has stayed at the command prompt for 3 seconds.
  const auto at_prompt = [&] {
    return second.row(kCommandRow).find(kCommandPrompt) != std::string::npos &&
           second.cursor_visible() && second.cursor().second == kCommandRow;
  };
  bool ended = false;
  for (const auto deadline = std::chrono::steady_clock::now() + 90s;
       !ended && std::chrono::steady_clock::now() < deadline;) {
    if (!second.wait_for_screen(at_prompt, 5s)) continue;
    bool stayed = true;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (stayed && std::chrono::steady_clock::now() < until) {
      second.pump(Millis(50));
      stayed = at_prompt();
    }
    ended = stayed;
  }
  ASSERT_TRUE(ended) << "the start-up did not end";
  // The device and the reason, whatever port words come with them.
  const std::string row = second.row(kResponseRow);
  EXPECT_NE(row.find(line.path()), std::string::npos) << row;
  EXPECT_NE(row.find("in use by another program"), std::string::npos)
      << "after the start-up the response line does not tell why: " << row;
  ASSERT_NO_FATAL_FAILURE(expect_answers_keys(second));

  // The first console still has its receiver.
  line.send(mask_angle(30), first);
  EXPECT_TRUE(first.wait_for_text(kResponseRow, "Response: mask angle = 30", 5s));
  first.type("@@Ag06\r");
  EXPECT_EQ(hex(line.read(8, 5s, first)), hex(mask_angle(6)));
}

// ---- Flood -------------------------------------------------------------------------------------

int flood_seconds() {
  const char* value = std::getenv("RX_E2E_FLOOD_SECONDS");
  const int seconds = value ? std::atoi(value) : 60;
  return seconds > 0 ? seconds : 60;
}

// Frames of several kinds at the full 9600 baud (960 bytes a second) for a minute, with
// junk between them: every frame that arrived whole is in the all-frames log, in order,
// and the console still answers keys at the end.
TEST(E2eFlood, FullLineSpeedWithJunkBetweenFramesLosesNoWholeFrame) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record all\r");
  const std::string all_log = wait_for_opened_record_file(s, "all", 5s);
  ASSERT_FALSE(all_log.empty());

  const char* kinds[] = {"Ag", "Ba", "Bb", "Bc", "Bg", "Bh", "Bk", "Ar", "Pa"};
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string expected;
  size_t frames = 0, bytes_sent = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(flood_seconds());
  constexpr double kBytesPerSecond = 960.0;
  while (Clock::now() < end) {
    const size_t kind = random() % std::size(kinds);
    Bytes payload(frame_length(kinds[kind]) - 7);
    for (uint8_t& b : payload) {
      b = static_cast<uint8_t>(byte(random));
      if (b == '@')
        b = 0x41;  // no "@@" inside a frame, so that a frame cut by the
                   // pseudo-terminal cannot start a false one
    }
    Bytes f = frame(kinds[kind], payload);
    if (f[f.size() - 3] == '@') {
      payload.back() ^= 0x01;
      f = frame(kinds[kind], payload);
    }
    // Junk: bytes that never start a frame (a lone "@" among them).
    Bytes out;
    const int junk = static_cast<int>(random() % 24);
    for (int i = 0; i < junk; ++i) {
      const uint8_t b = static_cast<uint8_t>(byte(random));
      out.push_back(b);
      if (b == '@') out.push_back('!');
    }
    out.insert(out.end(), f.begin(), f.end());
    // At line speed: wait until the bytes sent so far would have left a 9600-baud line.
    const auto due = start + std::chrono::microseconds(static_cast<int64_t>(
                                 1e6 * static_cast<double>(bytes_sent) / kBytesPerSecond));
    while (Clock::now() < due) s.pump(std::chrono::duration_cast<Millis>(due - Clock::now()));
    s.receiver_send(out);
    bytes_sent += out.size();
    expected += all_log_line(f);
    ++frames;
  }
  // The last frame is answered before the log is closed.
  s.receiver_send(mask_angle(55));
  expected += all_log_line(mask_angle(55));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 55", 20s));
  EXPECT_FALSE(s.ever_shown(kResponseRow, kBadData)) << "junk that starts no frame is no bad data";
  s.type("@@Ag07\r");
  EXPECT_EQ(hex(s.receiver_read(8, 5s)), hex(mask_angle(7)));
  s.type("record all c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Closed ", 5s));

  std::optional<std::string> log = s.read_work_file(all_log);
  ASSERT_TRUE(log.has_value());
  const size_t logged = static_cast<size_t>(std::count(log->begin(), log->end(), '\n'));
  EXPECT_EQ(logged, frames + 1) << "frames lost out of " << frames + 1;
  EXPECT_TRUE(*log == expected) << "the log differs from the frames sent";
  std::printf("flood: %zu frames, %zu bytes in %d s\n", frames, bytes_sent, flood_seconds());
}

}  // namespace
}  // namespace rx::e2e
