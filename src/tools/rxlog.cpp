#include "tools/rxlog.h"

#include <getopt.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversions/utc_time.h"
#include "export/gpx_writer.h"
#include "export/message_json.h"
#include "export/output_file.h"
#include "export/svg_report.h"
#include "platform/signals.h"
#include "session/capture_player.h"
#include "session/default_data.h"
#include "session/publisher.h"

namespace rx {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "rxlog";
// Playback reads the capture byte by byte: a large buffer and no stream locking.
constexpr size_t kReadBuffer = 1 << 20;
constexpr size_t kWriteBuffer = 1 << 20;
// How long a replay waits for the broker to take the next message, and for the last.
constexpr int kPublishWaitMs = 30'000;
constexpr int kConnectWaitMs = 10'000;  // for the first connection

struct Options {
  std::vector<int16_t> words;  // record word codes, in the order given
  fs::path out_dir = ".";
  std::optional<fs::path> gpx;
  std::optional<fs::path> svg;
  bool json = false;
  fs::path json_file;  // empty or "-": standard output
  uint8_t channels = 6;
  bool channels_given = false;
  // The program whose logs are written: its message table, record words and layouts.
  const ReceiverEdition* edition = &full_receiver_edition();
  bool quiet = false;
  bool force = false;
  std::optional<CaptureFormat> format;
  // The console's default data file, whose reference point the offsets of the position
  // log are measured from: GPS_DFLT.DTA in the current directory unless named.
  std::optional<fs::path> reference_file;
  ReferencePoint reference;
  std::vector<std::string> inputs;
  std::string publish_url;  // empty: no publishing
};

void error(std::string_view subject, std::string_view reason) {
  std::fprintf(stderr, "%s: %.*s: %.*s\n", kProgram, static_cast<int>(subject.size()),
               subject.data(), static_cast<int>(reason.size()), reason.data());
}

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char a = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
    if (a != suffix[i]) return false;
  }
  return true;
}

std::optional<CaptureFormat> format_of_name(std::string_view name) {
  if (ends_with_ignoring_case(name, ".bin")) return CaptureFormat::bin;
  if (ends_with_ignoring_case(name, ".all")) return CaptureFormat::all;
  return std::nullopt;
}

// Adds the words of "pos,rng,..." to the options; false after an error message.
bool parse_words(std::string_view list, Options& options) {
  RecordWords words;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string word(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    for (char& c : word) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (word.empty()) continue;
    const RecordWord* entry = words.find(word);
    const std::string subject = "--record " + word;
    if (entry == nullptr) {
      error(subject,
            "not a record word (pos, ps8, rng, rg8, ext, et8, cor, alt, ein, alm, "
            "eph, dsp, all)");
      return false;
    }
    if (entry->code == rec::bin) {
      error(subject, "the raw capture is not recorded from a capture: it is the input");
      return false;
    }
    if (entry->code == rec::evt) {
      error(subject, "event marks come from the operator's F10 key, not from a capture");
      return false;
    }
    if (!entry->recordable) {
      error(subject, "not a recordable word");
      return false;
    }
    bool seen = false;
    for (int16_t code : options.words) seen = seen || code == entry->code;
    if (!seen) options.words.push_back(entry->code);
  }
  return true;
}

enum class Parse { run, done, failed };

