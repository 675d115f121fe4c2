// Keyboard and command-file input: one keystroke or one file line per call.
#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "console/completion.h"
#include "console/console.h"
#include "platform/key_map.h"
#include "screen/regions.h"
#include "session/command_file.h"

namespace rx {

namespace {

bool is_function_scan(int code) {
  return code >= 0x3B && code <= 0x71 && !(code > 0x44 && code < 0x54);
}

}  // namespace

bool Console::key_waiting() {
  return platform_.terminal.key_waiting();
}

void Console::stop_run_file_by_escape() {
  const std::string name = input_.run_file_name;
  end_command_file();
  state_.pause_until = 0;
  begin_response().printf("%s stopped by Esc.", name.c_str());
  state_.response_to_clear = true;
  // What a playback brought until then goes below.
  show_playback_summary(true);
}

namespace {

// Where character `index` of a line that begins at (column, row) of the command area
// goes: the text rows end at column 79, the line goes on at column 1 of the next row.
std::pair<int, int> line_cell(const InputState& in, size_t index) {
  const size_t linear = static_cast<size_t>(in.start_column - 1) + index;
  return {static_cast<int>(linear % 79) + 1, in.start_row + static_cast<int>(linear / 79)};
}

}  // namespace

void Console::echo_typed_line() {
  InputState& in = input_;
  select_region(screen_, ScreenRegion::command_area);
  // Only the two rows of the command area show text; the rest of a long line is kept.
  const size_t end = std::max(in.typed.size(), in.shown);
  for (size_t i = 0; i < end; ++i) {
    const auto [column, row] = line_cell(in, i);
    if (row > 2) break;
    screen_.gotoxy(column, row);
    screen_.put_char(i < in.typed.size() ? static_cast<uint8_t>(in.typed[i]) : ' ');
  }
  in.shown = in.typed.size();
  auto [column, row] = line_cell(in, in.cursor);
  if (row > 2) {
    column = 79;
    row = 2;
  }
  screen_.gotoxy(column, row);
  state_.cursor_column = static_cast<uint8_t>(column);
  state_.cursor_row = static_cast<uint8_t>(row);
}

void Console::complete_typed_line(std::string line) {
  InputState& in = input_;
  // Lines typed at the command prompt go into the history as they were typed.
  const bool at_command_prompt = prompts_answered_ && !state_.event_description_pending &&
                                 !state_.mail_prompt_pending && !state_.user_message_prompt_pending;
  if (at_command_prompt && !line.empty() && line[0] != '\0') {
    history_.add(std::string_view(line).substr(0, line.find('\0')));
  } else {
    history_.end_recall();
  }
  in.command_line = std::move(line);
  in.command_line.push_back('\r');
  in.line_complete = true;
  in.typed.clear();
  in.cursor = 0;
  in.shown = 0;
  state_.cursor_column = kCommandColumn;
  state_.cursor_row = 1;
}

bool Console::take_extended_key(uint8_t scan) {
  InputState& in = input_;
  if (is_function_scan(scan)) {
    // A function key completes the line by itself: what was typed before it, its 0
    // and its scan code.
    std::string line = in.typed;
    line.push_back('\0');
    line.push_back(static_cast<char>(scan));
    complete_typed_line(std::move(line));
    return true;
  }
  std::optional<std::string> recalled;
  switch (scan) {
    case kScanLeft:
      if (in.cursor > 0) --in.cursor;
      break;
    case kScanRight:
      if (in.cursor < in.typed.size()) ++in.cursor;
      break;
    case kScanHome:
      in.cursor = 0;
      break;
    case kScanEnd:
      in.cursor = in.typed.size();
      break;
    case kScanDelete:
      if (in.cursor < in.typed.size()) in.typed.erase(in.cursor, 1);
      break;
    case kScanUp:
    case kScanDown:
      // The start-up prompts take no earlier lines.
      if (!prompts_answered_) return false;
      recalled = scan == kScanUp ? history_.older(in.typed) : history_.newer();
      if (!recalled) return false;
      in.typed = recalled->substr(0, InputState::kTypedLimit);
      in.cursor = in.typed.size();
      break;
    case kScanPageDown:
    case kScanPageUp:
      page_help(scan == kScanPageDown ? 1 : -1);
      return false;
    default:
      return false;  // every other extended key is not used
  }
  echo_typed_line();
  return false;
}

bool Console::take_key(int key) {
  InputState& in = input_;
  if (in.typed.empty() && in.shown == 0 && !in.extended_pending) {
    // A new line begins where the prompt left the cursor.
    in.start_column = state_.cursor_column;
    in.start_row = state_.cursor_row;
    in.cursor = 0;
  }
  if (in.extended_pending) {
    in.extended_pending = false;
    return take_extended_key(static_cast<uint8_t>(key));
  }
  switch (key) {
    case 0:
      in.extended_pending = true;
      return false;
    case kKeyEscape:
      // Esc ends a command file or a playback, and leaves the event description prompt
      // with an empty description; at the command line it does nothing.
      if (state_.command_file_active) {
        stop_run_file_by_escape();
        return false;
      }
      if (!state_.event_description_pending) return false;
      complete_typed_line({});
      return true;
    case '\r':
      complete_typed_line(in.typed);
      return true;
    case 8:
      if (in.cursor == 0) return false;
      in.typed.erase(--in.cursor, 1);
      break;
    case kKeyClearLine:
      in.typed.clear();
      in.cursor = 0;
      break;
    case kKeyTab:
      complete_at_cursor();
      break;
    default:
      if (key < 32 || key > 255 || in.typed.size() >= InputState::kTypedLimit) return false;
      in.typed.insert(in.cursor++, 1, static_cast<char>(key));
      break;
  }
  history_.end_recall();
  echo_typed_line();
  return false;
}

// Tab: the word before the cursor completed as far as it is unambiguous; when it could
// still become several, they are listed on the response line.
void Console::complete_at_cursor() {
  InputState& in = input_;
  // The prompts that wait for free text (an event description, a message) take no
  // keywords.
  if (!prompts_answered_ || state_.event_description_pending || state_.mail_prompt_pending ||
      state_.user_message_prompt_pending) {
    return;
  }
  const Completion completion = complete_word(in.typed, in.cursor, edition_.keywords, directory_);
  const size_t end = in.cursor;
  std::string typed =
      in.typed.substr(0, completion.word_start) + completion.word + in.typed.substr(end);
  if (typed.size() <= InputState::kTypedLimit) {
    in.typed = std::move(typed);
    in.cursor = completion.word_start + completion.word.size();
  }
  if (completion.candidates.empty()) return;
  // As many as the response line holds behind "Response: ".
  constexpr size_t kRoom = 70;
  std::string list = "Tab:";
  for (size_t i = 0; i < completion.candidates.size(); ++i) {
    const std::string& candidate = completion.candidates[i];
    const bool last = i + 1 == completion.candidates.size();
    if (list.size() + 1 + candidate.size() + (last ? 0 : 4) > kRoom) {
      list += " ...";
      break;
    }
    list += " " + candidate;
  }
  show_response(list);
  state_.response_to_clear = true;
}

bool Console::read_command_input() {
  InputState& in = input_;
  if (in.line_complete) {
    in.command_line.clear();
    in.line_complete = false;
  }
  in.line_from_file = false;

  // The keyboard first, also while a command file runs: one key per call.
  if (platform_.terminal.key_waiting()) {
    const int key = platform_.terminal.read_key();
    if (key >= 0 && !take_key(key)) return false;
  }
  const bool prompt_pending = state_.event_description_pending || state_.mail_prompt_pending ||
                              state_.user_message_prompt_pending;
  if (!in.line_complete && state_.command_file_active && !link_.byte_playback &&
      !(prompt_pending && in.keyboard_prompt)) {
    if (state_.pause_until != 0) {
      if (platform_.clock.calendar_seconds() >= state_.pause_until) state_.pause_until = 0;
      return false;
    }
    if (!read_command_file_line(in.run_file, in.command_line)) {
      end_command_file();
      in.command_line.assign(1, '\r');
    } else {
      in.line_from_file = true;
    }
    in.line_complete = true;
  }

  if (!in.line_complete) return false;

  in.line_as_given = in.command_line;
  fold_command_line_case(in.command_line,
                         state_.mail_prompt_pending || state_.user_message_prompt_pending);
  in.words.split(in.command_line);
  return true;
}

}  // namespace rx
