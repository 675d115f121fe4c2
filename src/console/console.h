#pragma once
// The console: owns every record of one run and runs the start-up and the main loop.
// Nothing is global, so tests can run several consoles side by side.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/argument_notes.h"
#include "commands/command_words.h"
#include "console/edition.h"
#include "console/history.h"
#include "link/frame_receiver.h"
#include "model/command_settings.h"
#include "model/model.h"
#include "pages/display.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "record/recorder.h"
#include "screen/regions.h"
#include "screen/response_writer.h"
#include "screen/screen.h"
#include "session/session.h"

namespace rx {

class MessagePublisher;
class Serving;
class CorrectionForwarder;

struct Platform {
  SerialPort& port;
  Terminal& terminal;
  Clock& clock;
  Shell& shell;
  // Whether the serial service (at least one COM device) is there at start-up. The
  // console runs without it: the start-up names the missing device and the reason.
  bool serial_service_available = true;
  // Where every decoded message is published, when publishing is on.
  MessagePublisher* publisher = nullptr;
  // NMEA and time for the rest of the machine, when asked for.
  Serving* serving = nullptr;
  // Differential corrections from an NTRIP caster, when asked for.
  CorrectionForwarder* corrections = nullptr;
};

// Console state shared by the loop, the input, the dispatcher and the link.
struct ConsoleState {
  uint8_t serial_port = 0;  // 0 = COM1, 1 = COM2
  uint8_t channel_count = 6;
  bool illegal_command = false;
  // Said behind "Illegal command or command format!" for a word that is no keyword: the
  // keywords nearest to it ("  did you mean mask?  help mask"), or "".
  std::string illegal_hint;
  bool bad_data_shown = false;
  bool response_to_clear = false;
  bool command_file_active = false;
  bool event_description_pending = false;
  bool mail_prompt_pending = false;
  bool user_message_prompt_pending = false;
  bool show_selection_sub_page = true;
  // The full start-up scan has found no receiver, and no valid frame came since.
  bool receiver_silent = false;
  // The rate byte of the last request for each record word's data, two hex digits: the
  // function key that asks for the same data asks at that rate.
  std::array<std::string, kRecordWordCount> request_rates = make_request_rates();
  static std::array<std::string, kRecordWordCount> make_request_rates() {
    std::array<std::string, kRecordWordCount> rates;
    rates.fill("00");
    return rates;
  }
  // What the last command line sent for an argument that was not a number, or "".
  std::string number_note;
  int64_t pause_until = 0;  // calendar seconds; 0 = no pause
  uint8_t cursor_column = 16;
  uint8_t cursor_row = 1;
  std::array<char, 41> mail_message_text{};
  std::array<char, 41> user_message_text{};
};

// Keyboard and command-file input.
struct InputState {
  static constexpr size_t kTypedLimit = 349;  // a typed line takes at most this many
  // How many command files in a row may start one another with `run`.
  static constexpr int kRunDepthLimit = 16;
  // The completed line, from the keyboard or the command file.
  std::string command_line;
  // The completed line before lower-casing (file names keep their case).
  std::string line_as_given;
  bool line_complete = false;
  bool line_from_file = false;
  std::FILE* run_file = nullptr;
  std::string run_file_name;
  // Command files started from command files since the last `run` at the keyboard.
  int run_depth = 0;
  CommandWords words;
  // What the handler of the line noted about its arguments.
  ArgumentNotes argument_notes;

  // The line being typed at the keyboard, also while a command file runs: its text,
  // the place of the cursor in it, where it begins in the command area, and how much
  // of it the screen shows.
  std::string typed;
  size_t cursor = 0;
  uint8_t start_column = 16;
  uint8_t start_row = 1;
  size_t shown = 0;
  bool extended_pending = false;  // a 0 came: the next code is a scan code
  // A prompt waiting for its line was started from the keyboard: the command file waits
  // until the operator has answered it.
  bool keyboard_prompt = false;
};

// Frames taken from the playback file (or from a line that already holds a flood of
// them) ahead of their handling, one block at a time: a page that a later frame of the
// block draws again is not drawn for the earlier one, the keyboard is looked at and the
// screen shown between blocks, and the rows of the logs are written a block at once.
struct FramesAhead {
  static constexpr size_t kMostFrames = 4096;
  static constexpr size_t kBytes = 512 * 1024;
  struct Entry {
    ReceiveResult result;
    uint32_t offset = 0;            // of the frame's bytes in `bytes`
    bool drawn_over_later = false;  // a later frame of the block has the same message
  };
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kBytes);
  std::vector<Entry> entries = std::vector<Entry>(kMostFrames);
  size_t count = 0;
  size_t next = 0;
  bool pending() const { return next < count; }
};