Parse parse_arguments(int argc, char** argv, Options& options) {
  enum { kForce = 256, kReference, kPublish, kVersion, kEdition };
  static const option kLong[] = {
      {"record", required_argument, nullptr, 'r'},
      {"out", required_argument, nullptr, 'o'},
      {"gpx", required_argument, nullptr, 'g'},
      {"svg", required_argument, nullptr, 's'},
      {"json", optional_argument, nullptr, 'j'},
      {"channels", required_argument, nullptr, 'c'},
      {"edition", required_argument, nullptr, kEdition},
      {"quiet", no_argument, nullptr, 'q'},
      {"format", required_argument, nullptr, 'f'},
      {"force", no_argument, nullptr, kForce},
      {"reference", required_argument, nullptr, kReference},
      {"publish", required_argument, nullptr, kPublish},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a full restart of getopt, should the program run twice in a process
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, "+r:o:g:s:j::c:qf:h", kLong, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'r':
        if (!parse_words(optarg, options)) return Parse::failed;
        break;
      case 'o':
        options.out_dir = optarg;
        break;
      case 'g':
        options.gpx = fs::path(optarg);
        break;
      case 's':
        options.svg = fs::path(optarg);
        break;
      case 'j':
        options.json = true;
        if (optarg != nullptr) {
          options.json_file = optarg;
        } else if (optind < argc && argv[optind][0] != '\0' &&
                   (argv[optind][0] != '-' || std::string_view(argv[optind]) == "-") &&
                   !format_of_name(argv[optind])) {
          // "--json FILE": the next argument is the file unless it is a capture.
          options.json_file = argv[optind++];
        }
        break;
      case 'c':
        if (std::string_view(optarg) == "6") {
          options.channels = 6;
        } else if (std::string_view(optarg) == "8") {
          options.channels = 8;
        } else {
          error(std::string("--channels ") + optarg, "the channel count is 6 or 8");
          return Parse::failed;
        }
        options.channels_given = true;
        break;
      case kEdition: {
        const std::string_view name = optarg;
        if (name == "rxconsole" || name == "full") {
          options.edition = &full_receiver_edition();
        } else if (name == "rxconsole6" || name == "6") {
          options.edition = &six_channel_receiver_edition();
        } else {
          error(std::string("--edition ") + optarg, "the edition is rxconsole or rxconsole6 (6)");
          return Parse::failed;
        }
        break;
      }
      case 'q':
        options.quiet = true;
        break;
      case 'f':
        if (std::string_view(optarg) == "bin") {
          options.format = CaptureFormat::bin;
        } else if (std::string_view(optarg) == "all") {
          options.format = CaptureFormat::all;
        } else {
          error(std::string("--format ") + optarg, "the format is bin or all");
          return Parse::failed;
        }
        break;
      case kForce:
        options.force = true;
        break;
      case kReference:
        options.reference_file = fs::path(optarg);
        break;
      case kPublish:
        options.publish_url = optarg;
        break;
      case 'h':
        print_rxlog_usage(stdout);
        return Parse::done;
      case kVersion:
        std::printf("%s %s\n", kProgram, RX_VERSION);
        return Parse::done;
      case ':':
        error(argv[optind - 1], "needs a value (see --help)");
        return Parse::failed;
      default:
        error(argv[optind - 1], "unknown option (see --help)");
        return Parse::failed;
    }
  }
  for (int i = optind; i < argc; ++i) options.inputs.emplace_back(argv[i]);
  // What the six-channel program has not: eight channels, and the logs of their messages.
  if (options.edition != &full_receiver_edition()) {
    if (options.channels != 6) {
      error("--channels 8", "the six-channel program (--edition rxconsole6) has 6 channels");
      return Parse::failed;
    }
    for (int16_t code : options.words) {
      // A program without the extended-data log also refuses `record ext`.
      if (options.edition->record_words.present(code) &&
          (code != rec::ext || options.edition->logs.extended_log)) {
        continue;
      }
      error(std::string("--record ") + full_receiver_edition().record_words.at(code).word,
            "not a log of rxconsole6 (pos, rng, cor, alt, ein, alm, eph, dsp, all)");
      return Parse::failed;
    }
  }
  if (options.inputs.empty()) {
    std::fprintf(stderr, "%s: no capture given (see --help)\n", kProgram);
    return Parse::failed;
  }
  return Parse::run;
}

// The date and time of the first and of the last position message whose time the GPX
// and the JSON give.
struct TimeSpan {
  std::optional<UtcTime> first, last;
  void note(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
            double seconds) {
    const std::optional<UtcTime> time = valid_utc_time(year, month, day, hour, minute, seconds);
    if (!time) return;
    last = time;
    if (!first) first = time;
  }
  // The receiver's positions, and the link unit's one-second solutions and events.
  void note(int16_t index, const Model& m) {
    if (index == msg::Ba || index == msg::Ea) {
      const PositionStatus& p = m.position;
      note(p.year, p.month, p.day, p.hour, p.minutes, p.seconds);
    } else if (index == msg::Rw) {
      const LinkUnitState& u = m.link_unit;
      note(u.lu_year, u.lu_month, u.lu_day, u.lu_hour, u.lu_minute,
           u.lu_second + u.lu_fraction * 1e-9);
    } else if (index == msg::Rn) {
      const LinkUnitState& u = m.link_unit;
      note(u.event_year, u.event_month, u.event_day, u.event_hour, u.event_minute,
           u.event_second + u.event_millisecond * 1e-3);
    }
  }
  static std::string text(const UtcTime& time) {
    char out[kUtcTextSize];
    format_utc_time(time, out);
    return out;
  }
};

