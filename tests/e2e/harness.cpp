/*
 * Runs a program on a pseudo terminal, with libvterm interpreting its output into an 80 x 25
 * screen, and plays the receiver on a second pseudo terminal. Both ends are read in pump(), which
 * also reaps the program, so the screen, the received bytes and the exit status move on only while
 * a test waits, types or sends. The waits loop over pump() until a condition holds or a deadline
 * passes. A test builds a session, takes it through the prompts and the start-up frames with
 * link_up(), then types keys or sends frames and looks at the result. The frame helpers build the
 * bytes for both directions, and a simulator process can stand in for the scripted receiver.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

extern char** environ;

namespace rx::e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The emulator and the window size given to the program both come from these two numbers; if they
// differed, the program would wrap lines where the emulator does not.
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr size_t kHistoryLimit = 20000;  // distinct states kept per row

// Encodes one code point, choosing the length by its range. U+2569 falls below 0x10000 and becomes
// three bytes: 0x2 gives E2, 0x15 gives 95 and 0x29 gives A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A row comes back at its full width of 80 cells; without its trailing spaces it can be compared
// with plain text.
std::string right_trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Non-blocking reads let pump() empty a descriptor until EAGAIN. Close-on-exec keeps the harness's
// ends out of the programs it starts, which open the device by its path instead.
void set_nonblocking_cloexec(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Stops at zero, because poll() takes a negative timeout as "wait for ever". Less than a
// millisecond left is cut to 0 as well, so a caller's loop polls without waiting until the
// deadline passes.
Millis remaining(SteadyTime deadline) {
  auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
  return left.count() > 0 ? left : Millis(0);
}

}  // namespace

// ---- Frames -------------------------------------------------------------------------------

void put_be(Bytes& out, uint64_t value, int width) {
  // Highest byte first, and bits above `width` bytes are dropped: 1994 is 0x07CA, so width 2
  // appends 07 CA.
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Wraps a payload as @@, two identifier letters, payload, checksum, CR LF: seven bytes more than
// the payload. `id` must have at least two characters.
Bytes frame(std::string_view id, const Bytes& payload) {
  Bytes out;
  out.reserve(payload.size() + 7);
  out.push_back('@');
  out.push_back('@');
  out.push_back(static_cast<uint8_t>(id[0]));
  out.push_back(static_cast<uint8_t>(id[1]));
  for (uint8_t b : payload) out.push_back(b);
  uint8_t checksum = 0;
  // The checksum is the XOR of everything after the two @ signs. For Ag with payload 0A: 41 ^ 67 =
  // 26, and 26 ^ 0A = 2C.
  for (size_t i = 2; i < out.size(); ++i) checksum ^= out[i];
  out.push_back(checksum);
  out.push_back('\r');
  out.push_back('\n');
  return out;
}

Bytes text_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Upper-case pairs with single spaces between them, and an empty string for no bytes, so tests can
// compare a silent line with "".
std::string hex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// The order and the widths of these calls are the layout of the message; moving one shifts every
// field behind it while the checksum still comes out valid.
Bytes position_frame(const PositionFields& f) {
  Bytes p;
  put_be(p, f.month, 1);
  put_be(p, f.day, 1);
  put_be(p, f.year, 2);
  put_be(p, f.hour, 1);
  put_be(p, f.minutes, 1);
  put_be(p, f.whole_seconds, 1);
  put_be(p, f.fraction_ns, 4);
  put_be(p, static_cast<uint32_t>(f.latitude_mas), 4);
  // Negative values travel as two's complement: -30600250 goes out as FE 2D 13 C6.
  put_be(p, static_cast<uint32_t>(f.longitude_mas), 4);
  put_be(p, static_cast<uint32_t>(f.height_cm), 4);
  put_be(p, static_cast<uint32_t>(f.height_msl_cm), 4);
  put_be(p, f.velocity_cm_s, 2);
  put_be(p, f.heading_tenth_deg, 2);
  put_be(p, f.dop_tenths, 2);
  put_be(p, f.dop_type, 1);
  put_be(p, f.no_vis_sat, 1);
  put_be(p, f.no_tracked, 1);
  for (const ChannelFields& c : f.channels) {
    put_be(p, c.svid, 1);
    put_be(p, c.ch_mode, 1);
    put_be(p, c.sig_str, 1);
    put_be(p, c.ch_stat, 1);
  }
  put_be(p, f.rcvr_status, 1);
  return frame("Ba", p);
}

// The B constants are codes that need not equal the rate, so they are translated one by one. A
// rate outside this table gives 0, the same value pump() records when the settings cannot be read.
int baud_of(speed_t speed) {
  switch (speed) {
    case B300:
      return 300;
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    default:
      return 0;
  }
}

// The order of the list is the order of the scan. The probe is a Ts frame without payload and one
// zero byte after its line end: 40 40 54 73 27 0D 0A 00.
std::vector<ScanPiece> scan_pieces() {
  Bytes probe = frame("Ts");
  probe.push_back(0x00);
  return {
      {"switch sentence", text_bytes("$PDVXG,FOR,0\r\n"), 4800},
      {"binary probe", probe, 4800},
      {"binary probe", probe, 1200},
      {"text probe", text_bytes("BIN\r\n"), 1200},
      {"binary probe", probe, 300},
      {"binary probe", probe, 2400},
      {"binary probe", probe, 19200},
  };
}

fs::path bin_dir() {
  return fs::path(RX_BIN_DIR);
}

std::string wait_for_opened_record_file(ConsoleSession& session, std::string_view word,
                                        Millis timeout) {
  // `word` goes into the pattern unescaped, so it should be a plain word such as "all". The
  // parentheses catch the file name alone: eight digits, a dot and the word.
  const std::regex opened("^Response: ([0-9]{8}\\." + std::string(word) + ") open for writing\\.");
  std::string name;
  session.wait_for_screen(
      [&] {
        std::smatch match;
        const std::string row = session.row_trimmed(kResponseRow);
        if (!std::regex_search(row, match, opened)) return false;
        // Copied here because the match only points into `row`, which ends with this call. If the
        // text does not appear in time, `name` stays empty and that is what the caller gets.
        name = match[1];
        return true;
      },
      timeout);
  return name;
}

// ---- The terminal as the operator sees it ---------------------------------------------------

struct ConsoleSession::Vt {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  // libvterm keeps a pointer to this table instead of a copy, so it has to live as long as the
  // terminal does.
  VTermScreenCallbacks callbacks{};
  // vterm_free() releases the screen too, so `screen` needs no call of its own.
  ~Vt() {
    if (vt) vterm_free(vt);
  }
};

// Friends of the callbacks, without making them members.
struct SessionAccess {
  static void damage(ConsoleSession& s, int first_row, int end_row) {
    s.note_row_history(first_row, end_row);
  }
  // Keeps the last state of the two properties that terminal_restore_problems() looks at once the
  // program has ended.
  static void prop(ConsoleSession& s, VTermProp prop, const VTermValue& value) {
    if (prop == VTERM_PROP_CURSORVISIBLE) s.cursor_visible_ = value.boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) s.alternate_screen_ = value.boolean != 0;
  }
  static void output(ConsoleSession& s, const char* data, size_t size) {
    // Answers of the terminal (cursor reports and the like) go back to the program.
    if (s.terminal_fd_ >= 0) {
      // What is written to this end arrives at the program as keyboard input, just as a real
      // terminal's answers do.
      ssize_t ignored = ::write(s.terminal_fd_, data, size);
      (void)ignored;
    }
  }
};

namespace {

// Rows in the rectangle count from 0 and end_row lies one past the last; note_row_history() takes
// them in that form.
int on_damage(VTermRect rect, void* user) {
  SessionAccess::damage(*static_cast<ConsoleSession*>(user), rect.start_row, rect.end_row);
  return 1;
}

// A nonzero return accepts the change; libvterm would treat zero as a refusal and not carry the
// property through.
int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  SessionAccess::prop(*static_cast<ConsoleSession*>(user), prop, *value);
  return 1;
}

void on_output(const char* data, size_t size, void* user) {
  SessionAccess::output(*static_cast<ConsoleSession*>(user), data, size);
}

}  // namespace

// The history gets its 25 rows before start() runs, because resetting the emulator there can
// already report damage, and that indexes the history by row.
ConsoleSession::ConsoleSession(SessionOptions options) : row_history_(kRows) {
  start(options);
}

// Builds the session in the order its parts depend on: emulator, directories and files, receiver
// line, environment, program. A step that fails records a test failure and returns, so the later
// members keep their initial values.
void ConsoleSession::start(const SessionOptions& options) {
  program_ = options.program;
  // The operator's terminal: xterm-like, 80 x 25, with the alternate screen.
  vt_ = std::make_unique<Vt>();
  vt_->vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_->vt, 1);
  vterm_output_set_callback(vt_->vt, on_output, this);
  vt_->screen = vterm_obtain_screen(vt_->vt);
  vt_->callbacks.damage = on_damage;
  vt_->callbacks.settermprop = on_settermprop;
  vterm_screen_set_callbacks(vt_->screen, &vt_->callbacks, this);
  // Cell by cell reporting lets the row history catch states that last only part of an update;
  // merged damage would show just the outcome.
  vterm_screen_set_damage_merge(vt_->screen, VTERM_DAMAGE_CELL);
  // Without this libvterm refuses the switch to the alternate screen, and its property would not
  // be reported.
  vterm_screen_enable_altscreen(vt_->screen, 1);
  vterm_screen_reset(vt_->screen, 1);
  char templ[] = "/tmp/rxe2e.XXXXXX";
  if (!mkdtemp(templ)) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  root_ = templ;
  work_dir_ = root_ / "work";
  log_dir_ = root_ / "logs";
  // A directory given by the test lies outside root_ and so outlives the session, which lets a
  // later session find the same state. Unlike the two directories made below, it is not created
  // here.
  state_dir_ = options.state_dir.empty() ? root_ / "state" : options.state_dir;
  fs::create_directories(work_dir_);
  fs::create_directories(log_dir_);
  // The files have to be in place before the program starts, since it may read some of them at
  // start-up, as it does GPS_DFLT.DTA.
  for (const auto& [name, content] : options.files) {
    std::ofstream(work_dir_ / name, std::ios::binary) << content;
  }

  // The scripted receiver's line.
  receiver_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (receiver_fd_ < 0 || grantpt(receiver_fd_) != 0 || unlockpt(receiver_fd_) != 0) {
    ADD_FAILURE() << "posix_openpt: " << std::strerror(errno);
    return;
  }
  char slave_name[128];
  ptsname_r(receiver_fd_, slave_name, sizeof slave_name);
  // The harness holds the device side open as well. The line then does not hang up when the
  // program closes the device, and pump() can read from it the rate the program has set.
  receiver_slave_fd_ = ::open(slave_name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios raw{};
  tcgetattr(receiver_slave_fd_, &raw);
  // Raw mode from the start: with the default settings the line would echo the receiver's bytes
  // back to it and translate CR and LF before the program sets its own mode.
  cfmakeraw(&raw);
  tcsetattr(receiver_slave_fd_, TCSANOW, &raw);
  set_nonblocking_cloexec(receiver_fd_);
  set_nonblocking_cloexec(receiver_slave_fd_);

  std::string receiver_path = slave_name;
  receiver_device_ = receiver_path;
  // Both ports begin as paths that do not exist, and at most one is replaced. A com1_device takes
  // precedence over receiver_on_com2, and the scripted receiver is then on neither port.
  std::string com1 = (root_ / "no-such-com1").string();
  std::string com2 = (root_ / "no-such-com2").string();
  if (!options.com1_device.empty()) {
    com1 = options.com1_device;
  } else if (options.receiver_on_com2) {
    com2 = receiver_path;
  } else {
    com1 = receiver_path;
  }

  // The program's environment: ours, with the terminal and the ports of the test.
  std::vector<std::string> env;
  // Drops the variables that would let the caller's terminal, locale or ports change the outcome;
  // most are set afresh below, and the others stay unset unless the test gives them.
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    auto name = entry.substr(0, entry.find('='));
    if (name == "TERM" || name == "LINES" || name == "COLUMNS" || name == "RXCONSOLE_COM1" ||
        name == "RXCONSOLE_COM2" || name == "ASAN_OPTIONS" || name == "UBSAN_OPTIONS" ||
        name == "LANG" || name == "LC_ALL" || name == "COMSPEC" || name == "XDG_STATE_HOME" ||
        name.starts_with("RXCONSOLE_PUBLISH") || name == "RXCONSOLE_TEST_SECOND_MS")
      continue;
    env.emplace_back(entry);
  }
  env.push_back("TERM=xterm-256color");
  env.push_back("LANG=C.UTF-8");
  env.push_back("LC_ALL=C.UTF-8");
  env.push_back("RXCONSOLE_COM1=" + com1);
  env.push_back("RXCONSOLE_COM2=" + com2);
  env.push_back("XDG_STATE_HOME=" + state_dir_.string());
  // The start-up's waits (five seconds at 9600 baud, two at each rate of the scan) in
  // quarter seconds: the bytes still go through the line at each rate, in a quarter of
  // the time.
  env.push_back("RXCONSOLE_TEST_SECOND_MS=250");
  // With log_path the sanitizers write to files starting with this prefix instead of to the
  // terminal, where a report would mix with the screen. report_sanitizer_logs() collects them.
  env.push_back("ASAN_OPTIONS=detect_leaks=1:log_path=" + (log_dir_ / "asan").string());
  env.push_back("UBSAN_OPTIONS=print_stacktrace=1:log_path=" + (log_dir_ / "ubsan").string());
  for (const std::string& given : options.environment) {
    // The name is kept with its equals sign, so that TERM=dumb replaces the entry beginning
    // "TERM=" and leaves one such as TERMINFO=... alone.
    const std::string name = given.substr(0, given.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(given);
  }
  com1_ = com1;
  com2_ = com2;
  std::vector<char*> envp;
  // These pointers lead into the strings of `env`, which must not change from here until execve().
  // The same holds for `arguments` and `argv`.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A name with a slash is used as a path; a bare name is looked up in the build's program
  // directory.
  std::string program = options.program.find('/') != std::string::npos
                            ? options.program
                            : (bin_dir() / options.program).string();
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argv{program.data()};
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string dir = work_dir_.string();

  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  // The child gets the new terminal as its controlling terminal and as its standard input, output
  // and error, already at the size the emulator uses.
  pid_ = forkpty(&terminal_fd_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    if (options.file_size_limit != 0) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      // Lowering the soft limit is enough to make writes fail, and the hard limit stays as it was.
      // The limit survives execve(), so it holds for the program.
      limit.rlim_cur = options.file_size_limit;
      setrlimit(RLIMIT_FSIZE, &limit);
      // SIGXFSZ keeps its default: the console itself ignores it, so that a write past
      // the limit fails instead of ending the program.
    }
    // Starting in the work directory makes relative names, such as the one in `run slow.txt`, find
    // the files written above. Reaching the next line means that one of the two calls failed, with
    // the reason in errno.
    if (chdir(dir.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
    std::string why = "cannot start " + program + ": " + std::strerror(errno);
    // Descriptor 2 is the new terminal, so the reason shows up on the session's screen.
    ssize_t ignored = ::write(2, why.data(), why.size());
    (void)ignored;
    // _exit() skips the exit handlers and the buffered output that the child inherited from the
    // test process.
    _exit(127);
  }
  set_nonblocking_cloexec(terminal_fd_);
}

ConsoleSession::~ConsoleSession() {
  // A program still running at the end of a test is killed outright and reaped. One that has ended
  // gets a last look at its sanitizer logs.
  if (pid_ > 0 && running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  } else {
    report_sanitizer_logs();
  }
  // Must come before the emulator is released, as the dump reads the screen from it.
  if (::testing::Test::HasFailure()) std::cerr << dump();
  vt_.reset();
  for (int fd : {terminal_fd_, saved_terminal_fd_, receiver_fd_, receiver_slave_fd_}) {
    if (fd >= 0) ::close(fd);
  }
  const char* keep = std::getenv("RX_E2E_KEEP");
  std::error_code ignored;
  // RX_E2E_KEEP=1 leaves the directory for inspection. root_ is empty when mkdtemp() failed, and
  // then there is nothing to remove.
  if (!root_.empty() && !(keep && std::string(keep) == "1")) fs::remove_all(root_, ignored);
}

// ---- Output of the program ------------------------------------------------------------------

void ConsoleSession::feed_terminal_output(const char* data, size_t size) {
  vterm_input_write(vt_->vt, data, size);
  // Delivers damage still held back, so the history is up to date before any condition is tested.
  vterm_screen_flush_damage(vt_->screen);
}

void ConsoleSession::note_row_history(int first_row, int end_row) {
  for (int r = std::max(first_row, 0); r < std::min(end_row, kRows); ++r) {
    std::string text = row(r + 1);
    auto& history = row_history_[r];
    // Only a change from the last state is stored, so repaints with the same text cost nothing.
    // Once a row has 20000 states, later ones are not recorded and ever_shown() cannot find them.
    if ((history.empty() || history.back() != text) && history.size() < kHistoryLimit)
      history.push_back(std::move(text));
  }
}

// Collects the exit without blocking, and once only: after waitpid() has returned the status, the
// process id no longer belongs to this program.
void ConsoleSession::check_exit() {
  if (pid_ <= 0 || exit_status_) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // A signal is reported the way a shell does it, so SIGKILL (9) gives 137; killed_by_ tells
    // that apart from a plain exit with 137.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    killed_by_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    report_sanitizer_logs();
  }
}

void ConsoleSession::report_sanitizer_logs() {
  // The flag is set once a report has been found, so the destructor does not repeat what
  // check_exit() already reported. The loop still goes through the remaining files of the same
  // pass.
  if (sanitizer_reported_ || log_dir_.empty()) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(log_dir_, ec)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) {
      sanitizer_reported_ = true;
      ADD_FAILURE() << "sanitizer report of the console (" << entry.path().filename().string()
                    << "):\n"
                    << text.str();
    }
  }
}

// Waits up to `timeout` for output on either line, then reads each ready one until it is empty and
// looks for the program's exit. It returns after the first activity, so callers loop over it with
// their own deadline.
void ConsoleSession::pump(Millis timeout) {
  pollfd fds[2];
  int count = 0;
  // A closed terminal leaves its slot to the receiver, so the code below compares descriptors and
  // does not rely on the index.
  if (terminal_fd_ >= 0) fds[count++] = {terminal_fd_, POLLIN, 0};
  if (receiver_fd_ >= 0) fds[count++] = {receiver_fd_, POLLIN, 0};
  if (count == 0) {
    check_exit();
    return;
  }
  int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
  if (ready > 0) {
    char buf[65536];
    for (int i = 0; i < count; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (;;) {
        ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
        if (got > 0) {
          if (fds[i].fd == terminal_fd_) {
            feed_terminal_output(buf, static_cast<size_t>(got));
          } else {
            termios line{};
            // Both ends share the settings, so this is the rate the program has set at the moment
            // of reading. All bytes of one read get this rate and the same time.
            int baud = tcgetattr(receiver_slave_fd_, &line) == 0 ? baud_of(cfgetospeed(&line)) : 0;
            auto now = Clock::now();
            for (ssize_t k = 0; k < got; ++k) {
              ReceivedByte b{static_cast<uint8_t>(buf[k]), now, baud};
              // The reading methods take bytes out of received_; all_received_ keeps everything
              // for the dump.
              received_.push_back(b);
              all_received_.push_back(b);
            }
          }
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        // End of the program's terminal (EIO once every slave descriptor is closed).
        if (fds[i].fd == terminal_fd_) {
          // A hang-up can be seen shortly before the exit can be collected. Until then the
          // descriptor stays polled, with a short sleep, because a hung-up terminal is ready at
          // once each time and the loop would spin.
          check_exit();
          if (!running()) {
            // Keep the descriptor for the terminal settings; stop polling it.
            saved_terminal_fd_ = terminal_fd_;
            // With -1 here and the program gone, wait_for_screen() knows that the screen is final
            // and gives up before its deadline.
            terminal_fd_ = -1;
          } else {
            ::poll(nullptr, 0, 10);
          }
        }
        break;
      }
    }
  }
  check_exit();
}

void ConsoleSession::run_for(Millis duration) {
  auto until = Clock::now() + duration;
  while (Clock::now() < until) pump(remaining(until));
}

// ---- The operator's side ---------------------------------------------------------------------

void ConsoleSession::type(std::string_view keys) {
  // Writes may be taken in part or not at all while the terminal's input is full, so the rest is
  // tried again for up to five seconds.
  size_t done = 0;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (done < keys.size() && terminal_fd_ >= 0 && Clock::now() < deadline) {
    ssize_t put = ::write(terminal_fd_, keys.data() + done, keys.size() - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      // Reading the program's output in between matters: a program blocked on a full output line
      // would not get to its input.
      pump(Millis(10));
    }
  }
  // Takes in what is there already without waiting. The effect of the keys may come later, so
  // tests follow with one of the waits.
  pump(Millis(0));
}

std::string ConsoleSession::row(int row_number) const {
  std::string out;
  // Rows count from 1, as on the operator's screen; a row outside 1 to 25 gives an empty string.
  if (!vt_ || row_number < 1 || row_number > kRows) return out;
  for (int c = 0; c < kColumns; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vt_->screen, VTermPos{row_number - 1, c}, &cell);
    uint32_t cp = cell.chars[0];
    // Cells that hold no character count as spaces, so positions are kept. The text is UTF-8:
    // after a frame character of three bytes, a byte offset is no longer a column.
    append_utf8(out, cp == 0 ? ' ' : cp);
  }
  return out;
}

std::string ConsoleSession::row_trimmed(int row_number) const {
  return right_trim(row(row_number));
}

std::string ConsoleSession::cell(int column, int row_number) const {
  std::string out;
  if (!vt_ || column < 1 || column > kColumns || row_number < 1 || row_number > kRows) return out;
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row_number - 1, column - 1}, &c);
  append_utf8(out, c.chars[0] == 0 ? ' ' : c.chars[0]);
  return out;
}

std::string ConsoleSession::screen() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += right_trim(row(r)) + "\n";
  return out;
}

std::pair<int, int> ConsoleSession::cursor() const {
  VTermPos pos{-1, -1};
  // {0, 0} cannot be a real position, as columns and rows count from 1.
  if (!vt_) return {0, 0};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return {pos.col + 1, pos.row + 1};
}

bool ConsoleSession::wait_for_screen(const std::function<bool()>& predicate, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so a timeout of zero still judges the present screen, and the
    // last output of an ended program is judged before giving up.
    if (predicate()) return true;
    // A program that has ended and whose output is all read changes nothing any more.
    if (Clock::now() >= deadline || (!running() && terminal_fd_ < 0)) return false;
    // The slice of at most 100 ms lets an exit be noticed even when no output comes with it.
    pump(std::min(remaining(deadline), Millis(100)));
  }
}

bool ConsoleSession::wait_for_text(int row_number, std::string_view text, Millis timeout) {
  // Looks for the text anywhere in the untrimmed row, so text that merely begins with the expected
  // words matches too; row_trimmed() serves for exact comparisons.
  return wait_for_screen([&] { return row(row_number).find(text) != std::string::npos; }, timeout);
}

// Searches the recorded states instead of the present screen, which also finds text that was
// overwritten between two waits.
bool ConsoleSession::ever_shown(int row_number, std::string_view text) const {
  if (row_number < 1 || row_number > kRows) return false;
  for (const std::string& state : row_history_[row_number - 1]) {
    if (state.find(text) != std::string::npos) return true;
  }
  return false;
}

// ---- The receiver's side ---------------------------------------------------------------------

std::vector<ReceivedByte> ConsoleSession::receiver_read_detailed(size_t n, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  while (received_.size() < n && Clock::now() < deadline) {
    pump(std::min(remaining(deadline), Millis(100)));
  }
  // On a timeout the caller gets the fewer bytes that came and has to check the size. Bytes beyond
  // `n` stay queued for the next read.
  size_t take = std::min(n, received_.size());
  std::vector<ReceivedByte> out(received_.begin(), received_.begin() + take);
  received_.erase(received_.begin(), received_.begin() + take);
  return out;
}

Bytes ConsoleSession::receiver_read(size_t n, Millis timeout) {
  Bytes out;
  for (const ReceivedByte& b : receiver_read_detailed(n, timeout)) out.push_back(b.value);
  return out;
}

Bytes ConsoleSession::receiver_drain(Millis quiet) {
  size_t seen = received_.size();
  auto until = Clock::now() + quiet;
  while (Clock::now() < until) {
    pump(remaining(until));
    if (received_.size() != seen) {
      seen = received_.size();
      // Each arrival starts the quiet time again: with 300 ms, bytes arriving at 0 and 250 ms end
      // the wait at about 550 ms. Bytes left unread from before the call are returned too.
      until = Clock::now() + quiet;
    }
  }
  return receiver_read(received_.size(), Millis(0));
}

void ConsoleSession::receiver_send(const Bytes& bytes) {
  size_t done = 0;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (done < bytes.size() && Clock::now() < deadline) {
    ssize_t put = ::write(receiver_fd_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      ADD_FAILURE() << "receiver write: " << std::strerror(errno);
      return;
    } else {
      // Keeps taking the program's output while the line is full, so that neither side waits for
      // the other.
      pump(Millis(10));
    }
  }
}

// ---- The program ---------------------------------------------------------------------------

std::optional<int> ConsoleSession::wait_exit(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  check_exit();
  while (running() && Clock::now() < deadline) {
    pump(std::min(remaining(deadline), Millis(100)));
  }
  // Take the last output too.
  if (!running() && terminal_fd_ >= 0) pump(Millis(50));
  return exit_status_;
}

std::optional<std::string> ConsoleSession::read_work_file(const std::string& name) const {
  std::ifstream in(work_dir_ / name, std::ios::binary);
  // A missing file gives no value, an empty file gives an empty string, so tests can tell the two
  // apart.
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ConsoleSession::terminal_restore_problems() const {
  std::string problems;
  if (alternate_screen_) problems += "the alternate screen is still shown; ";
  if (!cursor_visible_) problems += "the cursor is still hidden; ";
  // After the hang-up the descriptor set aside by pump() still gives access to the terminal's
  // settings. A new pseudo terminal starts with all four flags below on, so one found off was left
  // that way by the program.
  int fd = terminal_fd_ >= 0 ? terminal_fd_ : saved_terminal_fd_;
  termios now{};
  if (fd >= 0 && tcgetattr(fd, &now) == 0) {
    if (!(now.c_lflag & ICANON)) problems += "line editing (ICANON) is off; ";
    if (!(now.c_lflag & ECHO)) problems += "echo is off; ";
    if (!(now.c_iflag & ICRNL)) problems += "CR to NL input mapping is off; ";
    if (!(now.c_oflag & OPOST)) problems += "output processing is off; ";
  }
  return problems;
}

std::string ConsoleSession::dump() const {
  std::ostringstream out;
  auto [col, row_number] = cursor();
  out << "---- screen of " << (pid_ > 0 ? std::to_string(pid_) : "?") << " (cursor column " << col
      << ", row " << row_number << (cursor_visible_ ? ", visible" : ", hidden") << ")";
  if (exit_status_) out << ", exit status " << *exit_status_;
  if (killed_by_) out << " (killed by signal " << killed_by_ << ")";
  out << "\n";
  if (vt_) {
    for (int r = 1; r <= kRows; ++r) {
      char label[8];
      std::snprintf(label, sizeof label, "%2d|", r);
      out << label << right_trim(row(r)) << "\n";
    }
  }
  Bytes all;
  for (const ReceivedByte& b : all_received_) all.push_back(b.value);
  out << "---- the receiver got " << all.size() << " bytes";
  // At three characters a byte, 400 bytes keep the line to about 1200 characters; the newest bytes
  // are the ones kept.
  if (all.size() > 400) {
    out << " (the last 400)";
    all.erase(all.begin(), all.end() - 400);
  }
  out << ":\n" << hex(all) << "\n---- files in " << work_dir_.string() << ":";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(work_dir_, ec)) {
    out << " " << entry.path().filename().string();
  }
  out << "\n";
  return out.str();
}

// ---- Shared steps -----------------------------------------------------------------------------

void link_up(ConsoleSession& session, Bytes* startup_frames, std::string_view port_answer,
             std::string_view channel_answer) {
  // An ASSERT only leaves the function it stands in, so the macro is needed to stop here when a
  // prompt did not appear.
  ASSERT_NO_FATAL_FAILURE(answer_prompts(session, port_answer, channel_answer));
  finish_link(session, startup_frames);
}

void answer_prompts(ConsoleSession& session, std::string_view port_answer,
                    std::string_view channel_answer) {
  ASSERT_TRUE(session.wait_for_text(kCommandRow, kPortPrompt, Millis(10000))) << "no port prompt";
  session.type(port_answer);
  // Waiting for a prompt that a program does not show would fail, so the channel answer is typed
  // only where the session has that prompt.
  if (session.has_channel_prompt()) {
    ASSERT_TRUE(session.wait_for_text(kCommandRow, kChannelPrompt, Millis(5000)))
        << "no channel prompt";
    session.type(channel_answer);
  }
}

void finish_link(ConsoleSession& session, Bytes* startup_frames) {
  // Takes the start-up frames off the queue, so that a test's first read begins with the answer to
  // its own command.
  Bytes startup = session.receiver_read(kStartupFramesLength, Millis(12000));
  ASSERT_EQ(startup.size(), kStartupFramesLength) << "start-up frames incomplete: " << hex(startup);
  if (startup_frames) *startup_frames = startup;
  // The reply on the response line shows that the program has begun to decode received frames; a
  // test that sent its own frame earlier could lose it.
  session.receiver_send(frame("Ag", {10}));
  ASSERT_TRUE(session.wait_for_text(kResponseRow, "Response: mask angle = 10", Millis(6000)))
      << "the console did not take the first frame";
}

Simulator::Simulator(std::vector<std::string> arguments) {
  // Its output goes to a file, so that it can print as much as it likes.
  char out_name[] = "/tmp/rxe2e-sim.XXXXXX";
  int out = mkstemp(out_name);
  if (out < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return;
  }
  std::string program = (bin_dir() / "rxsim").string();
  std::vector<char*> argv{program.data()};
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Only standard input and output are redirected; error messages still go to the test's own
    // error output.
    dup2(out, 1);
    int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The first line of its output names the device.
  std::string text;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && text.find('\n') == std::string::npos) {
    ::poll(nullptr, 0, 20);
    char buf[512];
    // pread() leaves the file position alone. Parent and child share it through fork(), so a plain
    // read() would move the place where the simulator writes next. Reading from 0 each time picks
    // up the first line once it is complete.
    ssize_t got = pread(out, buf, sizeof buf, 0);
    if (got > 0) text.assign(buf, static_cast<size_t>(got));
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The process has been reaped, so the destructor must not signal this id again.
      pid_ = -1;
      break;
    }
  }
  ::close(out);
  ::unlink(out_name);
  // The path counts only when its line is complete, so a partly written one is not taken for a
  // device.
  if (text.find('\n') != std::string::npos) device_ = text.substr(0, text.find('\n'));
  if (device_.empty()) ADD_FAILURE() << "rxsim printed no device path (got \"" << text << "\")";
}

Simulator::~Simulator() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Fifty tries 20 ms apart give the simulator about a second to end by itself before SIGKILL;
  // both ways reap it, so no zombie remains.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    ::poll(nullptr, 0, 20);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
}

void expect_screen_golden(const ConsoleSession& session, const std::string& name) {
  fs::path path = fs::path(RX_GOLDEN_DIR) / "e2e" / name;
  std::string actual = session.screen();
  const char* update = std::getenv("RX_UPDATE_GOLDEN");
  // With RX_UPDATE_GOLDEN=1 the present screen becomes the expected one and nothing is compared,
  // so the new file has to be looked at by hand.
  if (update && std::string(update) == "1") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // This leaves only the present function; the calling test goes on with the failure recorded.
  ASSERT_TRUE(in) << "missing golden file " << path << "; the screen was:\n" << actual;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "screen differs from " << path << "\n---- expected:\n"
                                    << expected.str() << "---- actual:\n"
                                    << actual;
}

}  // namespace rx::e2e
