// Playback speed: a day's capture (one Ba, Bb, Bg and Bk frame a second, 345,600
// frames) played back by the real console with the range page shown and the position log
// open, against a bare loop that only splits the same file into frames. Prints both
// times and their ratio.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/support/frame_splitting.h"
#include "console/console.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "sim/messages.h"
#include "sim/navigation.h"
#include "sim/settings.h"
#include "tests/support/fakes.h"

namespace {

using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

constexpr int kSecondsPerDay = 86400;
constexpr double kDayStartUnix = 784425600.0;  // 10 November 1994, 00:00 UTC

// The fake clock's waits take no time, but renders follow the real time as they do on a
// terminal.
class BenchClock : public rx::testing::FakeClock {
 public:
  int64_t monotonic_microseconds() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
  }
};

std::vector<uint8_t> day_capture() {
  rx::sim::SettingsInForce settings = rx::sim::default_settings();
  rx::sim::ChannelTable channels{};
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kSecondsPerDay) * 300);
  std::array<uint8_t, 512> frame{};
  for (int s = 0; s < kSecondsPerDay; ++s) {
    const rx::sim::Epoch epoch = rx::sim::compute_epoch(settings, channels, 6, kDayStartUnix + s);
    uint16_t n = rx::sim::build_position(epoch, 6, frame);
    out.insert(out.end(), frame.begin(), frame.begin() + n);
    n = rx::sim::build_visibility(epoch, frame);
    out.insert(out.end(), frame.begin(), frame.begin() + n);
    n = rx::sim::build_range(epoch, 6, frame);
    out.insert(out.end(), frame.begin(), frame.begin() + n);
    n = rx::sim::build_extended(epoch, 6, frame);
    out.insert(out.end(), frame.begin(), frame.begin() + n);
  }
  return out;
}

struct PlaybackRun {
  double seconds = 0;
  uint64_t frames = 0;
  uintmax_t log_bytes = 0;
};

PlaybackRun play_back(const std::filesystem::path& dir, const std::string& capture_name,
                      bool frame_by_frame) {
  rx::testing::ScriptedSerialPort port;
  rx::testing::FakeTerminal terminal;
  BenchClock clock;
  rx::testing::FakeShell shell;
  const std::filesystem::path run_dir = dir / (frame_by_frame ? "frames" : "blocks");
  std::filesystem::create_directories(run_dir);
  std::filesystem::copy_file(dir / capture_name, run_dir / capture_name,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(run_dir / "94111001.pos");
  rx::Console console(rx::full_edition(), rx::Platform{port, terminal, clock, shell, true},
                      run_dir);
  console.draw_every_frame(frame_by_frame);
  terminal.type("\r\r");
  if (!console.start()) return {};
  // A first answer, so that no baud-rate scan follows.
  port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
  console.iterate();
  terminal.press_function_key(0x40);  // F6: the range page
  terminal.type("record pos\r");
  for (int i = 0; i < 100 && !terminal.keys.empty(); ++i) console.iterate();
  terminal.type("run " + capture_name + "\r");
  const uint64_t before = console.link().frames_ok;
  const auto start = SteadyClock::now();
  while (!terminal.keys.empty() || console.state().command_file_active) console.iterate();
  const auto end = SteadyClock::now();
  PlaybackRun run;
  run.seconds = Seconds(end - start).count();
  run.frames = console.link().frames_ok - before;
  terminal.type("record pos c\r");
  for (int i = 0; i < 100 && !terminal.keys.empty(); ++i) console.iterate();
  std::error_code error;
  run.log_bytes = std::filesystem::file_size(run_dir / "94111001.pos", error);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  // --frame-by-frame: also a playback that draws every page for every frame;
  // --repeat N: the playback N times (for a profile of the playback alone).
  bool also_frame_by_frame = false;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frame-by-frame") == 0) also_frame_by_frame = true;
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::atoi(argv[++i]);
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rx_playback_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> capture = day_capture();
  {
    std::FILE* out = std::fopen((dir / "day.bin").c_str(), "wb");
    std::fwrite(capture.data(), 1, capture.size(), out);
    std::fclose(out);
  }
  const rx::MessageTable table;
  // The file is read once so that every run finds it in the page cache; each floor is
  // the best of as many runs as the playback.
  rx::bench::split_frames_bytewise(dir / "day.bin", table);
  uint64_t split = 0;
  double split_seconds = 1e9;
  double floor_seconds = 1e9;
  for (int i = 0; i < std::max(repeat, 3); ++i) {
    const auto start = SteadyClock::now();
    split = rx::bench::split_frames_bytewise(dir / "day.bin", table);
    split_seconds = std::min(split_seconds, Seconds(SteadyClock::now() - start).count());
    const auto floor_start = SteadyClock::now();
    rx::bench::split_frames_by_length(dir / "day.bin");
    floor_seconds = std::min(floor_seconds, Seconds(SteadyClock::now() - floor_start).count());
  }

  PlaybackRun played = play_back(dir, "day.bin", false);
  for (int i = 1; i < repeat; ++i) {
    const PlaybackRun again = play_back(dir, "day.bin", false);
    if (again.seconds < played.seconds) played = again;
  }
  std::printf("day capture: %zu bytes, %" PRIu64 " frames\n", capture.size(), split);
  std::printf("bare frame splitting:           %8.3f s  %10.0f frames/s  (byte by byte)\n",
              split_seconds, static_cast<double>(split) / split_seconds);
  std::printf("frame splitting by length:      %8.3f s  %10.0f frames/s  (memory-speed floor)\n",
              floor_seconds, static_cast<double>(split) / floor_seconds);
  std::printf("console playback (F6, pos log): %8.3f s  %10.0f frames/s  (%" PRIu64
              " frames, log %ju bytes)\n",
              played.seconds, static_cast<double>(played.frames) / played.seconds, played.frames,
              played.log_bytes);
  if (also_frame_by_frame) {
    const PlaybackRun each = play_back(dir, "day.bin", true);
    std::printf("frame-by-frame drawing:         %8.3f s  %10.0f frames/s  (%" PRIu64
                " frames, log %ju bytes)\n",
                each.seconds, static_cast<double>(each.frames) / each.seconds, each.frames,
                each.log_bytes);
  }
  std::printf("ratio playback / splitting:     %8.1f  (%.1f against the floor by length)\n",
              played.seconds / split_seconds, played.seconds / floor_seconds);
  std::filesystem::remove_all(dir);
  return played.frames == split ? 0 : 1;
}