// GPX points, JSON lines, the SVG report and the summary's times, from every valid frame.
class Exports : public FrameObserver {
 public:
  GpxWriter* gpx = nullptr;
  std::FILE* json = nullptr;
  int json_error = 0;  // of the first failed write: no more lines are written
  SvgReport* svg = nullptr;
  MessagePublisher* publisher = nullptr;
  bool publish_failed = false;  // the broker stayed away: the rest is not published
  TimeSpan times;
  uint64_t gpx_left_out = 0;  // of the capture being read

  void on_frame(int16_t index, std::span<const uint8_t> frame, const Model& model) override {
    times.note(index, model);
    if (gpx != nullptr && gpx_point(index, model, point_) && !gpx->add(point_)) ++gpx_left_out;
    if (svg != nullptr) svg->add(index, model);
    if (json != nullptr && json_error == 0) {
      append_message_json_line(json_lines_, index, frame, model);
      if (json_lines_.text().size() >= kWriteBuffer) write_json_lines();
    }
    if (publisher != nullptr && !publish_failed) {
      // A replay may wait for the broker, so that no message is dropped.
      if (publisher->wait_for_room(kPublishWaitMs)) {
        publisher->publish(index, frame, model);
      } else {
        publish_failed = true;
      }
    }
  }

  // Writes the JSON Lines gathered so far (a block at a time, and at the end).
  void write_json_lines() {
    const std::string_view lines = json_lines_.text();
    if (json != nullptr && json_error == 0 && !lines.empty()) {
      errno = 0;
      if (std::fwrite(lines.data(), 1, lines.size(), json) != lines.size()) {
        // The JSON stops here; the logs and the other files go on.
        json_error = errno != 0 ? errno : EIO;
      }
    }
    json_lines_.clear();
  }

 private:
  GpxPoint point_;
  JsonWriter json_lines_;  // the lines not yet written
};

// The line of the progress bar in `width` columns, which it never reaches, so that
// the terminal never wraps it: the capture's name is shortened in its middle first,
// then the time left, the rate and the bar give way, in that order.
std::string progress_line(std::string_view name, const std::vector<std::string>& parts,
                          size_t width) {
  const size_t room = width > 1 ? width - 1 : 0;
  constexpr size_t kShortestName = 12;
  constexpr std::string_view kCut = "...";
  size_t kept = parts.size();
  const auto tail_size = [&] {
    size_t n = 0;
    for (size_t i = 0; i < kept; ++i) n += parts[i].size();
    return n;
  };
  while (kept > 1 && std::min(name.size(), kShortestName) + tail_size() > room) --kept;
  std::string line;
  const size_t for_name = room > tail_size() ? room - tail_size() : 0;
  if (name.size() <= for_name) {
    line = name;
  } else if (for_name > kCut.size() + 1) {
    // The start and the end (the extension) of the name, the middle cut out.
    const size_t end = (for_name - kCut.size()) / 2;
    const size_t start = for_name - kCut.size() - end;
    line = std::string(name.substr(0, start)) + std::string(kCut) +
           std::string(name.substr(name.size() - end));
  } else {
    line = name.substr(0, for_name);
  }
  for (size_t i = 0; i < kept; ++i) line += parts[i];
  if (line.size() > room) line.resize(room);
  return line;
}

// The progress bar on standard error: percentage of bytes, frames per second, time left.
class ProgressBar {
 public:
  ProgressBar(std::string name, int64_t total_bytes, const PlayCounts& counts)
      : name_(std::move(name)),
        total_(total_bytes),
        counts_(counts),
        start_(std::chrono::steady_clock::now()) {}

