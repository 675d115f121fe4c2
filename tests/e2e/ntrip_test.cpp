// The console forwarding a caster's corrections into the simulated receiver: the
// simulator's reference station behind a real caster (str2str), the receiver with the
// sky's errors in its fixes; and what the console says for a wrong login, an unknown
// mountpoint and a stream of junk.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "sim/geometry.h"
#include "sim/sim_time.h"
#include "sim/track.h"
#include "support/free_port.h"
#include "support/ntrip_caster.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

// The simulator's reference station serving its stream on a TCP port; what its clients
// send is listed in a file.
class Station {
 public:
  explicit Station(const std::string& format) : port_(testing::free_tcp_port()) {
    heard_ = dir_.file("station.log");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = ::open(heard_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 2);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      const std::string program = (bin_dir() / "rxsim").string();
      const std::string port = std::to_string(port_);
      execl(program.c_str(), program.c_str(), "--station", format.c_str(), "--listen", port.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Station() { testing::stop_server(pid_); }
  int port() const { return port_; }
  std::string heard() const {
    std::ifstream in(heard_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  testing::TempDir dir_;
  std::string heard_;
  int port_;
  pid_t pid_ = -1;
};

SessionOptions against(const Simulator& sim, const std::string& url, const std::string& password) {
  SessionOptions options;
  options.com1_device = sim.device();
  options.environment = {"RXCONSOLE_NTRIP=" + url, "RXCONSOLE_NTRIP_USER=rover",
                         "RXCONSOLE_NTRIP_PASSWORD=" + password};
  return options;
}

bool position_page_shown(const ConsoleSession& s) {
  return s.row(18).find("* Position Channel Status *") != std::string::npos &&
         s.row(1).starts_with("TIME");
}

// Asks `ntrip` again until its line holds `text` (the client's state changes as it
// tries); false when 15 s pass without it.
bool ntrip_line_says(ConsoleSession& s, std::string_view text) {
  return s.wait_for_screen(
      [&] {
        s.type("ntrip\r");
        s.run_for(300ms);
        return s.row(kResponseRow).find(text) != std::string::npos;
      },
      15s);
}

bool screen_has(const ConsoleSession& s, std::string_view text) {
  return s.screen().find(text) != std::string::npos;
}

struct Fix {
  bool differential;
  double error_m;  // horizontal, from where the simulator's track was at the fix's time
};

// The rows of a position log, each against the track (the simulator keeps UTC).
std::vector<Fix> fixes_of(const std::string& log) {
  std::vector<Fix> out;
  std::istringstream lines(log);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<double> v;
    std::vector<std::string> texts;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) {
      v.push_back(std::atof(field.c_str()));
      texts.push_back(field);
    }
    if (v.size() < 20) continue;
    const int64_t days = sim::days_from_civil(static_cast<int>(v[2]), static_cast<int>(v[0]),
                                              static_cast<int>(v[1]));
    const double unix_s = days * 86400.0 + v[3] * 3600 + v[4] * 60 + v[5];
    const sim::TrackPoint truth = sim::track_at(unix_s);
    const double lat = v[6] / 3600000.0 * sim::kDegree;
    const double lon = v[7] / 3600000.0 * sim::kDegree;
    const double north = (lat - truth.position.latitude_rad) * sim::meridian_radius_m(lat);
    const double east =
        (lon - truth.position.longitude_rad) * sim::prime_vertical_radius_m(lat) * std::cos(lat);
    const auto status = static_cast<uint8_t>(std::strtoul(texts[19].c_str(), nullptr, 16));  // hex
    if ((status & 0x20) == 0) continue;  // no 3-D fix
    out.push_back({(status & 0x04) != 0, std::hypot(north, east)});
  }
  return out;
}

TEST(E2eNtrip, CorrectionsFromACasterMakeTheFixesDifferentialAndCloser) {
  Station station("rtcm3");
  testing::NtripCaster caster(station.port(), "NEAR", "rover", "s3cret");
  Simulator sim({"--ranging-errors", "--gps-time"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim, caster.url("NEAR"), "s3cret"));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));
  s.type("record pos\r");
  const std::string name = wait_for_opened_record_file(s, "pos", 3s);
  ASSERT_FALSE(name.empty());
  // The caster is not there yet: the fixes carry the sky's errors.
  s.type("ntrip\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "cannot connect to 127.0.0.1:", 5s)) << s.dump();
  s.run_for(8s);
  ASSERT_TRUE(caster.start());
  // Off and on again connects at once, rather than at the next try of the back-off.
  s.type("ntrip off\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "NTRIP off (127.0.0.1:", 3s)) << s.dump();
  s.type("ntrip on\r");
  ASSERT_TRUE(s.wait_for_screen([&] { return screen_has(s, "DIFFERENTIAL"); }, 60s)) << s.dump();
  s.run_for(10s);
  s.type("ntrip\r");
  EXPECT_TRUE(
      s.wait_for_text(kResponseRow, "127.0.0.1:" + std::to_string(caster.port()) + "/NEAR: ", 5s))
      << s.dump();
  const std::string told = s.row(kResponseRow) + s.row(kResponseRow + 1);
  EXPECT_NE(told.find("1004x"), std::string::npos) << told;
  EXPECT_NE(told.find("; sent "), std::string::npos) << told;
  s.type("record pos c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, std::string("Response: Closed ") + name, 3s));
  const std::optional<std::string> log = s.read_work_file(name);
  ASSERT_TRUE(log.has_value());
  double raw = 0, corrected = 0;
  int raw_count = 0, corrected_count = 0;
  for (const Fix& f : fixes_of(*log)) {
    (f.differential ? corrected : raw) += f.error_m;
    ++(f.differential ? corrected_count : raw_count);
  }
  ASSERT_GE(raw_count, 4) << *log;
  ASSERT_GE(corrected_count, 4);
  raw /= raw_count;
  corrected /= corrected_count;
  std::printf("mean horizontal error: %.2f m over %d fixes, differential %.2f m over %d\n", raw,
              raw_count, corrected, corrected_count);
  EXPECT_LT(corrected * 5, raw) << raw << " m against " << corrected << " m";
  // The caster passed the receiver's position on to the station.
  EXPECT_NE(station.heard().find("station heard $GPGGA,"), std::string::npos) << station.heard();
  // The corrections page shows what was sent.
  s.type("\033[18~");  // F7
  EXPECT_TRUE(s.wait_for_screen([&] { return screen_has(s, "GPS Time Reference:"); }, 5s))
      << s.dump();
}

TEST(E2eNtrip, WrongLoginUnknownMountpointAndJunkAreTold) {
  Station station("rtcm3");
  testing::NtripCaster caster(station.port(), "NEAR", "rover", "s3cret");
  ASSERT_TRUE(caster.start());
  Simulator sim({"--gps-time"});
  ASSERT_FALSE(sim.device().empty());
  {
    ConsoleSession s(against(sim, caster.url("NEAR"), "wrong"));
    ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
    ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));
    ASSERT_TRUE(ntrip_line_says(s, "refused the login (401 Unauthorized)")) << s.dump();
    EXPECT_EQ(s.screen().find("wrong"), std::string::npos);
    s.type("quit\r");
    s.wait_exit(5s);
  }
  {
    ConsoleSession s(against(sim, caster.url("ELSEWHERE"), "s3cret"));
    ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
    // The source table comes up in the right pane by itself.
    ASSERT_TRUE(s.wait_for_screen([&] { return screen_has(s, "* NTRIP Source Table *"); }, 20s))
        << s.dump();
    EXPECT_TRUE(screen_has(s, "NEAR      RTCM 3.2  47.53    8.54")) << s.dump();
    s.type("ntrip\r");
    EXPECT_TRUE(s.wait_for_text(kResponseRow, "has no mountpoint ELSEWHERE", 5s)) << s.dump();
    s.type("quit\r");
    s.wait_exit(5s);
  }
  {
    // A stream of junk: counted as bad frames, nothing sent to the receiver.
    testing::TempDir dir;
    const int junk_port = testing::free_tcp_port();
    const pid_t junk = fork();
    if (junk == 0) {
      const std::string command =
          "exec python3 -c \"import socket,time,os\ns=socket.socket();"
          "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1);"
          "s.bind(('127.0.0.1'," +
          std::to_string(junk_port) +
          "));s.listen(1)\n"
          "while True:\n c,_=s.accept()\n try:\n  while True: "
          "c.send(b'\\xd3\\x00\\x13'+os.urandom(200)); time.sleep(0.05)\n except Exception: pass\"";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    pid_t server = junk;
    ASSERT_TRUE(
        testing::wait_until_serving(server, [&] { return testing::accepting_on(junk_port); }));
    testing::NtripCaster junk_caster(junk_port, "JUNK", "rover", "s3cret");
    ASSERT_TRUE(junk_caster.start());
    ConsoleSession s(against(sim, junk_caster.url("JUNK"), "s3cret"));
    ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
    ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));
    ASSERT_TRUE(ntrip_line_says(s, " bad")) << s.dump();
    EXPECT_EQ(s.row(kResponseRow).find("sent"), std::string::npos) << s.row(kResponseRow);
    EXPECT_TRUE(s.running());
    s.type("quit\r");
    s.wait_exit(5s);
    testing::stop_server(server);
  }
}

}  // namespace
}  // namespace rx::e2e
