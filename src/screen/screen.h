#pragma once
// The console's text screen: 80 x 25 cells of code page 437 characters with PC
// palette colours, written through a current window with the PC console's rules.
// Positions are 1-based; the cursor is relative to the current window.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_cell.h"

namespace rx {

class Screen {
 public:
  static constexpr int kWidth = kScreenWidth;
  static constexpr int kHeight = kScreenHeight;

  Screen();

  // Window in screen coordinates, 1-based and inclusive; an invalid window is ignored.
  void window(int left, int top, int right, int bottom);
  void text_color(uint8_t colour) { fg_ = colour & 0x0F; }
  void text_background(uint8_t colour) { bg_ = colour & 0x0F; }
  // Cursor inside the current window; a position outside the window is ignored.
  void gotoxy(int x, int y);
  int wherex() const { return x_; }
  int wherey() const { return y_; }
  void hide_cursor() { cursor_visible_ = false; }
  void show_cursor() { cursor_visible_ = true; }
  bool cursor_visible() const { return cursor_visible_; }
  // Cursor position in screen coordinates.
  int cursor_column() const { return left_ + x_ - 1; }
  int cursor_row() const { return top_ + y_ - 1; }

  // Fills the current window with blanks in the current colours; cursor to (1, 1).
  void clrscr();
  // Writes one character: CR returns to column 1, LF moves down in the same column,
  // BEL is ignored, BS steps back; any other byte is stored and the cursor advances,
  // wrapping past the right edge and scrolling the window past the bottom.
  void put_char(uint8_t ch);
  void write(std::string_view text);
  void repeat(uint8_t ch, int count);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  const CellGrid& cells() const { return cells_; }
  // Whole screen as UTF-8 text, 25 lines of 80 characters, each ended by "\n".
  std::string text() const;
  // One screen row (1-based) as UTF-8 text of 80 characters.
  std::string row_text(int row) const;
  // One screen row as its 80 code page 437 bytes.
  std::string row_bytes(int row) const;

 private:
  void line_feed();
  void scroll_up();

  CellGrid cells_{};
  int left_ = 1, top_ = 1, right_ = kWidth, bottom_ = kHeight;
  int x_ = 1, y_ = 1;
  uint8_t fg_ = kLightGray, bg_ = kBlack;
  bool cursor_visible_ = true;
};

}  // namespace rx