  void update(uint64_t bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(counts_.valid) / seconds : 0;
    char text[64];
    parts_.clear();
    if (total_ > 0) {
      const double done = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total_));
      const int percent = static_cast<int>(done * 100);
      constexpr int kBarWidth = 20;
      const int filled = percent * kBarWidth / 100;
      std::string bar = " [";
      for (int i = 0; i < kBarWidth; ++i) bar += i < filled ? '#' : '.';
      std::snprintf(text, sizeof text, "] %3d%%", percent);
      parts_.push_back(bar + text);
      std::snprintf(text, sizeof text, "  %.0f frames/s", rate);
      parts_.emplace_back(text);
      if (done > 0) {
        const int remaining = static_cast<int>(seconds * (1 - done) / done + 0.5);
        std::snprintf(text, sizeof text, "  %d:%02d left", remaining / 60, remaining % 60);
        parts_.emplace_back(text);
      }
    } else {
      std::snprintf(text, sizeof text, " %llu bytes", static_cast<unsigned long long>(bytes));
      parts_.emplace_back(text);
      std::snprintf(text, sizeof text, "  %.0f frames/s", rate);
      parts_.emplace_back(text);
    }
    const std::string line = progress_line(name_, parts_, terminal_width());
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  void clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

 private:
  // Asked at every drawing, so that a window made narrower is followed.
  static size_t terminal_width() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  std::string name_;
  int64_t total_;
  const PlayCounts& counts_;
  std::chrono::steady_clock::time_point start_, last_{};
  std::vector<std::string> parts_;
  bool shown_ = false;
};

void print_summary(const std::string& name, const PlayCounts& counts, const Exports& exports) {
  const TimeSpan& times = exports.times;
  std::fprintf(stderr, "%s: %llu %s, %llu bad data", name.c_str(),
               static_cast<unsigned long long>(counts.valid),
               counts.valid == 1 ? "frame" : "frames",
               static_cast<unsigned long long>(counts.bad_data));
  if (times.first) {
    std::fprintf(stderr, ", %s to %s", TimeSpan::text(*times.first).c_str(),
                 TimeSpan::text(*times.last).c_str());
  }
  std::fputc('\n', stderr);
  const char* separator = "  ";
  for (int i = 0; i < kMessageCount; ++i) {
    if (counts.frames[static_cast<size_t>(i)] == 0) continue;
    std::fprintf(stderr, "%s%.2s %llu", separator, kFullMessageTable[static_cast<size_t>(i)].id,
                 static_cast<unsigned long long>(counts.frames[static_cast<size_t>(i)]));
    separator = ", ";
  }
  if (counts.valid > 0) std::fputc('\n', stderr);
  if (exports.gpx_left_out > 0) {
    std::fprintf(stderr,
                 "  %llu position%s left out of the GPX: latitude past 90 or longitude past "
                 "180 degrees\n",
                 static_cast<unsigned long long>(exports.gpx_left_out),
                 exports.gpx_left_out == 1 ? "" : "s");
  }
}

std::string stem_of(const std::string& input) {
  if (input == "-") return "stdin";
  return fs::path(input).stem().string();
}

