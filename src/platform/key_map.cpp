#include "platform/key_map.h"

#include <curses.h>

namespace rx {

namespace {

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

struct CursorKey {
  int key_code;      // ncurses
  char final_byte;   // of "\033[x" and "\033Ox"; 0 for none
  int tilde_number;  // n of "\033[n~"; 0 for none
  int other_tilde;   // the rxvt and Linux console number; 0 for none
  uint8_t scan;
};

constexpr CursorKey kCursorKeys[] = {
    {KEY_UP, 'A', 0, 0, kScanUp},       {KEY_DOWN, 'B', 0, 0, kScanDown},
    {KEY_RIGHT, 'C', 0, 0, kScanRight}, {KEY_LEFT, 'D', 0, 0, kScanLeft},
    {KEY_HOME, 'H', 1, 7, kScanHome},   {KEY_END, 'F', 4, 8, kScanEnd},
    {KEY_IC, 0, 2, 0, kScanInsert},     {KEY_DC, 0, 3, 0, kScanDelete},
    {KEY_PPAGE, 0, 5, 0, kScanPageUp},  {KEY_NPAGE, 0, 6, 0, kScanPageDown},
};

// Scan code of a cursor key by one of its descriptions, or 0.
template <class Matches>
uint8_t cursor_scan(Matches matches) {
  for (const CursorKey& key : kCursorKeys) {
    if (matches(key)) return key.scan;
  }
  return 0;
}

// What may follow Esc as part of one key: a digit (F1..F10) or the start of a sequence.
bool starts_escape_use(int value) {
  return (value >= '0' && value <= '9') || value == '[' || value == 'O';
}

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
  if (escape_ == Escape::pending && !(is_key_code || starts_escape_use(value))) {
    push(kKeyEscape);  // nothing that Esc begins: it was the Esc key itself
  }
  if (is_key_code) {
    escape_ = Escape::none;
    if (value == KEY_ENTER) {
      push(kEnter);
    } else if (value == KEY_BACKSPACE) {
      push(kBackspace);
    } else if (value >= KEY_F(1) && value <= KEY_F(63)) {
      const uint8_t scan = scan_code_of_function_key(value - KEY_F0);
      if (scan != 0) push_extended(scan);
    } else if (const uint8_t scan =
                   cursor_scan([&](const CursorKey& k) { return k.key_code == value; });
               scan != 0) {
      push_extended(scan);
    }
    return;
  }
  switch (escape_) {
    case Escape::csi:
    case Escape::ss3:
      feed_sequence(value);
      return;
    case Escape::pending:
    case Escape::delivered: {
      const bool pending = escape_ == Escape::pending;
      escape_ = Escape::none;
      if (value >= '1' && value <= '9') {
        push_extended(static_cast<uint8_t>(kScanF1 + (value - '1')));
        return;
      }
      if (value == '0') {
        push_extended(static_cast<uint8_t>(kScanF1 + 9));
        return;
      }
      if (pending && (value == '[' || value == 'O')) {
        escape_ = value == '[' ? Escape::csi : Escape::ss3;
        parameter_ = 0;
        parameter_done_ = false;
        return;
      }
      break;
    }
    case Escape::none:
      break;
  }
  if (value == kKeyEscape) {
    escape_ = Escape::pending;
  } else if (value == '\r' || value == '\n') {
    push(kEnter);
  } else if (value == kBackspace || value == kDelete) {
    push(kBackspace);
  } else if (value == kKeyClearLine || value == kKeyTab) {
    push(value);
  } else if (value >= 32 && value <= 126) {
    push(value);
  }
}

// One byte inside "\033[" or "\033O": parameters and intermediates up to the final
// byte, which names the key.
void PcKeyDecoder::feed_sequence(int value) {
  if (value >= '0' && value <= '9') {
    if (!parameter_done_ && parameter_ < 1000) parameter_ = parameter_ * 10 + (value - '0');
    return;
  }
  if (escape_ == Escape::csi && value >= 0x20 && value <= 0x3F) {
    parameter_done_ = true;  // ";" and what follows: modifiers, which change nothing here
    return;
  }
  const bool csi = escape_ == Escape::csi;
  escape_ = Escape::none;
  if (value < 0x40 || value > 0x7E) return;  // not a sequence after all: dropped with it
  uint8_t scan = 0;
  if (csi && value == '~') {
    const int n = parameter_;
    scan = cursor_scan(
        [n](const CursorKey& k) { return n != 0 && (k.tilde_number == n || k.other_tilde == n); });
  } else {
    scan = cursor_scan([value](const CursorKey& k) { return k.final_byte == value; });
  }
  if (scan != 0) push_extended(scan);
}

void PcKeyDecoder::input_paused() {
  if (escape_ == Escape::pending) {
    push(kKeyEscape);
    escape_ = Escape::delivered;  // a digit typed after it still makes a function key
  } else if (escape_ != Escape::delivered) {
    escape_ = Escape::none;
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

void PcKeyDecoder::push_extended(uint8_t scan) {
  if (count_ + 2 > queue_.size()) return;
  push(0);
  push(scan);
}

}  // namespace rx
