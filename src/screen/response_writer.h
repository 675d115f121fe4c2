#pragma once
// The response area's one writer. Whatever is said there (a page's answer, the console's
// own, a note added to either) goes through it, and it keeps how far the text of each
// row reaches, so that a line added to an answer finds its room from what was written
// rather than from the screen.
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace rx {

// The text of the response area's rows as written: the column (1-based) of the last
// character of each row, 0 for a row left blank.
struct ResponseExtent {
  static constexpr int kRows = 3;
  std::array<uint8_t, kRows> row_end{};

  bool row_blank(int row) const { return row_end[static_cast<size_t>(row - 1)] == 0; }
  int end_column(int row) const { return row_end[static_cast<size_t>(row - 1)]; }
  bool operator==(const ResponseExtent&) const = default;
};

class ResponseWriter {
 public:
  explicit ResponseWriter(Screen& screen) : screen_(screen) {}

  // Clears the area and writes "Response: "; the cursor stays behind it.
  void begin();
  // Draws the area afresh, as at start-up.
  void redraw();
  // Makes the area current as it stands, cursor to (1, 1), to add to what is there.
  void select();
  // The cursor inside the area; a position outside it is ignored.
  void gotoxy(int x, int y) { screen_.gotoxy(x, y); }
  void hide_cursor() { screen_.hide_cursor(); }
  void show_cursor() { screen_.show_cursor(); }
  // As the screen writes them: CR, LF, wrapping past column 80 and scrolling past the
  // third row.
  void put_char(uint8_t ch);
  void write(std::string_view text);
  void repeat(uint8_t ch, int count);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  ResponseExtent extent() const;
  // How many response lines have been begun (begin, redraw): a line written stands
  // until the count moves on.
  uint64_t lines_begun() const { return lines_begun_; }

 private:
  Screen& screen_;
  uint64_t lines_begun_ = 0;
  // Which cells of each row hold a character other than a blank.
  std::array<std::bitset<Screen::kWidth>, ResponseExtent::kRows> text_{};
};

}  // namespace rx
