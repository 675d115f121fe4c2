// rxlog's speed on a day's capture (Ba, Bb, Bg and Bk every second: 345,600 frames), each
// output alone and all of them together, against two loops that only split the same file
// into frames: the receiver's way, byte by byte, and by table length (near the speed of
// memory). The runs are interleaved, the bare byte-by-byte loop before every run of rxlog
// (A B A B), so that a machine whose load changes slows both sides alike; each figure is
// the median of its runs, and one median of the byte-by-byte loop divides every figure.
// The peak memory of each run is printed too, and the SVG report's for sixteen days.
//
// RXLOG_SPEED_RUNS sets the runs of each (at least five, the default).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/rxlog_speed/child_run.h"
#include "bench/rxlog_speed/publish_speed.h"
#include "bench/support/frame_splitting.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "tests/support/capture_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLeastRuns = 5;
constexpr int kDaySeconds = 86400;
constexpr int kLongCaptureDays = 16;

using Run = rx::bench::ChildRun;

// `output_to_null`: standard output goes to /dev/null.
Run run_program(const std::vector<std::string>& arguments, bool output_to_null = false) {
  return output_to_null ? rx::bench::run_child(arguments, 1, "/dev/null")
                        : rx::bench::run_child(arguments);
}

// On a virtual machine whose kernel reports freed memory to its host, the memory of each
// file removed goes back to the host, and the next file's page cache is made of pages
// the host must give again: the kernel's time for a file on the disk then varies
// severalfold from run to run. The kibibytes reported so far, or -1 without reporting.
long long reported_to_host_kib() {
  std::FILE* file = std::fopen("/sys/module/page_reporting/parameters/reported_kib", "r");
  if (file == nullptr) return -1;
  long long kib = -1;
  if (std::fscanf(file, "%lld", &kib) != 1) kib = -1;
  std::fclose(file);
  return kib;
}

template <typename F>
double timed(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Output {
  std::string name;
  std::vector<std::string> arguments;  // after the program's name, before the capture
  bool to_null = false;
  std::vector<double> seconds;
  std::vector<double> system_seconds;
  long peak_kb = 0;
};

}  // namespace

