// rxlog's speed on a day's capture (Ba, Bb, Bg and Bk every second: 345,600 frames)
// with --record pos and with --json, against the floor of a bare loop that only splits the same
// file into frames (table length, checksum, CR LF). Both run side by side; the best of a few runs
// of each is printed with the ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/frame_splitting.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "tests/support/capture_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 5;
constexpr int kDaySeconds = 86400;

// `output_to_null`: standard output goes to /dev/null (what is timed is then the work
// without the disk's).
int run_program(const std::vector<std::string>& arguments, bool output_to_null = false) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output_to_null) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <typename F>
double best_seconds(F&& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const fs::path bin_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path rxlog = bin_dir / "rxlog";
  char pattern[] = "/tmp/rxlog-speed-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path capture = dir / "94111001.bin";

  const std::vector<uint8_t> bytes = rx::testing::day_capture(kDaySeconds);
  {
    std::FILE* out = std::fopen(capture.c_str(), "wb");
    if (out == nullptr) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  rx::bench::Split split;
  const double floor_s = best_seconds([&] { split = rx::bench::split_frames_by_length(capture); });
  const rx::MessageTable table;
  const double bytewise_s = best_seconds([&] { rx::bench::split_frames_bytewise(capture, table); });
  int status = 0;
  const double rxlog_s = best_seconds([&] {
    status = run_program({rxlog.string(), "--quiet", "--force", "--record", "pos", "--out",
                          dir.string(), capture.string()});
  });
  const uintmax_t log_size = fs::file_size(dir / "94111001.pos");
  const fs::path json = dir / "94111001.jsonl";
  int json_status = 0;
  const double json_s = best_seconds([&] {
    json_status = run_program(
        {rxlog.string(), "--quiet", "--force", "--json=" + json.string(), capture.string()});
  });
  const uintmax_t json_size = fs::file_size(json);
  const double encoder_s = best_seconds([&] {
    if (json_status == 0) {
      json_status = run_program({rxlog.string(), "--quiet", "--json", "-", capture.string()}, true);
    }
  });
  fs::remove_all(dir);
  if (status == 0) status = json_status;
  if (status != 0) {
    std::fprintf(stderr, "rxlog_speed: %s failed (status %d)\n", rxlog.c_str(), status);
    return 1;
  }

  const double frames = static_cast<double>(split.frames);
  std::printf("one day's capture: %zu bytes, %llu frames (Ba, Bb, Bg, Bk), %llu bad\n",
              bytes.size(), static_cast<unsigned long long>(split.frames),
              static_cast<unsigned long long>(split.bad));
  std::printf("bare frame splitting:       %7.3f s  %6.2f M frames/s  (byte by byte)\n", bytewise_s,
              frames / bytewise_s / 1e6);
  std::printf("frame splitting by length:  %7.3f s  %6.2f M frames/s  (memory-speed floor)\n",
              floor_s, frames / floor_s / 1e6);
  std::printf("rxlog --record pos:         %7.3f s  %6.2f M frames/s  (pos log %ju bytes)\n",
              rxlog_s, frames / rxlog_s / 1e6, log_size);
  std::printf("ratio rxlog / bare loop:    %7.2f  (%.2f against the floor by length; best of %d)\n",
              rxlog_s / bytewise_s, rxlog_s / floor_s, kRuns);
  std::printf("rxlog --json:               %7.3f s  %6.2f M frames/s  (%ju bytes of JSON Lines)\n",
              json_s, frames / json_s / 1e6, json_size);
  std::printf("ratio --json / bare loop:   %7.2f  (%.2f against the floor by length)\n",
              json_s / bytewise_s, json_s / floor_s);
  std::printf(
      "rxlog --json - >/dev/null:  %7.3f s  %6.2f M frames/s  (the same without the disk)\n",
      encoder_s, frames / encoder_s / 1e6);
  std::printf("ratio to the bare loop:     %7.2f  (%.2f against the floor by length)\n",
              encoder_s / bytewise_s, encoder_s / floor_s);
  return 0;
}
