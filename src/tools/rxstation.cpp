/*
 * Runs a receiver unattended, from command line to exit status. rxstation_main settles the
 * configuration, builds the port, clock, publisher and corrections forwarder, and hands them to
 * one Station, whose run() starts the receiver, plays the start file and repeats iterate() until a
 * signal sets ending_. Each pass sleeps in poll, then moves frames from the port through the
 * session to the share clients, and the clients' frames back to the receiver. The waits that the
 * start-up asks of the Station also watch for signals and ping the watchdog.
 */
#include "tools/rxstation.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "conversions/byte_reader.h"
#include "conversions/utc_time.h"
#include "link/frame.h"
#include "link/frame_receiver.h"
#include "platform/broadcast_server.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/signals.h"
#include "session/correction_forwarder.h"
#include "session/publisher.h"
#include "session/record_command.h"
#include "session/serving.h"
#include "session/session.h"
#include "tools/client_frames.h"
#include "tools/station_config.h"

#ifndef RX_VERSION
// Has to be a string literal, because rxstation_main joins it to "NTRIP rxstation/" at compile
// time.
#define RX_VERSION "unknown"
#endif

namespace rx {

namespace {

constexpr const char* kProgram = "rxstation";

// Text beyond 511 characters is cut off. The attribute lets the compiler check the arguments
// against the format.
__attribute__((format(printf, 1, 2))) void log_line(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", text);
}

// A response as the console writes it, without its line end, for a log line.
std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void print_usage(std::FILE* out) {
  std::fputs(
      "Usage: rxstation [FILE] | --check FILE | --help | --version\n"
      "Runs the receiver unattended: it owns its port, brings it into the binary protocol\n"
      "(the baud-rate scan when it does not answer), sends the time and date, runs the\n"
      "start command file, records, publishes and serves as the console does, and shares\n"
      "the receiver with consoles that attach to its share port. Log lines go to standard\n"
      "error. SIGTERM and SIGINT end it with every file closed whole, SIGHUP closes the\n"
      "record files and opens the next ones.\n\n",
      out);
  print_usage_rows(out, station_option_rows(), 18);
  std::fputs("\nEnvironment:\n", out);
  print_usage_rows(out, station_environment_rows(), 18);
}

// The UTC date of a position message (Ba, Ea), read from its first payload bytes.
std::optional<CalendarTime> position_date(int16_t index, std::span<const uint8_t> frame) {
  // The date fills bytes 4 to 7, behind the two @ signs and the two message letters: month, day,
  // then a two-byte year. Short frames and invalid dates give no date, so they cannot cause a
  // change of files.
  if ((index != msg::Ba && index != msg::Ea) || frame.size() < 11) return std::nullopt;
  ByteReader r(frame.subspan(4, 4));
  CalendarTime date;
  date.month = r.u8();
  date.day = r.u8();
  date.year = r.u16();
  if (!valid_utc_time(date.year, date.month, date.day, 0, 0, 0)) return std::nullopt;
  return date;
}

// Returns a default CalendarTime when the clock's seconds give no date.
CalendarTime system_utc_date(Clock& clock) {
  CalendarTime date;
  if (const std::optional<UtcTime> now = utc_time_at(clock.calendar_seconds())) {
    date.year = static_cast<uint16_t>(now->year);
    date.month = static_cast<uint8_t>(now->month);
    date.day = static_cast<uint8_t>(now->day);
  }
  return date;
}

bool same_day(const CalendarTime& a, const CalendarTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Joins the session, the share server and the signal descriptor in one loop, and is itself the
// view that the session calls back while start_receiver runs. It holds a reference to the
// configuration and passes on raw pointers, so the caller has to keep those objects alive until
// the Station is destroyed.
class Station : public StartupView {
 public:
  Station(const StationConfig& config, SerialPort& port, Clock& clock, MessagePublisher* publisher,
          Serving* serving, CorrectionForwarder* corrections, int signal_fd)
      : config_(config),
        clock_(clock),
        signal_fd_(signal_fd),
        session_(full_receiver_edition(), port, clock, publisher, config.directory) {
    session_.set_serving(serving);
    session_.set_corrections(corrections);
    uint64_t usec = 0;
    // Without a positive answer watchdog_us_ stays 0 and keep_alive does nothing. The first
    // argument, 0, leaves systemd's variables in the environment.
    if (sd_watchdog_enabled(0, &usec) > 0) watchdog_us_ = static_cast<int64_t>(usec);
    fds_.reserve(BroadcastServer::kMaxClients + 4);
  }

  // The share port is opened first, so a bad address (status 2) or a failed listen (status 1) ends
  // the program before the receiver is started. A signal during start-up skips the start file, the
  // ready notice and the loop, but the files are still closed.
  int run() {
    if (!config_.share.empty()) {
      std::string host, service, error;
      if (!parse_listen_address(config_.share, host, service, error)) {
        log_line("%s: %s: %s", kProgram, kStationShareVariable, error.c_str());
        return 2;
      }
      error = share_.listen(host, service);
      if (!error.empty()) {
        log_line("%s: %s: %s", kProgram, kStationShareVariable, error.c_str());
        return 1;
      }
      share_.set_greeting(kSharedLineGreeting);
      share_.set_input(&client_frames_);
      log_line("sharing the receiver on %s (port %d)", config_.share.c_str(), share_.port());
    }
    // Record commands in the start file need a date, perhaps before the receiver has sent one. The
    // first position with another date replaces it.
    files_date_ = system_utc_date(clock_);
    start();
    if (!ending_ && !config_.start_file.empty()) run_start_file();
    if (!ending_) {
      // Under Type=notify systemd counts the unit as started only from here, after the start file
      // has run.
      sd_notify(0, "READY=1\nSTATUS=receiving");
      log_line("ready");
    }
    while (!ending_) iterate();
    sd_notify(0, "STOPPING=1");
    // Closing comes before the report, so that an error met while closing is still logged.
    session_.recorder().close_all();
    report_write_errors();
    log_line("ended: %llu frames, %llu bad, %llu shared frames lost by slow clients",
             static_cast<unsigned long long>(session_.link().frames_ok),
             static_cast<unsigned long long>(session_.link().frames_bad),
             static_cast<unsigned long long>(share_.counts().dropped));
    return 0;
  }

  // ---- StartupView
  void startup_begins() override { log_line("starting the receiver on COM%d", config_.com + 1); }
  void startup_progress(const char* percent) override { log_line("start-up %s", percent); }
  // Waits in steps of at most 100 ms, so a signal cuts the wait short and the watchdog is still
  // served. False tells the caller that the station is ending.
  bool wait_seconds(int n) override {
    const Clock::SecondsWait wait = clock_.begin_seconds_wait(n);
    while (!clock_.seconds_wait_over(wait)) {
      if (!take_signals(100)) return false;
      keep_alive();
    }
    return true;
  }
  // Waits for the connection or a signal, whichever comes first; with a negative fd only the
  // signal descriptor is polled. The result says whether to go on, not whether the connection was
  // made.
  bool connection_wait(int fd, int timeout_ms) override {
    pollfd p[2] = {{signal_fd_, POLLIN, 0}, {fd, POLLOUT | POLLIN, 0}};
    ::poll(p, fd >= 0 ? 2 : 1, timeout_ms);
    keep_alive();
    return take_signals(0);
  }
  void send_timed_out() override { log_line("a byte could not be sent in time"); }

 private:
  void start() {
    session_.start_receiver(config_.com, *this);
    const std::string failure = session_.take_port_failure();
    if (!failure.empty()) log_line("%s", failure.c_str());
    if (session_.port().shared_line()) log_line("the port is a shared line: no scan, no clock set");
  }

  // Reads signals, waiting up to `timeout_ms`; false once the station is to end.
  bool take_signals(int timeout_ms) {
    // The descriptor is non-blocking, so the loop takes every queued signal and stops when a read
    // no longer fills a whole record. SIGHUP changes files and lets the station go on; SIGTERM and
    // SIGINT end it.
    pollfd p{signal_fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) > 0) {
      signalfd_siginfo info{};
      while (::read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGHUP) {
          reopen_files("SIGHUP");
        } else {
          log_line("ending on signal %u", info.ssi_signo);
          ending_ = true;
        }
      }
    }
    return !ending_;
  }