// The SVG report's heading: the capture's name, or the names of the first few.
std::string report_title(const std::vector<std::string>& inputs) {
  constexpr size_t kNamed = 4;
  std::string title;
  for (size_t i = 0; i < inputs.size() && i < kNamed; ++i) {
    if (i > 0) title += ", ";
    title += inputs[i] == "-" ? "stdin" : fs::path(inputs[i]).filename().string();
  }
  if (inputs.size() > kNamed) title += " and " + std::to_string(inputs.size() - kNamed) + " more";
  return title;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// Plays one capture into its logs and the exports; false after an error message.
bool convert(const Options& options, const std::string& input, Exports& exports) {
  const bool from_stdin = input == "-";
  std::optional<CaptureFormat> format = options.format;
  if (!format) format = format_of_name(input);
  if (!format) {
    error(input, from_stdin ? "standard input needs --format bin or --format all"
                            : "not a capture: the name ends neither in .bin nor in .all "
                              "(or give --format)");
    return false;
  }
  std::FILE* file = stdin;
  int64_t size = -1;
  if (!from_stdin) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
      error(input, "is a directory");
      return false;
    }
    file = std::fopen(input.c_str(), *format == CaptureFormat::bin ? "rbe" : "re");
    if (file == nullptr) {
      error(input, std::strerror(errno));
      return false;
    }
    const auto length = fs::file_size(input, ec);
    if (!ec) size = static_cast<int64_t>(length);
  }
  // A buffer of our own: given none, the C library makes one of a page, whatever size is
  // asked for, and the capture is read in a few thousand calls instead of a few dozen.
  // Standard input, whose stream outlives this capture, keeps the library's.
  std::unique_ptr<char[]> read_buffer;
  if (!from_stdin) read_buffer = std::make_unique_for_overwrite<char[]>(kReadBuffer);
  std::setvbuf(file, read_buffer.get(), _IOFBF, kReadBuffer);
  __fsetlocking(file, FSETLOCKING_BYCALLER);
  const auto close_input = [&] {
    if (!from_stdin) std::fclose(file);
  };

  const ReceiverEdition& edition = *options.edition;
  auto recorder = std::make_unique<Recorder>(edition.record_words, edition.logs, options.out_dir);
  const std::string stem = stem_of(input);
  std::error_code ec;
  const auto log_path = [&](int16_t code) {
    return options.out_dir / (stem + "." + recorder->words().at(code).word);
  };
  // Every log is looked at before any is made, so that a capture refused for one of
  // them leaves no others behind.
  for (int16_t code : options.words) {
    const fs::path path = log_path(code);
    const char* refusal = nullptr;
    if (!from_stdin && same_file(path, input)) {
      refusal = "is the capture being read; choose another --out";
    } else if (!options.force && fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
      refusal = "exists already (give --force to replace it)";
    }
    if (refusal != nullptr) {
      error(path.string(), refusal);
      close_input();
      return false;
    }
  }
  std::vector<fs::path> made;
  for (int16_t code : options.words) {
    const fs::path path = log_path(code);
    const int failure = recorder->open_named(code, path, options.force);
    if (failure != 0) {
      error(path.string(), failure == EEXIST ? "exists already (give --force to replace it)"
                                             : std::strerror(failure));
      recorder.reset();  // closes the logs made so far, which then go
      for (const fs::path& done : made) fs::remove(done, ec);
      close_input();
      return false;
    }
    made.push_back(path);
  }

  auto player =
      std::make_unique<CapturePlayer>(edition, *recorder, options.channels, options.reference);
  const bool show_progress = !options.quiet && isatty(STDERR_FILENO);
  ProgressBar bar(input == "-" ? "stdin" : fs::path(input).filename().string(), size,
                  player->counts());
  exports.times = TimeSpan{};
  exports.gpx_left_out = 0;
  if (exports.gpx) exports.gpx->begin_segment();
  if (exports.svg) exports.svg->begin_capture();
  std::function<void(uint64_t)> progress;
  if (show_progress) progress = [&bar](uint64_t bytes) { bar.update(bytes); };
  const int read_error = player->play(file, *format, &exports, progress);
  bar.clear();
  if (exports.gpx) exports.gpx->end_segment();
  close_input();

  bool ok = true;
  if (read_error != 0) {
    error(input, std::strerror(read_error));
    ok = false;
  }
  recorder->close_all();
  // Each log that a failed write or close stopped, by its own name.
  bool named = false;
  for (int16_t code : options.words) {
    const Recorder::StoppedFile& stopped = recorder->stopped_file(code);
    if (stopped.name.empty()) continue;
    error((options.out_dir / stopped.name).string(), stopped.reason);
    named = true;
    ok = false;
  }
  for (std::string failure = recorder->take_write_error(); !failure.empty();
       failure = recorder->take_write_error()) {
    if (!named) error(options.out_dir.string(), failure);
    ok = false;
  }
  if (!options.quiet) print_summary(input, player->counts(), exports);
  return ok;
}

}  // namespace

namespace {

constexpr UsageRow kRxlogOptions[] = {
    {"-r, --record WORDS",
     "write DIR/STEM.WORD for each record word, byte for byte the console's log of that "
     "word: pos, ps8, rng, rg8, ext, et8, cor, alt, ein, alm, eph, dsp, all "
     "(comma-separated; STEM is the capture's name without its extension, stdin for -)"},
    {"-o, --out DIR", "directory of the logs (default: the current directory)"},
    {"-g, --gpx FILE",
     "a GPX 1.1 track: one segment per capture, one point per position "
     "message (Ba, Ea, and Rn in latitude/longitude)"},
    {"-s, --svg FILE",
     "one self-contained SVG report of all the captures: each satellite's sky track, the "
     "fixes' horizontal scatter around their mean with CEP50 and CEP95 and a scale bar, "
     "satellites tracked and DOP against time"},
    {"-j, --json[=FILE]",
     "JSON Lines, one object per valid frame (default: standard "
     "output; --json FILE works when FILE is not a capture)"},
    {"-c, --channels 6|8",
     "the receiver's channel count, as answered at the console's "
     "channel prompt (default 6; the alt log's SVID columns)"},
    {"--edition rxconsole|rxconsole6",
     "the program whose logs are written: rxconsole (default), or rxconsole6 (also 6), "
     "the six-channel program, with its messages, words, headers and layouts"},
    {"-f, --format bin|all", "read every CAPTURE in this format, whatever its name"},
    {"--reference FILE",
     "the console's default data file whose reference point the position log's north, "
     "east and vertical are measured from (default: GPS_DFLT.DTA in the current "
     "directory, if any)"},
    {"--publish URL",
     "publish each object to an MQTT broker as the console does "
     "(mqtt://HOST[:PORT]/PREFIX or mqtts://)"},
    {"-q, --quiet", "no progress bar and no summary"},
    {"--force", "replace output files that exist (refused otherwise)"},
    {"-h, --help", "this text"},
    {"--version", "the program's name and version"},
};

constexpr UsageRow kRxlogEnvironment[] = {
    {"RXCONSOLE_PUBLISH_USER, RXCONSOLE_PUBLISH_PASSWORD",
     "the broker's login for --publish; the password is never shown"},
    {"RXCONSOLE_PUBLISH_CAFILE", "mqtts: authorities to trust (default the system's)"},
};

}  // namespace

