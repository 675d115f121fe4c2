#pragma once
// Keys of the user's terminal as PC key codes: printable ASCII as is, Enter 13,
// Backspace 8, Tab 9, Ctrl-U 21, Esc 27, and the function and cursor keys as 0 followed by their
// scan code. Pure, so that it is tested without a terminal.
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

// Scan codes of the PC cursor and editing keys.
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPageUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPageDown = 0x51;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kScanDelete = 0x53;

// The code of the Esc key.
inline constexpr int kKeyEscape = 27;
// Ctrl-U, which clears the line being typed.
inline constexpr int kKeyClearLine = 21;
// Tab, which completes the word being typed.
inline constexpr int kKeyTab = 9;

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
// themselves; an Esc that begins nothing (the terminal paused after it, or another key
// followed) is the Esc key, 27. Cursor and editing keys give their PC scan codes, also
// when they arrive as escape sequences that the terminal description does not know; any
// other escape sequence and every other special key is dropped whole, so none of it
// becomes text.
class PcKeyDecoder {
 public:
  void feed(int value, bool is_key_code);
  // The terminal has nothing more for now: an Esc that nothing followed is the Esc key,
  // and a sequence cut short is dropped.
  void input_paused();
  bool empty() const { return count_ == 0; }
  // The next PC key code, or -1.
  int next();

 private:
  // pending: Esc seen, what it begins not yet known; delivered: Esc given as the Esc key
  // after a pause, a digit may still follow.
  enum class Escape { none, pending, delivered, csi, ss3 };

  void push(int code);
  void push_extended(uint8_t scan);
  void feed_sequence(int value);

  std::array<int, 4> queue_{};
  size_t first_ = 0;
  size_t count_ = 0;
  Escape escape_ = Escape::none;
  int parameter_ = 0;  // first numeric parameter of a CSI sequence
  bool parameter_done_ = false;
};

}  // namespace rx