  void keep_alive() {
    if (watchdog_us_ <= 0) return;
    const int64_t now = clock_.monotonic_microseconds();
    // Pings once half the interval has passed: with a 30 s limit, a call 14 s after the last ping
    // sends nothing and one after 15 s does. Callers can therefore call this as often as they
    // like.
    if (now - last_ping_us_ >= watchdog_us_ / 2) {
      sd_notify(0, "WATCHDOG=1");
      last_ping_us_ = now;
    }
  }

  // An unreadable file is logged and the station carries on without it. Blank lines are counted
  // too, so that logged numbers match the file.
  void run_start_file() {
    std::ifstream in(config_.start_file);
    if (!in) {
      log_line("%s: %s cannot be read", kStationStartVariable, config_.start_file.c_str());
      return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line) && !ending_; ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      run_command(line, number);
      // The receiver's answers to each line are taken before the next.
      take_frames();
    }
  }

  void run_command(const std::string& line, int number) {
    // Lookup works on a lower-case copy, while the log shows the line as written. Only ASCII
    // letters change.
    std::string lowered = line;
    for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    lowered += '\r';
    words_.split(lowered);
    const int16_t code = keywords_.lookup(words_.word(0));
    const char* file = config_.start_file.c_str();
    // Record and pause act on the station itself and build no frame, so they are dealt with before
    // the handlers.
    if (code == kw::kRecord) {
      const bool eight = words_.word(1).find('8') != std::string_view::npos;
      const RecordResponse response =
          record_command(session_.recorder(), words_, files_date_, eight, false,
                         session_.model().link_unit.coordinate_system);
      if (response.illegal) {
        log_line("%s:%d: %s: not a record command", file, number, line.c_str());
      } else {
        log_line("%s", without_line_end(response.message).c_str());
      }
      return;
    }
    if (code == kw::kPause) {
      // A missing or non-numeric count parses as 0.
      wait_seconds(static_cast<int>(std::strtol(std::string(words_.word(1)).c_str(), nullptr, 10)));
      return;
    }
    // kNoKeyword is kept away from keyword_handler; unknown words and keywords without a handler
    // end in the same log line.
    const CommandHandler handler = code == kNoKeyword ? nullptr : keyword_handler(code);
    if (handler == nullptr) {
      log_line("%s:%d: %s: not a command the station runs", file, number, line.c_str());
      return;
    }
    // The handler builds its frame in the link's transmit buffer and returns the length, which
    // send_frame then sends. Nothing else may write to that buffer in between. A length of 0 means
    // there is no frame to send.
    FrameWriter writer(session_.link().transmit_buffer);
    CommandContext context{words_, session_.settings(), session_.model(), writer};
    const uint16_t length = handler(context);
    if (context.illegal_command || length == 0) {
      log_line("%s:%d: %s: Illegal command or command format!", file, number, line.c_str());
      return;
    }
    if (!session_.send_frame(length, [this] { send_timed_out(); })) {
      log_line("%s:%d: %s not sent: %s", file, number, line.c_str(),
               session_.port().not_open_notice().c_str());
    } else {
      log_line("%s:%d: %s sent", file, number, line.c_str());
    }
  }