std::span<const UsageRow> rxlog_option_rows() {
  return kRxlogOptions;
}
std::span<const UsageRow> rxlog_environment_rows() {
  return kRxlogEnvironment;
}

void print_rxlog_usage(std::FILE* out) {
  std::fputs(
      "Usage: rxlog [OPTION]... CAPTURE...\n"
      "Plays receiver captures without a terminal and writes the console's data logs, a\n"
      "GPX track, JSON Lines and an SVG report. A CAPTURE is a raw capture (NAME.bin, as\n"
      "`record bin` writes it) or an all-frames log (NAME.all, as `record all` writes\n"
      "it), told apart by the extension in any case; - reads standard input (give\n"
      "--format).\n"
      "\n",
      out);
  print_usage_rows(out, kRxlogOptions, 23);
  std::fputs("\nEnvironment:\n", out);
  print_usage_rows(out, kRxlogEnvironment, 23);
  std::fputs(
      "\n"
      "A progress bar shows on standard error when it is a terminal; a summary per\n"
      "capture follows (frames per identifier, bad data, first and last time, positions\n"
      "left out of the GPX). Bad data in a capture is counted, never fatal. The GPX, SVG\n"
      "and JSON files are written under a temporary name and renamed when complete.\n"
      "Exit status: 0, or 1 after any error (a missing or unreadable file, a word that\n"
      "is not recordable, an output that cannot be written), each reported on one line\n"
      "naming the file and the reason; the other outputs are finished.\n",
      out);
}

