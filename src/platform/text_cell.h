#pragma once
// One character cell of the PC text screen: a code page 437 character with its
// foreground and background colour of the PC palette.
#include <array>
#include <cstdint>

namespace rx {

enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGray = 7,
  kDarkGray = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = kLightGray;
  uint8_t bg = kBlack;
  bool operator==(const Cell&) const = default;
};

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;
using CellGrid = std::array<std::array<Cell, kScreenWidth>, kScreenHeight>;

// Unicode code point of a code page 437 character (frame characters as box drawing);
// control characters show as blanks.
char32_t cp437_to_unicode(uint8_t ch);

}  // namespace rx
