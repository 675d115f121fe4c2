#include "screen/response_writer.h"

#include <cstdarg>

#include "conversions/text_format.h"
#include "screen/regions.h"

namespace rx {

void ResponseWriter::begin() {
  select_region(screen_, ScreenRegion::response_area);
  screen_.hide_cursor();
  // The whole window, column 80 too: a text longer than a row reaches it, and blanks
  // written up to the window's last cell would scroll it.
  screen_.clrscr();
  ++lines_begun_;
  text_ = {};
  write(kResponsePrefix);
  screen_.show_cursor();
}

void ResponseWriter::redraw() {
  draw_region(screen_, ScreenRegion::response_area);
  ++lines_begun_;
  text_ = {};
  for (size_t i = 0; i < kResponsePrefix.size(); ++i) text_[0][i] = kResponsePrefix[i] != ' ';
}

void ResponseWriter::select() {
  select_region(screen_, ScreenRegion::response_area);
}

void ResponseWriter::put_char(uint8_t ch) {
  const int x = screen_.wherex();
  const int y = screen_.wherey();
  screen_.put_char(ch);
  const bool control = ch == '\r' || ch == '\n' || ch == '\a' || ch == '\b';
  if (!control) text_[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] = ch != ' ';
  // A line feed on the last row, or a character in its last column, scrolls the area.
  const bool scrolled =
      y == ResponseExtent::kRows && (ch == '\n' || (!control && x == Screen::kWidth));
  if (scrolled) {
    for (size_t row = 0; row + 1 < text_.size(); ++row) text_[row] = text_[row + 1];
    text_.back().reset();
  }
}

void ResponseWriter::write(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}

void ResponseWriter::repeat(uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) put_char(ch);
}

void ResponseWriter::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  format_text_to([this](std::string_view text) { write(text); }, format, args);
  va_end(args);
}

ResponseExtent ResponseWriter::extent() const {
  ResponseExtent extent;
  for (size_t row = 0; row < text_.size(); ++row) {
    for (size_t column = text_[row].size(); column > 0; --column) {
      if (text_[row][column - 1]) {
        extent.row_end[row] = static_cast<uint8_t>(column);
        break;
      }
    }
  }
  return extent;
}

}  // namespace rx
