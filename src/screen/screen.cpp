/*
 * Keeps a grid of coloured character cells and changes it through a current window, whose size
 * bounds the cursor, wrapping and scrolling. Text output of every kind ends in put_char, which
 * stores a cell or moves the cursor and goes through line_feed to scroll_up at the bottom. The row
 * and text readers ignore the window and take whole screen rows.
 */
#include "screen/screen.h"

#include <cstdarg>
#include <cstdio>

#include "conversions/text_format.h"

namespace rx {

namespace {

// Handles code points up to U+FFFF in one to three bytes; U+2551 becomes E2 95 91.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

Screen::Screen() {
  for (auto& row : cells_) row.fill(Cell{});
}

// An accepted window also sends the cursor to (1, 1); cells and colours stay as they are.
void Screen::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kWidth || bottom > kHeight || left > right || top > bottom) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  x_ = 1;
  y_ = 1;
}

void Screen::gotoxy(int x, int y) {
  if (x < 1 || y < 1 || x > right_ - left_ + 1 || y > bottom_ - top_ + 1) return;
  x_ = x;
  y_ = y;
}

void Screen::clrscr() {
  for (int r = top_; r <= bottom_; ++r) {
    for (int c = left_; c <= right_; ++c) cells_[r - 1][c - 1] = Cell{' ', fg_, bg_};
  }
  x_ = 1;
  y_ = 1;
}

void Screen::put_char(uint8_t ch) {
  switch (ch) {
    case '\r':
      x_ = 1;
      return;
    case '\n':
      line_feed();
      return;
    case '\a':
      return;
    case '\b':
      if (x_ > 1) --x_;
      return;
    default:
      break;
  }
  // Window origin and cursor both count from 1, hence the 2: left 41 and x 7 give index 46, screen
  // column 47.
  cells_[top_ + y_ - 2][left_ + x_ - 2] = Cell{ch, fg_, bg_};
  // The wrap happens as soon as the last column is filled, so writing the window's bottom right
  // cell scrolls it at once.
  if (++x_ > right_ - left_ + 1) {
    x_ = 1;
    line_feed();
  }
}

void Screen::write(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}

void Screen::repeat(uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) put_char(ch);
}

void Screen::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  format_text_to([this](std::string_view text) { write(text); }, format, args);
  va_end(args);
}

std::string Screen::row_text(int row) const {
  std::string out;
  out.reserve(kWidth * 3);
  for (const Cell& c : cells_[row - 1]) append_utf8(out, cp437_to_unicode(c.ch));
  return out;
}

std::string Screen::row_bytes(int row) const {
  std::string out;
  out.reserve(kWidth);
  for (const Cell& c : cells_[row - 1]) out.push_back(static_cast<char>(c.ch));
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (int r = 1; r <= kHeight; ++r) {
    out += row_text(r);
    out.push_back('\n');
  }
  return out;
}

void Screen::line_feed() {
  if (y_ < bottom_ - top_ + 1) {
    ++y_;
  } else {
    scroll_up();
  }
}

// Moves only the window's own columns, and its top row is lost. As r counts from 1, cells_[r] is
// the row below; a window of one row is just blanked.
void Screen::scroll_up() {
  for (int r = top_; r < bottom_; ++r) {
    for (int c = left_; c <= right_; ++c) cells_[r - 1][c - 1] = cells_[r][c - 1];
  }
  for (int c = left_; c <= right_; ++c) cells_[bottom_ - 1][c - 1] = Cell{' ', fg_, bg_};
}

}  // namespace rx
