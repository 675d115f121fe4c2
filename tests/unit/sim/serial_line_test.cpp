// The simulator on a real pseudo-terminal, driven from the console's side of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/options.h"
#include "sim/serial_line.h"
#include "sim/simulator.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::ids_of;
using testing::request;
using testing::split_frames;
using Ids = std::vector<std::string>;

// The simulator's loop on its own thread, stopped through a pipe.
class RunningSimulator {
 public:
  explicit RunningSimulator(SimulatorConfig config) {
    std::string error;
    opened_ = open_pseudo_terminal(line_, error);
    EXPECT_TRUE(opened_) << error;
    if (!opened_ || ::pipe(stop_) != 0) return;
    init_simulator(*sim_, config);
    thread_ = std::thread([this] { status_ = run_on_line(*sim_, line_, stop_[0]); });
  }
  ~RunningSimulator() { stop(); }

  int stop() {
    if (thread_.joinable()) {
      const char byte = 1;
      EXPECT_EQ(::write(stop_[1], &byte, 1), 1);
      thread_.join();
      ::close(stop_[0]);
      ::close(stop_[1]);
    }
    close_line(line_);
    return status_;
  }
  const std::string& path() const { return line_.path; }
  bool opened() const { return opened_; }
  // CPU time the loop has used so far.
  double cpu_seconds() {
    clockid_t id{};
    timespec ts{};
    if (pthread_getcpuclockid(thread_.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0)
      return -1;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }

 private:
  std::unique_ptr<Simulator> sim_ = std::make_unique<Simulator>();
  Line line_;
  bool opened_ = false;
  int stop_[2] = {-1, -1};
  int status_ = -1;
  std::thread thread_;
};

// The console's end: raw, at a chosen speed.
class ConsoleEnd {
 public:
  explicit ConsoleEnd(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    EXPECT_GE(fd_, 0) << path;
  }
  ~ConsoleEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  void set_baud(speed_t speed) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd_, &t), 0);
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &t), 0);
    tcflush(fd_, TCIFLUSH);  // what arrived at the old speed
  }
  void send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void send(const std::string& text) { send(std::vector<uint8_t>(text.begin(), text.end())); }
  // Everything that arrives within the time.
  std::vector<uint8_t> receive_for(int ms) {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
        uint8_t chunk[512];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
      }
    }
    return bytes;
  }
  // Everything that arrives until `done` holds for it, or the deadline passes.
  template <class Done>
  std::vector<uint8_t> receive_until(Done done, int deadline_ms = 10'000) {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!done(bytes)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
        uint8_t chunk[512];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
      }
    }
    return bytes;
  }
  // Sends the request and collects the frames that come back until every one of
  // `wanted` is among them (or 10 s have passed).
  Ids exchange_until(const std::vector<uint8_t>& frame, const Ids& wanted) {
    send(frame);
    const std::vector<uint8_t> bytes = receive_until([&](const std::vector<uint8_t>& got) {
      const Ids ids = ids_of(split_frames(got));
      return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
      });
    });
    return ids_of(split_frames(bytes));
  }
  // What comes back to the request within `ms`: for checking that nothing does.
  Ids exchange(const std::vector<uint8_t>& frame, int ms) {
    send(frame);
    return ids_of(split_frames(receive_for(ms)));
  }

 private:
  int fd_;
};

std::string first_of(const Ids& ids) {
  return ids.empty() ? "" : ids.front();
}