// What a playback (a capture or a frames file) has brought, for the line at its end.
struct PlaybackTally {
  bool active = false;
  bool frames_file = false;  // a .ALL file, whose frames are looped back
  std::string name;
  uint32_t frames = 0;
  uint32_t bad = 0;
  // The receiver time of the first and the last position message, whole seconds.
  bool timed = false;
  std::array<uint8_t, 3> first_time{};
  std::array<uint8_t, 3> last_time{};
};

// The right page while the caster's source table is shown (in the help display mode).
inline constexpr int16_t kSourceTableRightPage = -3;

// The console: the terminal, the screen and the pages on top of one receiver session.
class Console final : private StartupView, private FramePage {
 public:
  // `history_file`: where the typed lines are kept across runs; empty: for this run only.
  Console(const Edition& edition, Platform platform, std::filesystem::path directory = ".",
          std::filesystem::path history_file = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Start-up and main loop; returns the exit status.
  int run();

  // The pieces of run(), for tests.
  // Start-up up to the main loop; false when the program has ended instead.
  bool start();
  // One main-loop iteration; waits (without spinning) when there was nothing to do.
  void iterate();
  bool finished() const { return finished_; }
  // Frames taken ahead and not yet handled.
  bool frames_pending() const { return ahead_.pending(); }
  int exit_status() const { return exit_status_; }

  const Edition& edition() const { return edition_; }
  Session& session() { return session_; }
  Screen& screen() { return screen_; }
  ResponseWriter& response() { return response_; }
  Model& model() { return model_; }
  ConsoleState& state() { return state_; }
  CommandSettings& settings() { return settings_; }
  DisplayState& display() { return display_; }
  TitleActivity& titles() { return titles_; }
  LinkState& link() { return link_; }
  Recorder& recorder() { return recorder_; }
  InputState& input() { return input_; }

  // Input of one keystroke or one command-file line; true when a line is complete.
  bool read_command_input();
  // What the dispatch of a line did: the length of the frame to send (0: none), and
  // when it answered in the response line, how far the answer reaches in its rows.
  struct Dispatched {
    uint16_t length = 0;
    std::optional<ResponseExtent> answer;
  };
  // Dispatches the completed line.
  Dispatched dispatch_command();
  // Notes the rate byte of the request of `length` bytes in transmit_buffer for the
  // function keys.
  void remember_request_rate(uint16_t length);
  // Shows the screen on the terminal.
  void render();
  // Whether the keyword is one of the console's own commands (a row of kOwnCommands).
  static bool carries_out(int16_t keyword);
  // Draws every page for every frame, also those overwritten before the screen is next
  // shown (for comparing with the usual drawing).
  void draw_every_frame(bool on) { draw_every_frame_ = on; }

 private:
  // Start-up.
  // Asks until the first character of an answer is accepted or "q" (which ends the
  // program: false is returned). `below` goes on the line under the question.
  bool prompt(const char* text, const char* again, std::string_view accepted, char& answer,
              std::string_view below = {});
  void start_receiver();
  // The start-up as the screen shows it (StartupView).
  void startup_begins() override;
  void startup_progress(const char* percent) override;
  // The start-up's progress line stands in the response line.
  void show_startup_progress_line();
  bool startup_progress_shown() const;
  // Takes the steps of a start-up run later that are due (Session::advance_later_startup).
  void advance_later_startup();
  bool wait_seconds(int n) override;
  bool connection_wait(int fd, int timeout_ms) override;
  void send_timed_out() override;
  // The page step of each frame (FramePage).
  void show_frame(int16_t index, std::span<const uint8_t> frame) override;
  void read_default_data();
  void write_default_data();

  // Main loop pieces.
  bool input_step();
  void forward_corrections();
  uint16_t command_ntrip();
  // The caster's source table in the right pane.
  void show_source_table();
  void receive_step();
  // Sends the frame in transmit_buffer; false when the port is not open, which is shown
  // in the response line unless `report_closed` is false.
  // `what` names the frame for a notice that it did not arrive (the typed command).
  bool send_frame(uint16_t length, bool report_closed = true, std::string_view what = {});
  // Shows what went wrong with the port during the receiver start-up, if anything.
  void show_port_failure();
  // Fills `ahead_` when frames can be taken ahead; false when they cannot.
  bool take_frames_ahead();
  void wait_for_input();
  // Waits for one of `fds` as the clock does, unless the terminal has gone: then the
  // console ends as on a hang-up signal (terminal_gone_).
  void wait_readable(std::initializer_list<int> fds, int timeout_ms);
  void show_notices();
  void redraw_typed_line();
  bool key_waiting();
  // One key at the keyboard: edits the typed line; true when it completed a line.
  bool take_key(int key);
  bool take_extended_key(uint8_t scan);
  void complete_at_cursor();
  void complete_typed_line(std::string line);
  // Shows the typed line from its start and puts the cursor at its place.
  void echo_typed_line();
  void stop_run_file_by_escape();
  void show_receiver_silence();
  void show_scan_silence();
  std::string silence_text() const;
  // Shows the note on a number argument in the response line, or beside the answer that
  // the command has already shown there (`answer`).
  void show_number_note(const std::optional<ResponseExtent>& answer);
  // Places the note waiting in state_ beside or below an answer of that extent.
  void keep_number_note(const ResponseExtent& answer);
  void end_program(bool write_defaults, int status);
  bool quit_requested();

  // Dispatcher pieces.
  uint16_t dispatch_line();
  uint16_t dispatch_function_key(uint8_t scan);
  uint16_t dispatch_keyword(int16_t code);
  void show_response(std::string_view text, bool from_first_column = false);
  // The response line cleared for a text that follows (through the writer returned), or
  // cleared and left empty.
  ResponseWriter& begin_response();
  void clear_response();
  // The console's own commands, one row each in kOwnCommands: each returns the length of
  // the frame it built, or 0.
  struct OwnCommand {
    int16_t keyword;  // kw::
    uint16_t (Console::*run)();
  };
  static const OwnCommand kOwnCommands[];
  uint16_t command_quit();
  uint16_t command_cid();
  uint16_t command_com();
  uint16_t command_pub();
  uint16_t command_serve();
  uint16_t command_pause();
  uint16_t command_umpx();
  uint16_t command_mail();
  uint16_t command_run();
  uint16_t command_dos();
  uint16_t command_record();
  uint16_t command_help();
  uint16_t command_page();
  // PgDn and PgUp while a help page is shown: the next or the previous page.
  bool page_help(int step);
  void note_other_channel_word(std::string_view word);
  uint16_t command_dsp6();
  uint16_t start_message_prompt(bool mail);
  uint16_t run_handler(int16_t code);
  void end_command_file();
  // Playbacks: counting what a frame-by-frame or byte playback brings, and the line
  // that says how much when it ends.
  void start_playback_tally(const std::string& name, bool frames_file);
  void count_playback_frame(const ReceiveResult& result);
  void show_playback_summary(bool below = false);
  CalendarTime pc_date();
  // What the pages draw from, as the console stands now.
  PageContext page_context() {
    return PageContext{model_,
                       display_,
                       screen_,
                       response_,
                       titles_,
                       edition_.pages,
                       state_.channel_count,
                       state_.show_selection_sub_page};
  }

  const Edition& edition_;
  Platform platform_;
  std::filesystem::path directory_;

  Session session_;
  // The session's records, by the names the console's parts have always used.
  Model& model_;
  CommandSettings& settings_;
  LinkState& link_;
  Recorder& recorder_;
  Screen screen_;
  // Everything the console and its pages say in the response area goes through it.
  ResponseWriter response_{screen_};
  TitleActivity titles_;
  ConsoleState state_;
  DisplayState display_;
  InputState input_;
  FramesAhead ahead_;
  CommandHistory history_;
  PlaybackTally playback_;
  std::string playback_summary_;  // shown once the current step has drawn its own lines

  bool finished_ = false;
  bool prompts_answered_ = false;  // a quit signal from here on saves the default data
  // The terminal hung up without a signal reaching the console (a shell started by
  // `dos` had the terminal's foreground): ends it as SIGHUP does.
  bool terminal_gone_ = false;
  int exit_status_ = 0;
  bool idle_ = false;
  bool draw_every_frame_ = false;
  // The frame being handled is drawn over by a later one of its block (show_frame).
  bool frame_drawn_over_later_ = false;
  // The response line holds a text (as written, not as read back from the screen).
  bool response_has_text_ = false;
  // The dispatch being made has answered in the response line.
  bool dispatch_answered_ = false;
  // The response line that the start-up's progress line was written in (lines_begun);
  // 0 = none.
  uint64_t startup_progress_line_ = 0;
  int64_t last_render_us_ = 0;
  int64_t last_maintain_s_ = 0;
  uint64_t source_tables_shown_ = 0;  // the caster's source tables shown so far
};

}  // namespace rx