  // The result of poll is not examined: the port, the share server and the corrections are served
  // on every pass, so a timeout also drives their upkeep.
  void iterate() {
    session_.recorder().flush();
    report_write_errors();
    fds_.clear();
    fds_.push_back({signal_fd_, POLLIN, 0});
    const int port_fd = session_.port().poll_fd();
    if (port_fd >= 0) fds_.push_back({port_fd, POLLIN, 0});
    share_.poll_fds(fds_);
    if (CorrectionForwarder* c = session_.corrections(); c != nullptr && c->wake_fd() >= 0)
      fds_.push_back({c->wake_fd(), POLLIN, 0});
    int timeout_ms = 1000;
    // A quarter of the watchdog interval in milliseconds, at most 1000. For 2 s, 2000000 / 4000
    // gives 500 ms, well inside the 1 s at which keep_alive pings; for 30 s the quarter is 7500,
    // so 1000 is used.
    if (watchdog_us_ > 0)
      timeout_ms = static_cast<int>(std::min<int64_t>(1000, watchdog_us_ / 4000));
    ::poll(fds_.data(), fds_.size(), timeout_ms);
    keep_alive();
    if (!take_signals(0)) return;
    session_.port().maintain();
    take_frames();
    // Clients' input reaches client_frames_ here, and the loop below empties it into the receiver.
    share_.service();
    while (!client_frames_.empty()) send_client_frame(client_frames_.take());
    if (session_.link().receiver_needs_scan) {
      // The start-up had no answer: one more look (the receive step waits), then the scan.
      take_frames();
      // Tested again because the extra take_frames may have cleared the flag, and a receiver that
      // answers needs no scan.
      if (session_.link().receiver_needs_scan) start();
    }
    // A caster's corrections, into a receiver that answers.
    if (!session_.link().receiver_needs_scan)
      session_.step_corrections(static_cast<uint8_t>(config_.channels));
  }

