// rxstation against the simulator: two consoles attached through its share port, a
// command from one answered to both, the files split at the receiver's midnight with no
// row lost, a restart after SIGKILL with whole files, a client that never reads,
// readiness and the watchdog on a notify socket, the unit file checked by systemd.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/free_port.h"
#include "support/server_process.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Read in binary so that the CR LF ends checked by position_rows stay as written. A file that
// can't be opened gives an empty string, which lets wait_for_log poll before the station has
// created its log.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A station process of the test's own, its log in the work folder.
class Station {
 public:
  // The parent only keeps the pid and returns at once, so the caller has to wait for "ready" in
  // the log before using the share port. The child redirects its output, enters the folder, sets
  // its variables and becomes rxstation.
  Station(const fs::path& dir, std::vector<std::string> environment) : dir_(dir) {
    log_ = dir / "station.log";
    pid_ = fork();
    if (pid_ == 0) {
      // Opened for appending, so a second station started in the same folder, as in the midnight
      // test, adds to the earlier run's lines instead of erasing them.
      const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const int null = ::open("/dev/null", O_RDONLY);
      dup2(null, 0);
      // _exit, not exit: the forked child must not run the test program's exit handlers or flush
      // its copied stdio buffers. 126 stands for a folder that can't be entered and 127 for a
      // program that can't be started; stop() returns either one.
      if (::chdir(dir.c_str()) != 0) _exit(126);
      // putenv keeps the pointer rather than copying the text, so the strings must live until
      // execl. They do: `environment` is this constructor's own copy, and only the child's process
      // is changed.
      for (std::string& v : environment) ::putenv(v.data());
      const std::string program = (bin_dir() / "rxstation").string();
      execl(program.c_str(), program.c_str(), nullptr);
      _exit(127);
    }
  }
  // Ends the station also when a failed ASSERT leaves the test early. After an explicit stop() it
  // does nothing, since pid_ is then -1.
  ~Station() { stop(SIGTERM); }
  // A copy would own the same pid and signal it again after it had been reaped.
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  std::string log() const { return read_text(log_); }
  // Waits until the log holds `text`.
  bool wait_for_log(std::string_view text, Millis timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each round reads the whole log again, so text written before the call counts too. The poll
    // without descriptors is just a 50 ms sleep.
    while (std::chrono::steady_clock::now() < deadline) {
      if (log().find(text) != std::string::npos) return true;
      ::poll(nullptr, 0, 50);
    }
    return false;
  }
  // Ends it with the signal and returns its exit status (128 + signal when killed).
  int stop(int signal) {
    // Already stopped, or the fork failed: a pid of -1 must not reach kill(), where it means every
    // process the user may signal.
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    // Returns only when the station is gone, so its files no longer change once stop() is back.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A station that leaves through its own exit path on SIGTERM gives 0; one killed by SIGKILL
    // (9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  fs::path dir_;
  fs::path log_;
  pid_t pid_ = -1;
};

// The test's name and the pid keep tests and parallel runs apart. Whatever an earlier process with
// the same pid left behind is removed first, so old logs can't be counted.
fs::path work_dir(const char* name) {
  const fs::path dir = fs::temp_directory_path() /
                       (std::string("rxstation.") + name + "." + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> station_environment(const Simulator& sim, const fs::path& dir, int port,
                                             const std::string& start_lines) {
  // The temporary stream closes at the end of this statement, so the start commands are complete
  // on disk before any station is started.
  std::ofstream(dir / "start.cmd") << start_lines;
  return {"RXCONSOLE_COM1=" + sim.device(),
          "RXSTATION_SHARE=tcp://127.0.0.1:" + std::to_string(port),
          "RXSTATION_START=" + (dir / "start.cmd").string(), "RXSTATION_DIR=" + dir.string(),
          "RXCONSOLE_TEST_SECOND_MS=250"};
}

bool position_page_shown(const ConsoleSession& s) {
  return s.row(1).starts_with("TIME");
}

// The search resumes one character after each match's start, so overlapping matches count as well:
// "aa" is found twice in "aaa".
size_t count_of(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(E2eStation, TwoConsolesShareOneReceiver) {
  Simulator sim;
  ASSERT_FALSE(sim.device().empty());
  const fs::path dir = work_dir("share");
  const int port = rx::testing::free_tcp_port();
  Station station(dir, station_environment(sim, dir, port, "pos 1\n"));
  ASSERT_TRUE(station.wait_for_log("ready", 30s)) << station.log();

  // A client that never reads holds nobody up.
  const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Connected before the consoles and left open until both have shown the answer and new
  // positions, so the station has an unread client during the whole exchange.
  ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

  SessionOptions options;
  options.com1_device = "tcp://127.0.0.1:" + std::to_string(port);
  ConsoleSession one(options);
  ConsoleSession two(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(one));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(two));
  // Pumps both consoles in turn, so neither one's output waits while the other is watched. The
  // check has to hold for both in the same round; false means the time ran out.
  auto both = [&](const std::function<bool(ConsoleSession&)>& check, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      one.pump(20ms);
      two.pump(20ms);
      if (check(one) && check(two)) return true;
    }
    return false;
  };
  ASSERT_TRUE(both([](ConsoleSession& s) { return position_page_shown(s); }, 30s))
      << one.dump() << two.dump() << station.log();
  // Neither console scanned the shared line or set the receiver's clock.
  EXPECT_FALSE(one.ever_shown(kResponseRow, "  7%"));
  EXPECT_FALSE(two.ever_shown(kResponseRow, "  7%"));
  // @@Aa carries the time and @@Ac the date, the frames a console on its own line sends first. The
  // pattern would also match inside "a client's frame @@Aa", so frames passed on for a console are
  // covered.
  EXPECT_EQ(count_of(station.log(), "frame @@Aa"), 0u) << station.log();
  EXPECT_EQ(count_of(station.log(), "frame @@Ac"), 0u) << station.log();

  one.type("mask 10\r");
  ASSERT_TRUE(both(
      [](ConsoleSession& s) {
        return s.row(kResponseRow).find("mask angle = 10") != std::string::npos;
      },
      10s))
      << one.dump() << two.dump() << station.log();
  // Exactly one request went out, so the second console shows the mask angle from the shared
  // answer and not from a command of its own.
  EXPECT_EQ(count_of(station.log(), "a client's frame @@Ag sent to the receiver"), 1u)
      << station.log();
  // Both go on taking positions.
  const std::string shown = two.row(1);
  // For console one the first half is true at once, so only console two's row has to change, while
  // both are still being pumped.
  EXPECT_TRUE(both([&](ConsoleSession& s) { return &s != &two || s.row(1) != shown; }, 5s));
  ::close(idle);
  one.type("quit\r");
  two.type("quit\r");
  EXPECT_TRUE(one.wait_exit(10s).has_value());
  EXPECT_TRUE(two.wait_exit(10s).has_value());
  // 0 means the station ended itself; death by the signal would give 128 + 15 = 143.
  EXPECT_EQ(station.stop(SIGTERM), 0) << station.log();
  fs::remove_all(dir);
}

// The data rows of every position log in the folder, by file, with the checks that each
// file is whole: a header, rows of its column count, CR LF line ends.
std::map<std::string, std::vector<std::string>> position_rows(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".pos") continue;
    const std::string name = entry.path().filename().string();
    const std::string text = read_text(entry.path());
    EXPECT_TRUE(text.size() >= 2 && text.ends_with("\r\n")) << name << " ends in a whole row";
    std::istringstream in(text);
    std::string header;
    // getline cuts at LF only, so the CR stays at the end of the header and of each row.
    std::getline(in, header);
    EXPECT_TRUE(header.starts_with("month,day,year")) << name;
    // Creates the entry even when no rows follow, so a file holding just a header still counts in
    // files.size().
    std::vector<std::string>& rows = files[name];
    for (std::string row; std::getline(in, row);) {
      // Every row as long as the first: none cut off.
      if (!rows.empty()) {
        EXPECT_EQ(count_of(row, ","), count_of(rows.front(), ",")) << name;
      }
      rows.push_back(row);
    }
  }
  return files;
}