int main() {
  const fs::path bin_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string rxlog = (bin_dir / "rxlog").string();
  int runs = kLeastRuns;
  if (const char* text = std::getenv("RXLOG_SPEED_RUNS")) runs = std::max(runs, std::atoi(text));
  char pattern[] = "/tmp/rxlog-speed-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::string capture = (dir / "94111001.bin").string();
  const std::string out = dir.string();

  if (const pid_t maker = fork(); maker == 0) {
    const std::vector<uint8_t> bytes = rx::testing::day_capture(kDaySeconds);
    std::FILE* file = std::fopen(capture.c_str(), "wb");
    if (file == nullptr) _exit(1);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    _exit(std::fclose(file) == 0 && written ? 0 : 1);
  } else {
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      fs::remove_all(dir);
      return 1;
    }
  }
  const uintmax_t capture_size = fs::file_size(capture);

  const std::vector<std::string> common = {rxlog, "--quiet", "--force"};
  std::vector<Output> outputs;
  const auto add = [&](std::string name, std::vector<std::string> arguments, bool to_null = false) {
    Output& output = outputs.emplace_back();
    output.name = std::move(name);
    output.arguments = std::move(arguments);
    output.to_null = to_null;
  };
  add("decode only (no output)", {});
  const char* kWords[] = {"pos", "ps8", "rng", "rg8", "ext", "et8", "cor",
                          "alt", "ein", "alm", "eph", "dsp", "all"};
  std::string every_word;
  for (const char* word : kWords) {
    add(std::string("--record ") + word, {"--record", word, "--out", out});
    every_word += every_word.empty() ? word : std::string(",") + word;
  }
  add("--gpx", {"--gpx", out + "/day.gpx"});
  add("--svg", {"--svg", out + "/day.svg"});
  add("--json FILE", {"--json=" + out + "/day.jsonl"});
  add("--json - >/dev/null", {"--json", "-"}, true);
  // The same file in memory (tmpfs), where no disk's write-back weighs on the run: on a
  // virtual machine the kernel's time for a file on the disk varies severalfold between
  // runs of the same command.
  char memory_pattern[] = "/dev/shm/rxlog-speed-XXXXXX";
  const bool in_memory = mkdtemp(memory_pattern) != nullptr;
  const fs::path memory_dir = in_memory ? fs::path(memory_pattern) : fs::path();
  const auto remove_dirs = [&] {
    fs::remove_all(dir);
    if (in_memory) fs::remove_all(memory_dir);
  };
  if (in_memory) add("--json FILE in /dev/shm", {"--json=" + (memory_dir / "day.jsonl").string()});
  add("13 words, GPX, SVG, JSON", {"--record", every_word, "--out", out, "--gpx", out + "/all.gpx",
                                   "--svg", out + "/all.svg", "--json=" + out + "/all.jsonl"});

  const rx::MessageTable table;
  std::vector<double> bytewise, by_length;
  rx::bench::Split split;
  uint64_t bytewise_frames = 0;
  uintmax_t json_size = 0;
  const long long reported_before = reported_to_host_kib();
  for (int round = 0; round < runs; ++round) {
    by_length.push_back(timed([&] { split = rx::bench::split_frames_by_length(capture); }));
    for (Output& output : outputs) {
      bytewise.push_back(
          timed([&] { bytewise_frames = rx::bench::split_frames_bytewise(capture, table); }));
      // Each run writes new files, as a first run would: with --force over the files of
      // the run before, the kernel's freeing of hundreds of megabytes they held (in the
      // rename or truncation) would be counted as the output's time.
      for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path() != capture) fs::remove(entry.path());
      }
      if (in_memory) {
        for (const fs::directory_entry& entry : fs::directory_iterator(memory_dir)) {
          fs::remove(entry.path());
        }
      }
      std::vector<std::string> arguments = common;
      arguments.insert(arguments.end(), output.arguments.begin(), output.arguments.end());
      arguments.push_back(capture);
      const Run run = run_program(arguments, output.to_null);
      if (run.status != 0) {
        std::fprintf(stderr, "rxlog_speed: %s failed (status %d)\n", output.name.c_str(),
                     run.status);
        remove_dirs();
        return 1;
      }
      output.seconds.push_back(run.seconds);
      output.system_seconds.push_back(run.system_seconds);
      if (output.name == "--json FILE") json_size = fs::file_size(dir / "day.jsonl");
      output.peak_kb = std::max(output.peak_kb, run.peak_kb);
    }
  }

  const long long reported_after = reported_to_host_kib();

  // The report of sixteen days (the day given sixteen times): its peak memory against one
  // day's. Before the publishing, whose framed messages raise this program's peak: a child
  // counts the peak of the pages it shared until its exec.
  std::vector<std::string> long_report = common;
  long_report.insert(long_report.end(), {"--svg", out + "/long.svg"});
  for (int d = 0; d < kLongCaptureDays; ++d) long_report.push_back(capture);
  const Run long_run = run_program(long_report);
  if (long_run.status != 0) {
    remove_dirs();
    std::fprintf(stderr, "rxlog_speed: --svg of %d days failed (status %d)\n", kLongCaptureDays,
                 long_run.status);
    return 1;
  }

  const rx::bench::PublishFigures publishing =
      rx::bench::measure_publishing(rxlog, capture, dir, runs, [&] {
        const double seconds =
            timed([&] { bytewise_frames = rx::bench::split_frames_bytewise(capture, table); });
        bytewise.push_back(seconds);
        return seconds;
      });

  remove_dirs();

  const double frames = static_cast<double>(split.frames);
  const double divisor = median(bytewise);
  const double floor = median(by_length);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "one day's capture: %ju bytes, %llu frames (Ba, Bb, Bg, Bk), %llu bad; "
      "%d rounds, medians; load average %.1f %.1f %.1f on %ld cores\n",
      capture_size, static_cast<unsigned long long>(split.frames),
      static_cast<unsigned long long>(split.bad), runs, load[0], load[1], load[2],
      sysconf(_SC_NPROCESSORS_ONLN));
  if (bytewise_frames != split.frames) {
    std::printf("(the byte-by-byte loop found %llu frames)\n",
                static_cast<unsigned long long>(bytewise_frames));
  }
  std::printf("\n| %-26s | %8s | %9s | %9s | %9s | %8s | %8s |\n", "what", "seconds", "M frames/s",
              "/ bytewise", "/ length", "peak MB", "system s");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(28, '-').c_str(),
              std::string(10, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(11, '-').c_str(),
              std::string(10, '-').c_str(), std::string(10, '-').c_str());
  // `system`: the child's median CPU in the kernel (a file's page cache is made there),
  // negative for the loops run in this program.
  const auto row = [&](const std::string& name, double seconds, long peak_kb, double system) {
    char peak[16] = "";
    if (peak_kb > 0) std::snprintf(peak, sizeof peak, "%.1f", static_cast<double>(peak_kb) / 1024);
    char kernel[16] = "";
    if (system >= 0) std::snprintf(kernel, sizeof kernel, "%.3f", system);
    std::printf("| %-26s | %8.3f | %10.2f | %10.2f | %9.2f | %8s | %8s |\n", name.c_str(), seconds,
                frames / seconds / 1e6, seconds / divisor, seconds / floor, peak, kernel);
  };
  row("split byte by byte", divisor, 0, -1);
  row("split by length", floor, 0, -1);
  long day_svg_kb = 0;
  for (const Output& output : outputs) {
    row(output.name, median(output.seconds), output.peak_kb, median(output.system_seconds));
    if (output.name == "--svg") day_svg_kb = output.peak_kb;
  }
  std::printf("\nJSON Lines of the day: %ju bytes\n", json_size);
  if (reported_before >= 0 && reported_after >= reported_before) {
    std::printf(
        "Freed memory reported to the virtual machine's host during the runs: %.0f MB (the "
        "kernel's time for the cache pages of new files rises with it)\n",
        static_cast<double>(reported_after - reported_before) / 1024);
  }
  std::printf("--svg of %d days: %.1f MB peak, %.2f times one day's\n", kLongCaptureDays,
              static_cast<double>(long_run.peak_kb) / 1024,
              day_svg_kb > 0 ? static_cast<double>(long_run.peak_kb) / day_svg_kb : 0);
  if (publishing.ok) {
    const double seconds = median(publishing.seconds);
    std::printf(
        "\n--publish into a local mosquitto (QoS 0, no subscriber): %llu messages, "
        "median %.3f s = %.0f messages/s, %.2f cores for rxlog (CPU / wall), %.2f times the "
        "byte-by-byte loop\n",
        publishing.messages, seconds, static_cast<double>(publishing.messages) / seconds,
        median(publishing.cores), seconds / divisor);
    const double ceiling = median(publishing.ceiling_seconds);
    std::printf(
        "  the broker meanwhile: %.2f cores; the same %llu messages framed beforehand and "
        "written from memory: median %.3f s = %.0f messages/s, the broker at %.2f cores "
        "(its ceiling)\n",
        median(publishing.broker_cores), publishing.ceiling_messages, ceiling,
        static_cast<double>(publishing.ceiling_messages) / ceiling,
        median(publishing.ceiling_broker_cores));
  }
  return publishing.ok ? 0 : 1;
}