  // Every frame the port holds now.
  void take_frames() {
    LinkState& link = session_.link();
    // The bound keeps a steady stream from holding the loop: after 4096 rounds control goes back
    // to signals and the watchdog, and the rest waits for the next pass.
    for (int n = 0; n < 4096; ++n) {
      // While a scan is due the empty-port test is skipped, so that receive_frame gets its chance
      // to wait for an answer.
      if (!link.receiver_needs_scan && session_.port().bytes_waiting() == 0) return;
      ReceiveIo io{session_.port(), clock_, nullptr,
                   session_.recorder().binary_capture_on() ? &session_.recorder() : nullptr};
      const ReceiveResult result = receive_frame(link, session_.edition().messages, io);
      if (!result.frame_ok) {
        // No bytes at all means the port has run dry; bytes without a good frame are passed over
        // and the next frame is tried.
        if (result.received_count == 0) return;
        continue;
      }
      // A view of the receive buffer, good only until the next receive_frame, so the session and
      // the share clients must be done with it in this round.
      const std::span<const uint8_t> frame(link.receive_buffer.data(), result.received_count);
      roll_over_at_midnight(result.message_index, frame);
      session_.take_frame(result.message_index, frame, static_cast<uint8_t>(config_.channels),
                          nullptr, result.first_byte_ns);
      share_.broadcast(frame);
    }
  }

  // Expects a frame with its four header bytes that fits the transmit buffer, which it shares with
  // run_command.
  void send_client_frame(const std::vector<uint8_t>& frame) {
    std::copy(frame.begin(), frame.end(), session_.link().transmit_buffer.begin());
    if (!session_.send_frame(static_cast<uint16_t>(frame.size()), [this] { send_timed_out(); })) {
      log_line("a client's frame @@%c%c not sent: %s", frame[2], frame[3],
               session_.port().not_open_notice().c_str());
    } else {
      log_line("a client's frame @@%c%c sent to the receiver", frame[2], frame[3]);
    }
  }

  // The files of the day are closed whole and the next day's opened before the first
  // position of the new day is recorded.
  void roll_over_at_midnight(int16_t index, std::span<const uint8_t> frame) {
    const std::optional<CalendarTime> date = position_date(index, frame);
    // Any difference counts, an earlier date too. If the system clock said 30 June at the start
    // and the receiver reports 1 July, the first position changes the files at once.
    if (!date || same_day(*date, files_date_)) return;
    // Set before reopening, because reopen_files passes it to open_new.
    files_date_ = *date;
    reopen_files("the receiver's date changed");
  }

  void reopen_files(const char* why) {
    Recorder& recorder = session_.recorder();
    for (int16_t code = 0; code < kRecordWordCount; ++code) {
      // Kinds not being recorded are skipped, so a reopening never starts a recording that was not
      // running.
      if (!recorder.is_recording(code)) continue;
      const std::string closed = without_line_end(recorder.close(code).message);
      const std::string opened = without_line_end(
          recorder.open_new(code, files_date_, session_.model().link_unit.coordinate_system)
              .message);
      log_line("%s: %s; %s", why, closed.c_str(), opened.c_str());
    }
  }