// Fields 3 to 5 are hour, minute and second: "12,31,1998,23,59,59" gives 23 * 3600 + 59 * 60 + 59
// = 86399, the day's last second. atoi drops any fraction. A row with fewer than six fields gives
// -1, which matches neither end of the day.
int seconds_of_day(const std::string& row) {
  std::vector<int> f;
  std::stringstream in(row);
  for (std::string field; std::getline(in, field, ',') && f.size() < 6;)
    f.push_back(std::atoi(field.c_str()));
  return f.size() < 6 ? -1 : f[3] * 3600 + f[4] * 60 + f[5];
}

TEST(E2eStation, FilesSplitAtTheReceiversMidnightAndSurviveAKill) {
  Simulator sim;
  ASSERT_FALSE(sim.device().empty());
  const fs::path dir = work_dir("midnight");
  const int port = rx::testing::free_tcp_port();
  std::vector<std::string> environment = station_environment(sim, dir, port, "record pos\npos 1\n");
  // The notify socket, as systemd opens it.
  const fs::path notify_path = dir / "notify";
  const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", notify_path.c_str());
  // Bound before the station starts, so that its first notice already finds a receiver.
  ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  environment.push_back("NOTIFY_SOCKET=" + notify_path.string());
  // In microseconds, so the watchdog period is one second and a WATCHDOG=1 notice is due well
  // within the 30 s below.
  environment.push_back("WATCHDOG_USEC=1000000");

  auto station = std::make_unique<Station>(dir, environment);
  std::string notices;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline &&
         (notices.find("READY=1") == std::string::npos ||
          notices.find("WATCHDOG=1") == std::string::npos)) {
    pollfd p{notify, POLLIN, 0};
    // The 100 ms limit brings the loop back to its deadline even when no notice comes.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::recv(notify, buffer, sizeof buffer, 0);
    // The line end keeps two datagrams from running together into text that neither of them held.
    if (n > 0) notices.append(buffer, static_cast<size_t>(n)).append("\n");
  }
  EXPECT_NE(notices.find("READY=1"), std::string::npos) << notices << station->log();
  EXPECT_NE(notices.find("WATCHDOG=1"), std::string::npos) << notices;
  // No longer read: closed, so that the station's notices find no one rather than wait.
  ::close(notify);
  ::unlink(notify_path.c_str());

  // A console attached sets the receiver's clock to three seconds before midnight.
  SessionOptions options;
  options.com1_device = "tcp://127.0.0.1:" + std::to_string(port);
  {
    ConsoleSession console(options);
    ASSERT_NO_FATAL_FAILURE(answer_prompts(console));
    ASSERT_TRUE(console.wait_for_screen([&] { return position_page_shown(console); }, 30s))
        << console.dump() << station->log();
    // Three seconds before midnight leaves time for rows of the old day. After the log reports the
    // new date, two more seconds let rows of the next day be written.
    console.type("time 23 59 57\r");
    ASSERT_TRUE(station->wait_for_log("the receiver's date changed", 20s)) << station->log();
    console.run_for(2s);
    console.type("quit\r");
    console.wait_exit(10s);
  }
  // Killed in the middle of its work, then started again.
  EXPECT_EQ(station->stop(SIGKILL), 128 + SIGKILL);
  // The new station is built before the old object is destroyed; that one is already stopped, so
  // its destructor sends no signal.
  station = std::make_unique<Station>(dir, environment);
  ASSERT_TRUE(station->wait_for_log("ready", 30s)) << station->log();
  ASSERT_TRUE(station->wait_for_log("02.pos open for writing", 10s)) << station->log();
  EXPECT_EQ(station->stop(SIGTERM), 0) << station->log();

  const auto files = position_rows(dir);
  // At least three files: one before midnight, one after it, and the one opened by the restart.
  ASSERT_GE(files.size(), 3u) << station->log();
  // One day's file ends at its last second and another begins at midnight: no row is
  // lost at the change.
  std::string ends_the_day, begins_the_next;
  // Looks for the file whose last row is at 86399 and the one whose first row is at 0. Files
  // without rows are passed over, as front() and back() need at least one.
  for (const auto& [name, rows] : files) {
    if (!rows.empty() && seconds_of_day(rows.back()) == 86399) ends_the_day = name;
    if (!rows.empty() && seconds_of_day(rows.front()) == 0) begins_the_next = name;
  }
  EXPECT_FALSE(ends_the_day.empty()) << station->log();
  EXPECT_FALSE(begins_the_next.empty()) << station->log();
  // One file covering a whole day would match both searches, so the names must differ to prove a
  // split.
  EXPECT_NE(ends_the_day, begins_the_next);
  EXPECT_GT(begins_the_next.substr(0, 6), ends_the_day.substr(0, 6)) << "named by the new date";
  fs::remove_all(dir);
}

