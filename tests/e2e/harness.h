#pragma once
// End-to-end harness: runs the real console program in a pseudo-terminal of 80 x 25,
// renders everything it writes with libvterm (the operator's view), and plays the
// receiver on the master side of a second pseudo-terminal that the console opens as COM1.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rx::e2e {

using Bytes = std::vector<uint8_t>;
using Millis = std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock::time_point;

// ---- Frames from named fields ----------------------------------------------------------

// Appends `value` as `width` big-endian bytes.
void put_be(Bytes& out, uint64_t value, int width);
// "@@", the two identifier letters, the payload, the exclusive-or checksum of the
// identifier and payload, CR LF.
Bytes frame(std::string_view id, const Bytes& payload = {});
Bytes text_bytes(std::string_view text);
std::string hex(const Bytes& bytes);

struct ChannelFields {
  uint8_t svid = 0;
  uint8_t ch_mode = 0;
  uint8_t sig_str = 0;
  uint8_t ch_stat = 0;
};

// Fields of the six-channel position/status message Ba, in wire order.
struct PositionFields {
  uint8_t month = 11;
  uint8_t day = 10;
  uint16_t year = 1994;
  uint8_t hour = 12;
  uint8_t minutes = 30;
  uint8_t whole_seconds = 15;
  uint32_t fraction_ns = 0;
  int32_t latitude_mas = 0;
  int32_t longitude_mas = 0;
  int32_t height_cm = 0;
  int32_t height_msl_cm = 0;
  uint16_t velocity_cm_s = 0;
  uint16_t heading_tenth_deg = 0;
  uint16_t dop_tenths = 0;
  uint8_t dop_type = 0;  // 0 = PDOP, otherwise HDOP
  uint8_t no_vis_sat = 0;
  uint8_t no_tracked = 0;
  ChannelFields channels[6]{};
  uint8_t rcvr_status = 0;
};
Bytes position_frame(const PositionFields& fields);

// The four frames the console sends at the end of every start-up: time (Aa), date (Ac),
// datum query (Ao FF), coordinate system query (Rk FF).
inline constexpr size_t kStartupFramesLength = 10 + 11 + 8 + 8;

// ---- The session ---------------------------------------------------------------------------

struct SessionOptions {
  std::string program = "rxconsole";  // or "rxconsole6"; a path with "/" is taken as it is
  std::vector<std::string> arguments{};
  // The scripted receiver is COM2 instead of COM1 (COM1 then names a missing device).
  bool receiver_on_com2 = false;
  // A device to use as COM1 instead of the scripted receiver (e.g. the simulator's).
  std::string com1_device{};
  // Files put into the working directory before the program starts: name, content.
  std::vector<std::pair<std::string, std::string>> files{};
  // When not 0: the program's files cannot grow past this many bytes, as on a disk that
  // fills up (a write past it falls short, then fails with "File too large").
  size_t file_size_limit = 0;
  // Variables that replace the harness's own ("TERM=dumb"; "RXCONSOLE_TEST_SECOND_MS="
  // for the start-up's waits in whole seconds).
  std::vector<std::string> environment{};
  // XDG_STATE_HOME of the program (where its command history is kept); empty: a
  // directory of the session's own, so that no test touches the user's history.
  std::filesystem::path state_dir{};
};

struct ReceivedByte {
  uint8_t value;
  SteadyTime at;
  int baud;  // line speed set by the console when the byte was collected
};

class ConsoleSession {
 public:
  explicit ConsoleSession(SessionOptions options = {});
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // ---- The operator's side.
  // Keys as a terminal sends them: text, "\r" for Enter, "\033OP" for F1, ...
  void type(std::string_view keys);
  void press(std::string_view keys) { type(keys); }
  // Screen rows are 1..25 and columns 1..80, as on the console's screen.
  std::string row(int row) const;               // 80 cells, UTF-8, trailing blanks kept
  std::string row_trimmed(int row) const;       // without trailing blanks
  std::string cell(int column, int row) const;  // one character, UTF-8
  std::string screen() const;                   // 25 rows, right-trimmed, each followed by '\n'
  std::pair<int, int> cursor() const;           // column, row
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_screen_; }
  // Polls (never spins) until the row contains the text, or the time-out passes.
  bool wait_for_text(int row, std::string_view text, Millis timeout);
  bool wait_for_screen(const std::function<bool()>& predicate, Millis timeout);
  // Whether the row has held the text at any moment since the start (every state that the
  // terminal went through, also those overwritten before the test looked).
  bool ever_shown(int row, std::string_view text) const;
  // Every state the row went through since the start, oldest first.
  const std::vector<std::string>& row_history(int row) const { return row_history_.at(row - 1); }

  // ---- The receiver's side.
  // Collects exactly n bytes that the console sent (fewer when the time-out passes).
  Bytes receiver_read(size_t n, Millis timeout);
  std::vector<ReceivedByte> receiver_read_detailed(size_t n, Millis timeout);
  // Everything the console sent that has not been read yet, after waiting `quiet` for more.
  Bytes receiver_drain(Millis quiet);
  void receiver_send(const Bytes& bytes);
  // The device of the scripted receiver's line (the slave side of its pseudo-terminal),
  // for serving it through another program when COM1 names something else.
  const std::string& receiver_device() const { return receiver_device_; }

  // ---- The program.
  // Waits for the program to end: its exit status, 128 + signal when a signal killed it,
  // nothing when it is still running after the time-out.
  std::optional<int> wait_exit(Millis timeout);
  // The signal that killed the program, 0 when it ended by itself.
  int killed_by() const { return killed_by_; }
  bool running() const { return !exit_status_.has_value(); }
  bool has_channel_prompt() const { return program_ != "rxconsole6"; }
  pid_t pid() const { return pid_; }
  const std::filesystem::path& work_dir() const { return work_dir_; }
  const std::filesystem::path& state_dir() const { return state_dir_; }
  // The devices that the program was given as COM1 and COM2.
  const std::string& com1_device() const { return com1_; }
  const std::string& com2_device() const { return com2_; }
  std::optional<std::string> read_work_file(const std::string& name) const;
  // What is wrong with the terminal after the program ended (empty when it was restored).
  std::string terminal_restore_problems() const;
  std::string dump() const;

  // One round of waiting for output (terminal, receiver, exit), at most `timeout`.
  void pump(Millis timeout);
  // Takes the program's output for the whole duration.
  void run_for(Millis duration);

 private:
  friend struct SessionAccess;
  struct Vt;
  void start(const SessionOptions& options);
  void feed_terminal_output(const char* data, size_t size);
  void note_row_history(int first_row, int end_row);
  void check_exit();
  void report_sanitizer_logs();

  std::filesystem::path root_;
  std::filesystem::path work_dir_;
  std::filesystem::path log_dir_;
  std::filesystem::path state_dir_;
  pid_t pid_ = -1;
  int terminal_fd_ = -1;        // master of the console's terminal
  int receiver_fd_ = -1;        // master of the scripted receiver's line
  int receiver_slave_fd_ = -1;  // held open so the line stays up while the console reopens it
  std::string receiver_device_;
  int saved_terminal_fd_ = -1;  // the terminal after the program ended
  std::string program_;
  std::string com1_;
  std::string com2_;
  std::unique_ptr<Vt> vt_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  std::vector<std::vector<std::string>> row_history_;
  std::vector<ReceivedByte> received_;  // collected, not yet read by the test
  std::vector<ReceivedByte> all_received_;
  std::optional<int> exit_status_;
  int killed_by_ = 0;
  bool sanitizer_reported_ = false;
};

