#pragma once
// Keys of the user's terminal as PC key codes: printable ASCII as is, Enter 13,
// Backspace 8, and the function keys as 0 followed by their scan code. Pure, so that it
// is tested without a terminal.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

// Scan codes of the PC function keys.
inline constexpr uint8_t kScanF1 = 0x3B;       // F1..F10: 0x3B..0x44
inline constexpr uint8_t kScanShiftF1 = 0x54;  // Shift+F1..F10: 0x54..0x5D
inline constexpr uint8_t kScanCtrlF1 = 0x5E;   // Ctrl+F1..F10: 0x5E..0x67
inline constexpr uint8_t kScanAltF1 = 0x68;    // Alt+F1..F10: 0x68..0x71

// Scan code of the ncurses function key KEY_F(n), numbered as the xterm terminfo does:
// 1..10 plain, 13..22 Shift, 25..34 Ctrl, 49..58 Alt. 0 for any other n.
uint8_t scan_code_of_function_key(int n);

// A terminal key sequence and the ncurses key code it is to give.
struct KeySequence {
  std::string sequence;
  int key_code;
};

// The sequences that xterm-compatible terminals, tmux and screen send for F1..F10 with
// no modifier, Shift, Ctrl or Alt, each with the KEY_F code of the numbering above.
// Defined with define_key, they work whatever TERM says.
std::vector<KeySequence> function_key_sequences();

// Turns what the terminal reports (a character, or an ncurses key code) into PC key
// codes. Esc followed by 1..9 or 0 gives F1..F10, for terminals that keep F1 or F10 for
// themselves; every other special key is ignored.
class PcKeyDecoder {
 public:
  void feed(int value, bool is_key_code);
  bool empty() const { return count_ == 0; }
  // The next PC key code, or -1.
  int next();

 private:
  void push(int code);
  void push_function_key(uint8_t scan);

  std::array<int, 4> queue_{};
  size_t first_ = 0;
  size_t count_ = 0;
  bool escape_pending_ = false;
};

}  // namespace rx