TEST(E2eStation, UnitFilePassesSystemdAnalyze) {
  const fs::path dir = work_dir("unit");
  std::string unit = read_text(fs::path(RX_SOURCE_DIR) / "dist/systemd/rxstation@.service");
  ASSERT_FALSE(unit.empty());
  // The unit as installed names /usr/bin/rxstation; here the program just built.
  const std::string installed = "/usr/bin/rxstation";
  // Only the first mention is replaced. If the unit doesn't name this path, find gives npos and
  // replace throws, which fails the test.
  unit.replace(unit.find(installed), installed.size(), (bin_dir() / "rxstation").string());
  std::ofstream(dir / "rxstation@test.service") << unit;
  // popen reads standard output only, so the error stream is joined to it to bring the complaints
  // into `out`.
  const std::string command =
      "systemd-analyze verify --man=no '" + (dir / "rxstation@test.service").string() + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(p), 0) << out;
  }
  // A complaint naming the unit fails the test even when the exit status is 0.
  EXPECT_EQ(out.find("rxstation@test.service:"), std::string::npos) << out;
  fs::remove_all(dir);
}

TEST(E2eStation, CheckSaysWhatIsWrongLineByLine) {
  const fs::path dir = work_dir("check");
  std::ofstream(dir / "good.cmd") << "pos 1\n";
  // Covers forms that must be accepted: a comment line, a quoted value and a share address without
  // a host.
  std::ofstream(dir / "good.env") << "# a station\nRXCONSOLE_COM1=tcp://127.0.0.1:4001\n"
                                  << "RXSTATION_START=" << (dir / "good.cmd").string() << "\n"
                                  << "RXSTATION_SHARE=\"tcp://:4002\"\n";
  // One mistake to a line, so each expected message can be tied to its line number. The port
  // 99999, for example, is above the highest one, 65535.
  std::ofstream(dir / "bad.env") << "RXCONSOLE_COM1=tcp://127.0.0.1:99999\n"
                                 << "RXSTATION_CHANNELS=7\n"
                                 << "RXSTATION_SHARE=udp://:1\n"
                                 << "RXSTATION_START=/nonexistent/start.cmd\n"
                                 << "RXSTATION_TYPO=1\n"
                                 << "just words\n";
  // Reads to the end of the output before pclose, which then yields the exit status; -1 stands for
  // a program that did not exit normally.
  auto run = [&](const std::string& file, int& status) {
    const std::string command =
        "'" + (bin_dir() / "rxstation").string() + "' --check '" + (dir / file).string() + "'";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int raw = ::pclose(p);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  };
  int status = -1;
  std::string out = run("good.env", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("good.env: good"), std::string::npos) << out;
  out = run("bad.env", status);
  EXPECT_EQ(status, 1) << out;
  // Every mistake must be reported in the same run, so the check can't stop at the first. The
  // order of the messages is not tested.
  for (const char* expected :
       {"bad.env:1: RXCONSOLE_COM1:", "bad.env:2: RXSTATION_CHANNELS: '7'",
        "bad.env:3: RXSTATION_SHARE:", "bad.env:4: RXSTATION_START:",
        "bad.env:5: RXSTATION_TYPO is not a variable", "bad.env:6: not NAME=VALUE"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rx::e2e