int rxlog_main(int argc, char** argv) {
  // A reader of standard output that goes away, or a file-size limit, is a failed write
  // of that output, reported by its name; the other outputs are finished.
  ignore_write_signals();
  Options options;
  switch (parse_arguments(argc, argv, options)) {
    case Parse::done:
      return 0;
    case Parse::failed:
      return 1;
    case Parse::run:
      break;
  }

  // The reference point, as the console reads it at start-up.
  {
    const fs::path file = options.reference_file.value_or(fs::path(kDefaultDataFile));
    if (!read_default_data_file(file, options.reference) && options.reference_file) {
      error(file.string(), std::strerror(errno != 0 ? errno : ENOENT));
      return 1;
    }
  }

  // Two captures of one stem would write the same logs.
  if (!options.words.empty()) {
    std::set<std::string> stems;
    for (const std::string& input : options.inputs) {
      if (!stems.insert(stem_of(input)).second) {
        error(input,
              "another capture of the same name writes the same logs; convert it "
              "separately or with another --out");
        return 1;
      }
    }
  }
  std::error_code ec;
  if (!options.words.empty() && !fs::is_directory(options.out_dir, ec)) {
    fs::create_directories(options.out_dir, ec);
    if (ec) {
      error(options.out_dir.string(), ec.message());
      return 1;
    }
  }

  // An output that is one of the captures would be emptied before it is read.
  for (const std::string& input : options.inputs) {
    if (input == "-") continue;
    for (const fs::path* output :
         {options.gpx ? &*options.gpx : nullptr, options.json ? &options.json_file : nullptr,
          options.svg ? &*options.svg : nullptr}) {
      if (output != nullptr && !output->empty() && same_file(*output, input)) {
        error(output->string(), "is a capture being read; choose another output");
        return 1;
      }
    }
  }

  // The broker first: a replay that cannot publish writes nothing either.
  std::unique_ptr<MessagePublisher> publisher;
  if (!options.publish_url.empty()) {
    PublishSetup setup = publisher_for(options.publish_url, false);
    if (!setup.publisher) {
      error("--publish", setup.error);
      return 1;
    }
    publisher = std::move(setup.publisher);
    if (!publisher->wait_for_room(kConnectWaitMs)) {
      error("--publish", publisher->client().status().state);
      return 1;
    }
  }

  GpxWriter gpx;
  if (options.gpx) {
    const int failure = gpx.open(*options.gpx, options.force,
                                 options.inputs.size() == 1 ? stem_of(options.inputs[0]) : "rxlog");
    if (failure != 0) {
      error(options.gpx->string(), failure == EEXIST ? "exists already (give --force to replace it)"
                                                     : std::strerror(failure));
      return 1;
    }
  }
  const auto open_failed = [](const fs::path& path, int failure) {
    error(path.string(), failure == EEXIST ? "exists already (give --force to replace it)"
                                           : std::strerror(failure));
    return 1;
  };
  OutputFile json_file;
  std::FILE* json = nullptr;
  const bool json_to_stdout = options.json_file.empty() || options.json_file == "-";
  if (options.json) {
    if (json_to_stdout) {
      json = stdout;
    } else {
      if (const int failure = json_file.open(options.json_file, options.force); failure != 0) {
        return open_failed(options.json_file, failure);
      }
      json = json_file.file();
    }
    // Hundreds of megabytes for a day: written a megabyte at a time, without locking. The
    // file gathers its blocks itself: a buffer of the stream's own would only copy them
    // once more.
    std::setvbuf(json, nullptr, json_to_stdout ? _IOFBF : _IONBF,
                 json_to_stdout ? kWriteBuffer : 0);
    __fsetlocking(json, FSETLOCKING_BYCALLER);
  }

  // The report is written when every capture has been read; its file is made now, so
  // that a name that cannot be written is known before the work.
  SvgReport report;
  OutputFile svg;
  if (options.svg) {
    if (const int failure = svg.open(*options.svg, options.force); failure != 0) {
      return open_failed(*options.svg, failure);
    }
  }

  Exports exports;
  exports.gpx = options.gpx ? &gpx : nullptr;
  exports.json = json;
  exports.svg = options.svg ? &report : nullptr;
  exports.publisher = publisher.get();
  int status = 0;
  for (const std::string& input : options.inputs) {
    if (!convert(options, input, exports)) status = 1;
  }

  if (options.gpx) {
    const int failure = gpx.close();
    if (failure != 0) {
      error(options.gpx->string(), std::strerror(failure));
      status = 1;
    }
  }
  if (svg.is_open()) {
    int failure = report.write(svg.file(), report_title(options.inputs));
    if (failure == 0) {
      failure = svg.commit();
    } else {
      svg.abandon();
    }
    if (failure != 0) {
      error(options.svg->string(), std::strerror(failure));
      status = 1;
    }
  }
  if (publisher) {
    const bool drained = !exports.publish_failed && publisher->client().drain(kPublishWaitMs);
    const MqttStatus published = publisher->client().status();
    if (!options.quiet) {
      std::fprintf(stderr, "%s: sent %llu, confirmed %llu, dropped %llu\n",
                   options.publish_url.c_str(), static_cast<unsigned long long>(published.sent),
                   static_cast<unsigned long long>(published.confirmed),
                   static_cast<unsigned long long>(published.dropped));
    }
    if (!drained || published.dropped > 0) {
      error("--publish",
            published.connected ? "not every message reached the broker" : published.state);
      status = 1;
    }
  }
  if (json != nullptr) {
    exports.write_json_lines();
    int failure = exports.json_error;
    if (json_to_stdout) {
      errno = 0;
      if (failure == 0 && (std::fflush(json) != 0 || std::ferror(json))) {
        failure = errno != 0 ? errno : EIO;
      }
    } else if (failure == 0) {
      failure = json_file.commit();
    } else {
      json_file.abandon();
    }
    if (failure != 0) {
      error(json_to_stdout ? "standard output" : options.json_file.string(),
            std::strerror(failure));
      status = 1;
    }
  }
  return status;
}

}  // namespace rx