// Answers the start-up prompts with `port_answer` and (for rxconsole) `channel_answer`,
// takes the four start-up frames and answers with a valid mask-angle frame, so that the
// console runs its main loop with the receiver link up. Keeps the start-up frames.
// Use with ASSERT_NO_FATAL_FAILURE.
void link_up(ConsoleSession& session, Bytes* startup_frames = nullptr,
             std::string_view port_answer = "\r", std::string_view channel_answer = "\r");

// The prompts part of link_up (use with ASSERT_NO_FATAL_FAILURE).
void answer_prompts(ConsoleSession& session, std::string_view port_answer = "\r",
                    std::string_view channel_answer = "\r");
// The part of link_up after the prompts.
void finish_link(ConsoleSession& session, Bytes* startup_frames = nullptr);

// The receiver simulator in its own pseudo-terminal.
class Simulator {
 public:
  explicit Simulator(std::vector<std::string> arguments = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  // The device path that the simulator printed first, or empty when it printed none.
  const std::string& device() const { return device_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string device_;
};

// Compares the screen with tests/golden/e2e/<name> (25 right-trimmed rows); with
// RX_UPDATE_GOLDEN=1 rewrites the file instead.
void expect_screen_golden(const ConsoleSession& session, const std::string& name);

std::filesystem::path bin_dir();

// Waits for "Response: NAME open for writing." of a record word and returns NAME
// (YYMMDDNN.www), or "" at the time-out. Reading the name from the console, rather than
// from the test's clock, keeps a run across midnight right.
std::string wait_for_opened_record_file(ConsoleSession& session, std::string_view word,
                                        Millis timeout);

// The line rate of a termios speed, or 0 for one the console does not use.
int baud_of(speed_t speed);

// What the baud-rate scan sends, piece by piece, with the line speed of each piece.
struct ScanPiece {
  const char* what;
  Bytes bytes;
  int baud;
};
std::vector<ScanPiece> scan_pieces();

// Names a parameterised test after the `name` of its case.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& test) const {
    return test.param.name;
  }
};

// The texts of the console, as the operator reads them.
inline constexpr std::string_view kPortPrompt =
    "Enter Comm. Port (1/2) <return>, 1 default, 'q' quit: ";
inline constexpr std::string_view kPortReprompt =
    "Re-enter Comm. Port (1/2) <return>, 1 default, 'q' quit: ";
inline constexpr std::string_view kChannelPrompt =
    "6 or 8 Channel receiver? (6/8) <return>, 6 default, 'q' quit: ";
inline constexpr std::string_view kChannelReprompt =
    "Re-enter No. of Channels (6/8) <return>, 6 default, 'q' quit: ";
inline constexpr std::string_view kCommandPrompt = "Enter Command: ";
inline constexpr std::string_view kProgress = "Initializing Receiver: Percent Complete ==> ";
inline constexpr std::string_view kBadData = "Response: Bad data received from receiver!";
inline constexpr std::string_view kIllegal = "Response: Illegal command or command format!";
inline constexpr int kCommandRow = 19;
inline constexpr int kResponseRow = 22;

// Xterm's function keys.
inline constexpr std::string_view kF1 = "\033OP";
inline constexpr std::string_view kF2 = "\033OQ";
inline constexpr std::string_view kF3 = "\033OR";
inline constexpr std::string_view kF6 = "\033[17~";
inline constexpr std::string_view kF7 = "\033[18~";
inline constexpr std::string_view kF8 = "\033[19~";
inline constexpr std::string_view kF10 = "\033[21~";
inline constexpr std::string_view kShiftF1 = "\033[1;2P";

}  // namespace rx::e2e
