#include "console/console.h"

#include <array>
#include <csignal>
#include <cstring>
#include <utility>

#include "link/transmitter.h"
#include "platform/signals.h"
#include "screen/regions.h"
#include "session/correction_forwarder.h"
#include "session/default_data.h"
#include "session/publisher.h"
#include "session/serving.h"

namespace rx {

namespace {

constexpr int kIdleWaitMs = 1000;
// Text rows of the command and response areas end here; column 80 stays blank.
constexpr size_t kLastTextColumn = 79;
constexpr int64_t kRenderIntervalUs = 40'000;
constexpr char kStartupProgressLine[] = "Initializing Receiver: Percent Complete ==>   0%";

// The command as the operator typed it, blanks squeezed, for a notice about its frame;
// empty for a function key.
std::string typed_command(std::string_view line) {
  std::string text;
  for (char c : line) {
    if (c == '\0') return {};
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

Console::Console(const Edition& edition, Platform platform, std::filesystem::path directory,
                 std::filesystem::path history_file)
    : edition_(edition),
      platform_(platform),
      directory_(std::move(directory)),
      session_(edition.receiver, platform.port, platform.clock, platform.publisher, directory_),
      model_(session_.model()),
      settings_(session_.settings()),
      link_(session_.link()),
      recorder_(session_.recorder()),
      history_(std::move(history_file)) {
  session_.set_serving(platform.serving);
  session_.set_corrections(platform.corrections);
}

Console::~Console() {
  if (input_.run_file) std::fclose(input_.run_file);
}

int Console::run() {
  if (start()) {
    while (!finished_) iterate();
  }
  return exit_status_;
}

void Console::render() {
  // The terminal redraws only the cells that changed, and moves the cursor.
  platform_.terminal.render(ScreenImage{screen_.cells(), screen_.cursor_column(),
                                        screen_.cursor_row(), screen_.cursor_visible()});
  last_render_us_ = platform_.clock.monotonic_microseconds();
}

bool Console::quit_requested() {
  int signal = quit_signal_received();
  if (signal == 0 && terminal_gone_) signal = SIGHUP;
  if (signal == 0) return false;
  // Past the start-up prompts a signal ends the console as `quit` does, so a closed
  // terminal window or a Ctrl-C keeps the reference point; at a prompt, as `q` does.
  if (!finished_) end_program(prompts_answered_, 128 + signal);
  return true;
}

bool Console::wait_seconds(int n) {
  render();
  const Clock::SecondsWait wait = platform_.clock.begin_seconds_wait(n);
  while (!platform_.clock.seconds_wait_over(wait)) {
    if (quit_requested()) return false;
    platform_.clock.wait_readable({}, 50);
  }
  return !finished_;
}

void Console::start_receiver() {
  session_.start_receiver(state_.serial_port, *this);
}

void Console::startup_begins() {
  response_has_text_ = true;
  if (session_.later_startup_active()) {
    // Run later, the start-up shares the response line with what the operator does.
    show_startup_progress_line();
    select_region(screen_, ScreenRegion::command_area);
    screen_.gotoxy(state_.cursor_column, state_.cursor_row);
    return;
  }
  response_.select();
  response_.hide_cursor();
  response_.write(kStartupProgressLine);
}

void Console::startup_progress(const char* percent) {
  if (session_.later_startup_active()) {
    // Written again when something else took the line meanwhile.
    response_.select();
    if (!startup_progress_shown()) {
      show_startup_progress_line();
      response_has_text_ = true;
    }
    response_.gotoxy(45, 1);
    response_.write(percent);
    select_region(screen_, ScreenRegion::command_area);
    screen_.gotoxy(state_.cursor_column, state_.cursor_row);
    return;
  }
  response_.gotoxy(45, 1);
  response_.write(percent);
  render();
}

// Behind "Response: ", shared with what the operator does, while a start-up runs later.
void Console::show_startup_progress_line() {
  response_.begin();
  response_.write(kStartupProgressLine);
  startup_progress_line_ = response_.lines_begun();
}

bool Console::startup_progress_shown() const {
  return startup_progress_line_ != 0 && startup_progress_line_ == response_.lines_begun();
}

void Console::advance_later_startup() {
  switch (session_.advance_later_startup(state_.serial_port, *this)) {
    case Session::LaterStartupEvent::none:
      return;
    case Session::LaterStartupEvent::plain_done:
    case Session::LaterStartupEvent::ended:
      break;
    case Session::LaterStartupEvent::ended_silent:
      // As the start-up's own scan ends, whatever the connection's notices wrote meanwhile.
      clear_response();
      // As after the start-up's own scan: said until a frame arrives.
      show_scan_silence();
      return;
    case Session::LaterStartupEvent::failed:
      show_port_failure();
      break;
  }
  if (startup_progress_shown()) clear_response();
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

bool Console::connection_wait(int fd, int timeout_ms) {
  if (quit_requested()) return false;
  render();
  wait_readable({fd}, timeout_ms);
  return !finished_;
}

void Console::send_timed_out() {
  ResponseWriter& out = begin_response();
  out.write("I/O Time Out Error - Hardware Handshaking Only\r\n");
  out.write("May be invalid communications port");
  wait_seconds(2);
}

bool Console::start() {
  // Without a serial device the console still runs (captures, command files, pages):
  // the receiver start-up says which device is missing and why.
  screen_.window(1, 1, Screen::kWidth, Screen::kHeight);
  screen_.clrscr();
  state_.cursor_column = kCommandColumn;
  state_.cursor_row = 1;
  draw_region(screen_, ScreenRegion::left_pane);
  draw_region(screen_, ScreenRegion::right_pane);
  draw_region(screen_, ScreenRegion::command_area);
  response_.redraw();
  PageContext pages = page_context();
  show_banner(pages);
  read_default_data();

  char answer = 0;
  // What COM1 and COM2 are on this machine, where the operator sees a wrong device.
  const std::string ports = "COM1 = " + com_device_path(0) + ", COM2 = " + com_device_path(1);
  if (!prompt("Enter Comm. Port (1/2) <return>, 1 default, 'q' quit: ",
              "Re-enter Comm. Port (1/2) <return>, 1 default, 'q' quit: ", "12\r", answer, ports)) {
    return false;
  }
  state_.serial_port = answer == '2' ? 1 : 0;
  state_.channel_count = 6;
  if (edition_.channel_prompt()) {
    if (!prompt("6 or 8 Channel receiver? (6/8) <return>, 6 default, 'q' quit: ",
                "Re-enter No. of Channels (6/8) <return>, 6 default, 'q' quit: ", "68\r", answer)) {
      return false;
    }
    state_.channel_count = answer == '8' ? 8 : 6;
  }

  prompts_answered_ = true;
  start_receiver();
  if (finished_) return false;
  clear_response();
  show_port_failure();
  show_command_prompt(screen_);
  state_.cursor_column = kCommandColumn;
  state_.cursor_row = 1;
  show_notices();
  return !finished_;
}

bool Console::prompt(const char* text, const char* again, std::string_view accepted, char& answer,
                     std::string_view below) {
  const char* shown = text;
  for (;;) {
    select_region(screen_, ScreenRegion::command_area);
    if (!below.empty()) {
      screen_.gotoxy(1, 2);
      screen_.write(below.substr(0, kLastTextColumn));
      screen_.gotoxy(1, 1);
    }
    screen_.write(shown);
    state_.cursor_column = static_cast<uint8_t>(screen_.wherex());
    state_.cursor_row = static_cast<uint8_t>(screen_.wherey());
    // Lines whose first word is empty (a leading blank) are ignored.
    do {
      while (!read_command_input()) {
        if (quit_requested()) return false;
        render();
        wait_readable({platform_.terminal.input_fd()}, kIdleWaitMs);
      }
    } while (input_.words.word(0).empty());
    answer = input_.words.first(0);
    if (answer == 'q') {
      end_program(false, 0);
      return false;
    }
    if (accepted.find(answer) != std::string_view::npos) {
      show_command_prompt(screen_);
      clear_response();
      return true;
    }
    shown = again;
  }
}

void Console::read_default_data() {
  if (!read_default_data_file(directory_ / kDefaultDataFile, settings_.reference)) {
    begin_response().write("No default data file available.");
  }
}

void Console::write_default_data() {
  if (!write_default_data_file(directory_ / kDefaultDataFile, settings_.reference)) {
    begin_response().write("Unable to open default data file.");
    std::fprintf(stderr, "%s: Unable to open default data file %s.\n",
                 edition_.receiver.program_name, (directory_ / kDefaultDataFile).c_str());
  }
}

void Console::end_program(bool write_defaults, int status) {
  recorder_.close_all();
  screen_.window(1, 1, Screen::kWidth, Screen::kHeight);
  screen_.text_color(kWhite);
  screen_.text_background(kBlack);
  screen_.clrscr();
  render();
  platform_.terminal.shutdown();
  if (write_defaults) write_default_data();
  for (std::string error = recorder_.take_write_error(); !error.empty();
       error = recorder_.take_write_error()) {
    std::fprintf(stderr, "%s: %s\n", edition_.receiver.program_name, error.c_str());
  }
  finished_ = true;
  exit_status_ = status;
}

void Console::show_notices() {
  std::string notice = platform_.port.take_notice();
  if (notice.empty()) notice = recorder_.take_write_error();
  if (notice.empty()) return;
  begin_response().write(notice);
  state_.response_to_clear = true;
}

void Console::show_port_failure() {
  const std::string failure = session_.take_port_failure();
  if (failure.empty()) return;
  begin_response().write(failure);
  state_.response_to_clear = true;
}

bool Console::send_frame(uint16_t length, bool report_closed, std::string_view what) {
  const bool sent = session_.send_frame(
      length, [this] { send_timed_out(); }, what);
  if (!sent && report_closed) {
    // A notice that just arose (the device was lost in this send) says more than the
    // port's standing reason.
    std::string notice = platform_.port.take_notice();
    if (notice.empty()) notice = platform_.port.not_open_notice();
    ResponseWriter& out = begin_response();
    if (notice.empty()) {
      out.printf("COM%d (%s) is not open: nothing was sent.", state_.serial_port + 1,
                 com_device_path(state_.serial_port).c_str());
    } else {
      out.write(notice);
    }
    state_.response_to_clear = true;
  }
  return sent;
}

bool Console::input_step() {
  const bool from_file = state_.command_file_active && !link_.byte_playback;
  if (!from_file && !key_waiting()) return false;
  if (read_command_input()) {
    state_.number_note.clear();
    input_.argument_notes = ArgumentNotes();
    // A command that answers at once (refpt, say) writes its answer in the response
    // line during the dispatch: a note on its numbers then goes below the answer.
    const Dispatched dispatched = dispatch_command();
    const uint16_t n = dispatched.length;
    if (finished_) return true;
    if (input_.argument_notes.first()) show_number_note(dispatched.answer);
    if (n > 0) {
      remember_request_rate(n);
      if (link_.loopback_mode) {
        link_.loopback_length = n;
        std::memcpy(link_.receive_buffer.data(), link_.transmit_buffer.data(), n);
      } else {
        send_frame(n, true, typed_command(input_.line_as_given));
      }
    } else if (state_.illegal_command) {
      ResponseWriter& out = begin_response();
      out.write("Illegal command or command format!");
      out.write(state_.illegal_hint);
    }
    const bool prompt_pending = state_.event_description_pending || state_.mail_prompt_pending ||
                                state_.user_message_prompt_pending;
    input_.keyboard_prompt = prompt_pending && !input_.line_from_file;
    if (!prompt_pending) {
      show_command_prompt(screen_);
      // What the operator is typing while a command file runs stays on the line.
      redraw_typed_line();
    }
    show_playback_summary();
    show_receiver_silence();
  }
  // A file line (or a pause being honoured) counts as work only when it was a line.
  return !from_file || input_.line_complete || state_.pause_until == 0;
}

bool Console::take_frames_ahead() {
  ahead_.count = 0;
  ahead_.next = 0;
  if (draw_every_frame_ || link_.loopback_mode || link_.loopback_length != 0 ||
      link_.receiver_needs_scan) {
    return false;
  }
  // More than the longest frame still to come from the capture being played back (its
  // end is met frame by frame), or waiting on the line, so that taking a frame does not
  // wait for the line (unless noise or an unknown identifier runs on).
  auto frames_waiting = [this] {
    if (link_.byte_playback) return link_.playback_remaining >= int32_t{kReceiveBufferSize};
    return platform_.port.bytes_waiting() >= static_cast<size_t>(MessageTable::longest_length());
  };
  if (!frames_waiting()) return false;
  recorder_.hold_rows(true);
  size_t used = 0;
  while (ahead_.count < FramesAhead::kMostFrames &&
         used + kReceiveBufferSize <= ahead_.bytes.size() &&
         (ahead_.count == 0 || frames_waiting())) {
    ReceiveIo io{platform_.port, platform_.clock, link_.byte_playback ? input_.run_file : nullptr,
                 recorder_.binary_capture_on() ? &recorder_ : nullptr};
    const ReceiveResult r = receive_frame(link_, edition_.receiver.messages, io);
    std::memcpy(ahead_.bytes.data() + used, link_.receive_buffer.data(), r.received_count);
    ahead_.entries[ahead_.count++] = {r, static_cast<uint32_t>(used), false};
    used += r.received_count;
    if (r.playback_ended || r.received_count == 0) break;
  }
  std::array<bool, kMessageCount> drawn_later{};
  for (size_t i = ahead_.count; i-- > 0;) {
    FramesAhead::Entry& entry = ahead_.entries[i];
    if (!entry.result.frame_ok) continue;
    bool& later = drawn_later[static_cast<size_t>(entry.result.message_index)];
    entry.drawn_over_later = later;
    later = true;
  }
  return true;
}

void Console::receive_step() {
  if (link_.receiver_needs_scan) render();
  ReceiveResult result;
  std::span<const uint8_t> frame;
  bool drawn_over_later = false;
  if (ahead_.pending() || take_frames_ahead()) {
    const FramesAhead::Entry& entry = ahead_.entries[ahead_.next++];
    result = entry.result;
    frame = std::span<const uint8_t>(ahead_.bytes.data() + entry.offset, result.received_count);
    drawn_over_later = entry.drawn_over_later;
    // The rows held go to their files with the block's last frame, or before the end of
    // the playback is handled, so that a write error is shown while the playback runs.
    if (!ahead_.pending() || ahead_.entries[ahead_.next].result.playback_ended) {
      recorder_.hold_rows(false);
    }
  } else {
    ReceiveIo io{platform_.port, platform_.clock, link_.byte_playback ? input_.run_file : nullptr,
                 recorder_.binary_capture_on() ? &recorder_ : nullptr};
    result = receive_frame(link_, edition_.receiver.messages, io);
    frame = std::span<const uint8_t>(link_.receive_buffer.data(), result.received_count);
  }
  if (link_.receiver_needs_scan) {
    clear_response();
    start_receiver();
    if (finished_) return;
    clear_response();
    show_port_failure();
    show_command_prompt(screen_);
    redraw_typed_line();
    // The full scan is over and nothing has answered: say so until a frame arrives
    // (unless the port itself failed, which has been said).
    if (platform_.port.not_open_notice().empty()) show_scan_silence();
  }

  if (result.frame_ok) {
    // The bad-data line goes before this frame's own response line is shown, and so
    // does the word that the receiver did not answer.
    if (state_.bad_data_shown || state_.receiver_silent) {
      clear_response();
      state_.bad_data_shown = false;
      state_.illegal_command = false;
      state_.response_to_clear = false;
      state_.receiver_silent = false;
    }
    frame_drawn_over_later_ = drawn_over_later;
    session_.take_frame(result.message_index, frame, state_.channel_count, this,
                        result.first_byte_ns);
  } else if (result.received_count > 0) {
    begin_response().write("Bad data received from receiver!");
    state_.bad_data_shown = true;
  }
  count_playback_frame(result);
  if (result.playback_ended) end_command_file();
  show_playback_summary();
  // A record file stopped by a failed write is reported at once, also while a capture
  // plays back (the loop then never waits for input, where other notices are shown).
  if (recorder_.write_error_pending()) show_notices();
  show_receiver_silence();
  if (!result.frame_ok && result.received_count == 0 && !result.playback_ended) {
    idle_ = true;
    return;
  }
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

void Console::show_frame(int16_t index, std::span<const uint8_t>) {
  PageContext pages = page_context();
  pages.drawn_over_later = frame_drawn_over_later_;
  const std::optional<ResponseExtent> answer = show_message(index, pages);
  if (!answer) return;
  response_has_text_ = true;
  // The answer that a note on the command's numbers waited for.
  if (!state_.number_note.empty()) keep_number_note(*answer);
}

// "mask: 'abc' is not a number, sent 0", "ppsoff: 5 is out of range, sent 4.294967295":
// what was sent for an argument that did not go out as typed, as the receiver takes it.
void Console::show_number_note(const std::optional<ResponseExtent>& answer) {
  const CommandWords& words = input_.words;
  const std::optional<ArgumentNote>& note = input_.argument_notes.first();
  if (!note || state_.illegal_command) return;
  const std::string text = argument_note_text(words.word(0), words.word(note->word), *note);
  state_.number_note = text;
  if (answer) {
    keep_number_note(*answer);
    return;
  }
  show_response(state_.number_note);
  state_.response_to_clear = true;
}

// The answer to the command has taken the response line: the note goes on below it,
// once, on the first empty row, or else behind the text of the first row with room for
// it (an answer of three rows).
void Console::keep_number_note(const ResponseExtent& answer) {
  std::string note = std::exchange(state_.number_note, std::string());
  int place_row = 0;
  int place_column = 1;
  for (int row = 2; row <= ResponseExtent::kRows && place_row == 0; ++row) {
    if (answer.row_blank(row)) place_row = row;
  }
  // Behind a row's text, two blanks on; without the keyword in front when only that fits.
  const size_t keyword_end = note.find(": ");
  for (const size_t skip : {size_t{0}, keyword_end + 2}) {
    for (int row = 1; row <= ResponseExtent::kRows && place_row == 0; ++row) {
      const auto column = static_cast<size_t>(answer.end_column(row) + 3);
      if (column + note.size() - skip - 1 <= kLastTextColumn) {
        place_row = row;
        place_column = static_cast<int>(column);
        note.erase(0, skip);
      }
    }
  }
  if (place_row == 0) return;
  response_.select();
  response_has_text_ = true;
  response_.gotoxy(place_column, place_row);
  response_.write(note);
  state_.response_to_clear = true;
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

// "No answer from the receiver on COM1 (/dev/ttyS0) at any baud rate": in one row, or
// for a long device name (a network address) in two, "at any baud rate" (or what does not
// fit, whole words) on the second.
std::string Console::silence_text() const {
  char text[160];
  std::snprintf(text, sizeof text, "No answer from the receiver on COM%d (%s) at any baud rate",
                state_.serial_port + 1, com_device_path(state_.serial_port).c_str());
  std::string rest = text;
  constexpr size_t kRoom = kLastTextColumn - 10;  // behind "Response: "
  if (rest.size() <= kRoom) return rest;
  size_t cut = rest.rfind(" at any baud rate");
  if (cut > kRoom) cut = rest.rfind(' ', kRoom);
  std::string second = rest.substr(cut + 1, kLastTextColumn);
  rest.resize(cut);
  return rest + "\r\n" + second;
}

// While the receiver has not answered the full scan, an empty response line says so.
void Console::show_receiver_silence() {
  if (!state_.receiver_silent || response_has_text_) return;
  ResponseWriter& out = begin_response();
  const std::string text = silence_text();
  const size_t row_end = text.find("\r\n");
  out.write(std::string_view(text).substr(0, row_end));
  if (row_end != std::string::npos) {
    out.gotoxy(1, 2);
    out.write(std::string_view(text).substr(row_end + 2));
  }
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

// The scan is over and nothing answered. A notice the port had meanwhile (a raw TCP
// port cannot set the far line's rate: the likely reason) is shown with it, the silence
// on the rows below, rather than after it, where it would take the line the silence
// waits for.
void Console::show_scan_silence() {
  state_.receiver_silent = true;
  const std::string notice = platform_.port.take_notice();
  if (notice.empty()) {
    show_receiver_silence();
    return;
  }
  ResponseWriter& out = begin_response();
  out.write(notice);
  state_.response_to_clear = true;
  int row = 2;
  for (size_t at = notice.find("\r\n"); at != std::string::npos; at = notice.find("\r\n", at + 2)) {
    ++row;
  }
  const std::string text = silence_text();
  size_t begin = 0;
  while (row <= 3 && begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    out.gotoxy(1, row++);
    out.write(std::string_view(text).substr(begin, end == std::string::npos ? end : end - begin));
    begin = end == std::string::npos ? text.size() : end + 2;
  }
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

// Shows again what the operator had typed before the command line was redrawn.
void Console::redraw_typed_line() {
  state_.cursor_column = kCommandColumn;
  state_.cursor_row = 1;
  input_.start_column = kCommandColumn;
  input_.start_row = 1;
  input_.shown = 0;
  if (!input_.typed.empty()) echo_typed_line();
}

void Console::wait_for_input() {
  recorder_.flush();
  show_notices();
  int64_t now = platform_.clock.calendar_seconds();
  if (now != last_maintain_s_) {
    platform_.port.maintain();
    last_maintain_s_ = now;
  }
  int timeout = kIdleWaitMs;
  // A start-up step that is due is taken soon (its waits are seconds long).
  if (session_.later_startup_active()) timeout = 50;
  if (state_.command_file_active && state_.pause_until != 0) {
    // Wake up when the pause of a command file ends.
    timeout = static_cast<int>(std::clamp<int64_t>((state_.pause_until - now) * 1000, 10, 1000));
  }
  forward_corrections();
  render();
  const int corrections_fd = platform_.corrections ? platform_.corrections->wake_fd() : -1;
  wait_readable({platform_.terminal.input_fd(), platform_.port.poll_fd(), corrections_fd}, timeout);
}

// The caster's stream into the decoders, and the newest corrections to the receiver; the
// corrections page shows what was sent.
void Console::forward_corrections() {
  const int sent = session_.step_corrections(state_.channel_count);
  if (platform_.corrections == nullptr) return;
  // A new source table (the mountpoint is missing or unknown) is shown at once.
  const uint64_t tables = platform_.corrections->source_table_version();
  if (tables != source_tables_shown_) {
    source_tables_shown_ = tables;
    if (tables > 0) show_source_table();
  }
  if (sent == 0) return;
  const ReceiverCorrectionFrames& frames = platform_.corrections->last_sent();
  for (int f = 0; f < sent && f < frames.count; ++f) show_frame(msg::Ce, frames.frames[f]);
}

void Console::wait_readable(std::initializer_list<int> fds, int timeout_ms) {
  if (platform_.terminal.hung_up()) {
    terminal_gone_ = true;
    return;
  }
  platform_.clock.wait_readable(fds, timeout_ms);
}

void Console::iterate() {
  if (quit_requested() || finished_) return;
  idle_ = false;
  // Keys and command-file lines are taken between blocks of frames taken ahead, and the
  // screen is shown after a block.
  const bool worked = !ahead_.pending() && input_step();
  if (finished_) return;
  receive_step();
  if (finished_ || ahead_.pending()) return;
  advance_later_startup();
  if (idle_ && !worked && !link_.byte_playback && !key_waiting()) {
    wait_for_input();
  } else if (platform_.clock.monotonic_microseconds() - last_render_us_ > kRenderIntervalUs) {
    render();
  }
}

}  // namespace rx
