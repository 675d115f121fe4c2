// Keyboard and command-file input: one keystroke or one file line per call.
#include <cctype>

#include "core/command_file.h"
#include "core/console.h"
#include "platform/key_map.h"
#include "screen/regions.h"

namespace rx {

namespace {

bool is_function_scan(int code) {
  return code >= 0x3B && code <= 0x71 && !(code > 0x44 && code < 0x54);
}

}  // namespace

bool Console::key_waiting() {
  // Keys held back stay back while the command file runs.
  const bool file_input = state_.command_file_active && !link_.byte_playback;
  return (!file_input && !input_.held_keys.empty()) || platform_.terminal.key_waiting();
}

int Console::next_key() {
  if (input_.held_keys.empty()) return platform_.terminal.read_key();
  const int key = input_.held_keys.front();
  input_.held_keys.pop_front();
  return key;
}

void Console::read_keys_during_file() {
  std::deque<uint8_t>& held = input_.held_keys;
  while (platform_.terminal.key_waiting()) {
    const int key = platform_.terminal.read_key();
    if (key < 0) break;
    if (key == kKeyEscape) {
      stop_run_file_by_escape();
      return;
    }
    // An extended key is its 0 and its scan code: both are kept, or neither.
    const int scan = key == 0 ? platform_.terminal.read_key() : -1;
    const size_t room = InputState::kHeldKeyLimit - held.size();
    if (key == 0 && scan < 0) continue;
    if (room < (key == 0 ? 2u : 1u)) continue;  // too much typed ahead: dropped
    held.push_back(static_cast<uint8_t>(key));
    if (key == 0) held.push_back(static_cast<uint8_t>(scan));
  }
}

void Console::stop_run_file_by_escape() {
  const std::string name = input_.run_file_name;
  end_command_file();
  state_.pause_until = 0;
  clear_response_line(screen_);
  screen_.printf("%s stopped by Esc.", name.c_str());
  state_.response_to_clear = true;
  // What a playback brought until then goes below.
  show_playback_summary(true);
}

bool read_command_file_line(std::FILE* file, std::string& line) {
  // One line, at most kMaxLine characters; a longer line is taken in pieces.
  line.clear();
  while (line.size() < CommandWords::kMaxLine) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

void fold_command_line_case(std::string& line, bool prompt_text) {
  // A function key's line is its 0 and scan code; scan codes 0x41..0x44 and 0x54..0x5A
  // are the codes of capital letters, which lower-casing would turn into other keys.
  const bool function_key = !line.empty() && line[0] == '\0';
  const bool keep_case = function_key || (!line.empty() && line[0] == '@') ||
                         (line.size() > 1 && line[1] == '@') || prompt_text;
  if (keep_case) return;
  for (char& ch : line) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
}

bool Console::read_command_input() {
  InputState& in = input_;
  if (in.line_complete) {
    in.command_line.clear();
    in.line_complete = false;
  }
  in.line_from_file = false;

  if (state_.command_file_active && !link_.byte_playback) read_keys_during_file();
  if (state_.command_file_active && !link_.byte_playback) {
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
  } else {
    int key = next_key();
    if (key < 0) return false;
    if (key == kKeyEscape) {
      // Esc ends the playback of a capture; at the command line it does nothing.
      if (state_.command_file_active) {
        stop_run_file_by_escape();
        return false;
      }
      if (!state_.event_description_pending) return false;
      // Esc leaves the event description prompt: what was typed is dropped and the
      // description is empty, as after Enter alone.
      in.command_line.clear();
      key = '\r';
    }
    select_region(screen_, ScreenRegion::command_area);
    screen_.gotoxy(state_.cursor_column, state_.cursor_row);
    if (state_.cursor_column >= 80) {
      state_.cursor_column = 1;
      ++state_.cursor_row;
      screen_.gotoxy(state_.cursor_column, state_.cursor_row);
    }
    const bool follows_zero = !in.command_line.empty() && in.command_line.back() == '\0';
    if (follows_zero && !is_function_scan(key)) {
      // Cursor and editing keys, and every other extended key, are not used.
      in.command_line.pop_back();
      return false;
    }
    if (key == 8) {
      if (!in.command_line.empty()) {
        in.command_line.pop_back();
        if (state_.cursor_column > 1) {
          --state_.cursor_column;
        } else if (state_.cursor_row > 1) {
          state_.cursor_column = 79;
          --state_.cursor_row;
        }
        screen_.gotoxy(state_.cursor_column, state_.cursor_row);
        screen_.put_char(' ');
        screen_.gotoxy(state_.cursor_column, state_.cursor_row);
      }
    } else if (follows_zero && is_function_scan(key)) {
      in.command_line.push_back(static_cast<char>(key));
      in.command_line.push_back('\r');
      in.line_complete = true;
    } else if (key == '\r') {
      in.command_line.push_back('\r');
      in.line_complete = true;
    } else if (in.command_line.size() < InputState::kTypedLimit) {
      in.command_line.push_back(static_cast<char>(key));
      // The 0 that leads a function key is stored but not echoed; typed text shows on
      // the two command rows and is kept beyond them without echo.
      if (key != 0 && state_.cursor_row <= 2) {
        screen_.put_char(static_cast<uint8_t>(key));
        state_.cursor_column = static_cast<uint8_t>(screen_.wherex());
        state_.cursor_row = static_cast<uint8_t>(screen_.wherey());
      }
    }
    if (in.line_complete) {
      state_.cursor_column = kCommandColumn;
      state_.cursor_row = 1;
    }
  }

  if (!in.line_complete) return false;

  in.line_as_given = in.command_line;
  fold_command_line_case(in.command_line,
                         state_.mail_prompt_pending || state_.user_message_prompt_pending);
  in.words.split(in.command_line);
  return true;
}

}  // namespace rx
