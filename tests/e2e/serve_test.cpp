// The console serving the rest of the machine, against the simulator: NMEA sentences to
// TCP clients, read back by gpsbabel and compared with the position log; time samples in
// the shared-memory clock that a real chronyd (never setting the clock) takes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/harness.h"
#include "support/free_port.h"
#include "support/server_process.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads from the client while the console runs, until `enough` holds or the time-out.
template <typename Enough>
std::string read_while(ConsoleSession& s, int fd, Enough enough, Millis timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!enough(text) && std::chrono::steady_clock::now() < deadline) {
    s.pump(10ms);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

size_t count_of(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

struct LogFix {
  double lat_deg = 0, lon_deg = 0;
};

// The position log's rows by their time of day "hh:mm:ss".
std::map<std::string, LogFix> fixes_of_log(const std::string& log) {
  std::map<std::string, LogFix> fixes;
  std::istringstream in(log);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (f.size() < 8) continue;
    char key[16];
    std::snprintf(key, sizeof key, "%02d:%02d:%02d", std::atoi(f[3].c_str()),
                  std::atoi(f[4].c_str()), static_cast<int>(std::atof(f[5].c_str())));
    fixes[key] = {std::atof(f[6].c_str()) / 3.6e6, std::atof(f[7].c_str()) / 3.6e6};
  }
  return fixes;
}

TEST(E2eServe, NmeaReachesEveryClientAndGpsbabelReadsTheTrack) {
  Simulator sim;
  ASSERT_FALSE(sim.device().empty());
  const int port = rx::testing::free_tcp_port();
  SessionOptions options;
  options.com1_device = sim.device();
  options.environment = {"RXCONSOLE_NMEA=tcp://127.0.0.1:" + std::to_string(port)};
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return s.row(1).starts_with("TIME"); }, 15s)) << s.dump();
  s.type("record pos\r");
  const std::string log_name = wait_for_opened_record_file(s, "pos", 5s);
  ASSERT_FALSE(log_name.empty()) << s.dump();

  const int reader = connect_to(port);
  ASSERT_GE(reader, 0);
  const int never_reads = connect_to(port);
  const int leaves = connect_to(port);
  ASSERT_GE(never_reads, 0);
  ASSERT_GE(leaves, 0);
  // One client goes away in the middle of a sentence.
  const std::string first = read_while(
      s, leaves, [](const std::string& t) { return t.size() >= 10; }, 10s);
  EXPECT_GE(first.size(), 10u);
  ::close(leaves);

  const std::string stream = read_while(
      s, reader, [](const std::string& t) { return count_of(t, "$GPRMC") >= 6; }, 20s);
  ASSERT_GE(count_of(stream, "$GPRMC"), 6u) << stream << s.dump();
  EXPECT_GE(count_of(stream, "$GPGGA"), 6u);
  EXPECT_GE(count_of(stream, "$GPGSA"), 6u);
  EXPECT_GE(count_of(stream, "$GPVTG"), 6u);
  EXPECT_GE(count_of(stream, "$GPZDA"), 6u);

  s.type("serve\r");
  EXPECT_TRUE(
      s.wait_for_text(kResponseRow, "Response: NMEA on 127.0.0.1:" + std::to_string(port), 3s))
      << s.dump();
  EXPECT_TRUE(s.wait_for_screen(
      [&] { return s.row(kResponseRow).find("2 clients") != std::string::npos; }, 3s))
      << s.dump();
  s.type("record pos c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Closed", 5s)) << s.dump();

  // gpsbabel reads the stream that the client took and writes a GPX track of it.
  const fs::path dir = s.work_dir();
  {
    std::ofstream out(dir / "stream.nmea", std::ios::binary);
    // From the first whole sentence on.
    out << stream.substr(stream.find('$'));
  }
  const std::string command =
      "cd '" + dir.string() + "' && gpsbabel -t -i nmea -f stream.nmea -o gpx -F stream.gpx 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << output_of(command);
  const std::string gpx = *s.read_work_file("stream.gpx");
  const std::map<std::string, LogFix> fixes = fixes_of_log(*s.read_work_file(log_name));
  const std::regex point(
      "<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">[\\s\\S]*?<time>[0-9-]+T([0-9:]{8})");
  int compared = 0;
  for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), point); it != std::sregex_iterator();
       ++it) {
    const auto found = fixes.find((*it)[3].str());
    if (found == fixes.end()) continue;
    EXPECT_NEAR(std::stod((*it)[1].str()), found->second.lat_deg, 1e-6) << (*it)[3];
    EXPECT_NEAR(std::stod((*it)[2].str()), found->second.lon_deg, 1e-6) << (*it)[3];
    ++compared;
  }
  EXPECT_GE(compared, 4) << gpx;
  ::close(reader);
  ::close(never_reads);
  s.type("quit\r");
  EXPECT_TRUE(s.wait_exit(10s).has_value());
}

