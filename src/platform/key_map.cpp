#include "platform/key_map.h"

#include <curses.h>

namespace rx {

namespace {

constexpr int kEscape = 27;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;

struct FunctionKeyGroup {
  int first_key;  // n of KEY_F(n) for F1
  uint8_t first_scan;
  int xterm_modifier;  // the m of "\033[1;mP"; 1 = none
};

constexpr FunctionKeyGroup kGroups[] = {
    {1, kScanF1, 1},
    {13, kScanShiftF1, 2},
    {25, kScanCtrlF1, 5},
    {49, kScanAltF1, 3},
};

}  // namespace

uint8_t scan_code_of_function_key(int n) {
  for (const FunctionKeyGroup& group : kGroups) {
    if (n >= group.first_key && n < group.first_key + 10) {
      return static_cast<uint8_t>(group.first_scan + (n - group.first_key));
    }
  }
  return 0;
}

std::vector<KeySequence> function_key_sequences() {
  // F1..F4 end in P..S; F5..F10 are "\033[<number>~".
  constexpr int kTildeNumbers[] = {15, 17, 18, 19, 20, 21};
  std::vector<KeySequence> sequences;
  for (const FunctionKeyGroup& group : kGroups) {
    const std::string m = std::to_string(group.xterm_modifier);
    for (int f = 1; f <= 10; ++f) {
      const int code = KEY_F(group.first_key + f - 1);
      if (f <= 4) {
        const char final = static_cast<char>('P' + f - 1);
        if (group.xterm_modifier == 1) {
          sequences.push_back({std::string("\033O") + final, code});
          sequences.push_back({"\033[" + std::to_string(10 + f) + "~", code});
        } else {
          sequences.push_back({"\033[1;" + m + final, code});
          sequences.push_back({"\033O" + m + final, code});
        }
      } else {
        const std::string number = std::to_string(kTildeNumbers[f - 5]);
        if (group.xterm_modifier == 1) {
          sequences.push_back({"\033[" + number + "~", code});
        } else {
          sequences.push_back({"\033[" + number + ";" + m + "~", code});
        }
      }
    }
  }
  return sequences;
}

void PcKeyDecoder::feed(int value, bool is_key_code) {
  if (is_key_code) {
    escape_pending_ = false;
    if (value == KEY_ENTER) {
      push(kEnter);
    } else if (value == KEY_BACKSPACE) {
      push(kBackspace);
    } else if (value >= KEY_F(1) && value <= KEY_F(63)) {
      const uint8_t scan = scan_code_of_function_key(value - KEY_F0);
      if (scan != 0) push_function_key(scan);
    }
    return;
  }
  if (escape_pending_) {
    escape_pending_ = false;
    if (value >= '1' && value <= '9') {
      push_function_key(static_cast<uint8_t>(kScanF1 + (value - '1')));
      return;
    }
    if (value == '0') {
      push_function_key(static_cast<uint8_t>(kScanF1 + 9));
      return;
    }
  }
  if (value == kEscape) {
    escape_pending_ = true;
  } else if (value == '\r' || value == '\n') {
    push(kEnter);
  } else if (value == kBackspace || value == kDelete) {
    push(kBackspace);
  } else if (value >= 32 && value <= 126) {
    push(value);
  }
}

int PcKeyDecoder::next() {
  if (count_ == 0) return -1;
  const int code = queue_[first_];
  first_ = (first_ + 1) % queue_.size();
  --count_;
  return code;
}

void PcKeyDecoder::push(int code) {
  if (count_ == queue_.size()) return;  // the console reads faster than one key makes codes
  queue_[(first_ + count_) % queue_.size()] = code;
  ++count_;
}

void PcKeyDecoder::push_function_key(uint8_t scan) {
  if (count_ + 2 > queue_.size()) return;
  push(0);
  push(scan);
}

}  // namespace rx
