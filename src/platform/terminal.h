#pragma once
// The user's terminal: shows the screen model and delivers PC key codes.
#include <memory>

#include "platform/text_cell.h"

namespace rx {

struct ScreenImage {
  const CellGrid& cells;
  int cursor_column;  // 1-based screen coordinates
  int cursor_row;
  bool cursor_visible;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the image; only cells that changed since the last call are redrawn.
  virtual void render(const ScreenImage& image) = 0;
  // True when read_key() has a code ready.
  virtual bool key_waiting() = 0;
  // The next PC key code: an ASCII code (27 for Esc), or 0 followed (on the next call)
  // by the scan code of a function, cursor or editing key. -1 when no key is waiting.
  virtual int read_key() = 0;
  // Descriptor to wait on for keys, or -1.
  virtual int input_fd() const = 0;
  // True when the terminal has gone for good (its window closed, its line hung up), so
  // no key can come again. Asked before the console waits for keys.
  virtual bool hung_up() { return false; }
  // Hands the terminal back to the system (for the shell) and takes it again.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Restores the terminal to its normal state for good.
  virtual void shutdown() = 0;
};

std::unique_ptr<Terminal> make_ncurses_terminal();

}  // namespace rx