// A SHM unit of this test's own, so that runs side by side do not meet.
int own_unit() {
  return 4000 + static_cast<int>(::getpid() % 4000);
}

TEST(E2eServe, ChronyTakesTheReceiverAsATimeSource) {
  const int unit = own_unit();
  const fs::path dir = fs::temp_directory_path() / ("rxchrony." + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);
  const int command_port = rx::testing::free_tcp_port();
  {
    std::ofstream conf(dir / "chrony.conf");
    conf << "refclock SHM " << unit << " refid GPS poll 0 dpoll 0 delay 0.2\n"
         << "port 0\n"
         << "bindcmdaddress 127.0.0.1\n"
         << "cmdport " << command_port << "\n"
         << "pidfile " << (dir / "chronyd.pid").string() << "\n"
         << "driftfile " << (dir / "drift").string() << "\n";
  }
  pid_t chronyd = fork();
  if (chronyd == 0) {
    const std::string log = (dir / "chronyd.log").string();
    std::freopen(log.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    const std::string conf = (dir / "chrony.conf").string();
    // -x: it never sets the clock; -d: in the foreground.
    execlp("chronyd", "chronyd", "-x", "-d", "-u", "root", "-f", conf.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(chronyd, 0);

  Simulator sim({"--gps-time"});
  ASSERT_FALSE(sim.device().empty());
  SessionOptions options;
  options.com1_device = sim.device();
  options.environment = {"RXCONSOLE_NTP_SHM=" + std::to_string(unit)};
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return s.row(1).starts_with("TIME"); }, 15s)) << s.dump();

  // chronyc's sources, as comma-separated values: mode, state, name, stratum, poll,
  // reach, last sample's age, its offset (adjusted, measured) and error.
  const std::string sources =
      "chronyc -h 127.0.0.1 -p " + std::to_string(command_port) + " -n -c sources 2>&1";
  std::string line;
  double offset = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    s.pump(200ms);
    line = output_of(sources);
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) f.push_back(field);
    if (f.size() >= 9 && f[2] == "GPS" && std::strtol(f[5].c_str(), nullptr, 8) != 0 &&
        f[1] != "?") {
      offset = std::atof(f[8].c_str());
      break;
    }
  }
  s.type("serve\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "time in SHM " + std::to_string(unit), 3s)) << s.dump();
  rx::testing::stop_server(chronyd);
  s.type("quit\r");
  s.wait_exit(10s);
  std::printf("chronyc sources: %s", line.c_str());
  ASSERT_NE(line.find("GPS"), std::string::npos) << line;
  // The sample is the whole second of the message against the arrival of its first byte,
  // a few milliseconds after the second on this line.
  EXPECT_LT(std::fabs(offset), 0.5) << line;
  const int id = ::shmget(static_cast<key_t>(0x4E545030 + unit), 0, 0);
  if (id >= 0) ::shmctl(id, IPC_RMID, nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rx::e2e