bool contains(const Ids& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(SerialLine, AnswersAtTheSameSpeedOnly) {
  RunningSimulator sim({});
  ASSERT_TRUE(sim.opened());
  ASSERT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
  ConsoleEnd console(sim.path());
  console.set_baud(B9600);
  // The answer, maybe followed by the position stream it starts, if a second began.
  EXPECT_EQ(first_of(console.exchange_until(request("Ag", {0x0A}), {"Ag"})), "Ag");

  // At 4800 baud both directions are garbage: the request is lost, and so is the
  // position stream that the first request started.
  console.set_baud(B4800);
  EXPECT_EQ(console.exchange(request("Ah", {0xFF}), 1300), Ids{});
  console.set_baud(B9600);
  const Ids back = console.exchange_until(request("Ag", {0xFF}), {"Ag", "Ba"});
  EXPECT_TRUE(contains(back, "Ag"));
  EXPECT_TRUE(contains(back, "Ba"));
  EXPECT_FALSE(contains(back, "Ah"));
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SerialLine, WaitsQuietlyWhileTheConsoleHasTheLineClosed) {
  RunningSimulator sim({});
  ASSERT_TRUE(sim.opened());
  {
    ConsoleEnd console(sim.path());
    console.set_baud(B9600);
    EXPECT_EQ(first_of(console.exchange_until(request("Rk", {0xFF}), {"Rk"})), "Rk");
  }
  // Closed: the loop sleeps between looks instead of spinning on the hang-up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double before = sim.cpu_seconds();
  ASSERT_GE(before, 0.0) << "the loop's CPU clock cannot be read";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const double used = sim.cpu_seconds() - before;
  EXPECT_LT(used, 0.15) << "CPU seconds in 0.8 s";

  // Opened again, it answers again.
  ConsoleEnd console(sim.path());
  console.set_baud(B9600);
  EXPECT_TRUE(contains(console.exchange_until(request("Ag", {0xFF}), {"Ag"}), "Ag"));
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SerialLine, TextModeIsHeardAt4800AndLeftForBinaryAt9600) {
  SimulatorConfig config;
  config.nmea = true;
  RunningSimulator sim(config);
  ASSERT_TRUE(sim.opened());
  ConsoleEnd console(sim.path());
  console.set_baud(B9600);
  EXPECT_TRUE(console.receive_for(1200).empty()) << "the sentences are at 4800 baud";
  console.set_baud(B4800);
  auto has_sentence = [](const std::vector<uint8_t>& got) {
    return std::string(got.begin(), got.end()).find("$GPGGA,") != std::string::npos;
  };
  const std::vector<uint8_t> text = console.receive_until(has_sentence);
  const std::string sentences(text.begin(), text.end());
  EXPECT_NE(sentences.find("$GPGGA,"), std::string::npos) << sentences;
  console.send(std::string(kSwitchSentence));
  // Once the receiver has taken the sentence it talks binary at 9600 baud, which is
  // nothing at 4800: wait for a second and a half without a sentence before changing
  // speed, or the switch would be heard at the wrong speed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    const std::vector<uint8_t> heard = console.receive_for(1500);
    if (std::find(heard.begin(), heard.end(), '$') == heard.end()) break;
  }
  console.set_baud(B9600);
  EXPECT_TRUE(contains(console.exchange_until(request("Ao", {0xFF}), {"Ao"}), "Ao"));
  EXPECT_EQ(sim.stop(), 0);
}

TEST(Options, CommandLine) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
    int channels;
    int corrupt;
    bool noise, silent, nmea;
    std::string device;
    bool link_unit = false;
  };
  const Case cases[] = {
      {{}, true, 6, 0, false, false, false, ""},
      {{"--channels", "8", "--noise", "--corrupt", "5", "/dev/ttyUSB0"},
       true,
       8,
       5,
       true,
       false,
       false,
       "/dev/ttyUSB0"},
      {{"--silent", "--nmea"}, true, 6, 0, false, true, true, ""},
      {{"--link-unit"}, true, 6, 0, false, false, false, "", true},
      {{"--link-unit", "--channels", "8"}, false, 0, 0, false, false, false, ""},
      {{"--channels", "7"}, false, 0, 0, false, false, false, ""},
      {{"--channels"}, false, 0, 0, false, false, false, ""},
      {{"--corrupt", "0"}, false, 0, 0, false, false, false, ""},
      {{"--corrupt", "x3"}, false, 0, 0, false, false, false, ""},
      {{"--fast"}, false, 0, 0, false, false, false, ""},
      {{"/dev/a", "/dev/b"}, false, 0, 0, false, false, false, ""},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    const bool ok = parse_options(c.args, o, error);
    ASSERT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args[0]);
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o.config.channels, c.channels);
    EXPECT_EQ(o.config.corrupt_every, c.corrupt);
    EXPECT_EQ(o.config.noise, c.noise);
    EXPECT_EQ(o.config.silent, c.silent);
    EXPECT_EQ(o.config.nmea, c.nmea);
    EXPECT_EQ(o.device, c.device);
    EXPECT_EQ(o.config.link_unit, c.link_unit);
  }
  Options o;
  std::string error;
  const std::vector<std::string_view> random_corruption = {"--corrupt-random", "7", "--seed", "3"};
  ASSERT_TRUE(parse_options(random_corruption, o, error)) << error;
  EXPECT_EQ(o.config.corrupt_random, 7);
  EXPECT_EQ(o.config.corrupt_every, 0);
  EXPECT_EQ(o.config.seed, 3u);
  const std::vector<std::string_view> none = {"--corrupt-random", "0"};
  EXPECT_FALSE(parse_options(none, o, error));
}

}  // namespace
}  // namespace rx::sim