  void report_write_errors() {
    for (std::string error = session_.recorder().take_write_error(); !error.empty();
         error = session_.recorder().take_write_error()) {
      log_line("%s", error.c_str());
    }
  }

  const StationConfig& config_;
  Clock& clock_;
  // Borrowed: rxstation_main opens and closes it.
  int signal_fd_;
  Session session_;
  BroadcastServer share_;
  ClientFrames client_frames_;
  KeywordTable keywords_;
  CommandWords words_;
  CalendarTime files_date_;
  // Refilled on every pass; being a member, it keeps its storage between them.
  std::vector<pollfd> fds_;
  int64_t watchdog_us_ = 0;
  int64_t last_ping_us_ = 0;
  bool ending_ = false;
};

// Variables of the file that the environment does not already give.
void load_environment_file(const std::filesystem::path& path, bool& ok) {
  std::vector<std::string> faults;
  // The final 0 given to setenv keeps a variable that is already set, so the real environment wins
  // over the file, and the first of two lines for one name wins over the second. Good lines are
  // set even when others are faulty; the caller stops on ok.
  for (const EnvironmentLine& line : read_environment_file(path, faults)) {
    ::setenv(line.name.c_str(), line.value.c_str(), 0);
  }
  for (const std::string& fault : faults) {
    log_line("%s: %s:%s", kProgram, path.c_str(), fault.c_str());
    ok = false;
  }
}

}  // namespace

int rxstation_main(int argc, char** argv) {
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    print_usage(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("%s %s\n", kProgram, RX_VERSION);
    return 0;
  }
  if (first == "--check") {
    if (argc != 3) {
      std::fprintf(stderr, "%s: --check needs one FILE (see --help)\n", kProgram);
      return 2;
    }
    return check_station_file(argv[2], stdout) == 0 ? 0 : 1;
  }
  if (argc > 2 || (!first.empty() && first.front() == '-')) {
    std::fprintf(stderr, "%s: unknown arguments (see --help)\n", kProgram);
    return 2;
  }
  bool ok = true;
  if (!first.empty()) load_environment_file(first, ok);
  StationConfig config;
  std::vector<std::string> faults;
  // The call stands before ok on purpose: the other way round, a faulty file would skip it and its
  // faults would go unreported.
  ok = station_config_from_environment(config, faults) && ok;
  for (const std::string& fault : faults) log_line("%s: %s", kProgram, fault.c_str());
  if (!ok) return 2;

  ::signal(SIGPIPE, SIG_IGN);
  const int signal_fd = signal_descriptor({SIGTERM, SIGINT, SIGHUP}, SFD_NONBLOCK);
  if (signal_fd < 0) {
    log_line("%s: signals: %s", kProgram, std::strerror(errno));
    return 1;
  }
  // Publishing, serving and corrections are all set up before the port is made, so a mistake in
  // their settings ends the program without starting the receiver.
  PublishSetup publishing = publisher_from_environment();
  if (!publishing.error.empty()) {
    log_line("%s: %s: %s", kProgram, kPublishVariable, publishing.error.c_str());
    return 2;
  }
  ServingSetup serving = serving_from_environment();
  if (!serving.error.empty()) {
    log_line("%s: %s", kProgram, serving.error.c_str());
    return 2;
  }
  NtripSetup ntrip = ntrip_from_environment("NTRIP rxstation/" RX_VERSION);
  if (!ntrip.error.empty()) {
    log_line("%s: %s: %s", kProgram, kNtripVariable, ntrip.error.c_str());
    return 2;
  }
  std::unique_ptr<SerialPort> port = make_serial_port();
  std::unique_ptr<Clock> clock = make_system_clock();
  int status = 0;
  {
    // The inner block destroys the Station before the publisher, port and clock that it uses.
    Station station(config, *port, *clock, publishing.publisher.get(), serving.serving.get(),
                    ntrip.forwarder.get(), signal_fd);
    status = station.run();
  }
  // The publisher says "offline" as it goes.
  publishing.publisher.reset();
  ::close(signal_fd);
  return status;
}

}  // namespace rx
