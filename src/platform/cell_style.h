#pragma once
// How a screen cell appears on the user's terminal: the nearest terminal colours of
// its PC colours, and the glyph of its code page 437 character. Pure, so that it is
// tested without a terminal.
#include <cstdint>

namespace rx {

struct TerminalColours {
  short foreground = 7;  // curses colour numbers
  short background = 0;
  bool bold = false;       // the bright half of the PC palette on an 8-colour terminal
  bool reverse = false;    // a coloured background on a terminal without colours
  bool dim = false;        // dark gray text on a terminal without colours
  bool underline = false;  // the same on a terminal that has no dim either
};

// `colours` is what the terminal offers (curses COLORS): 16 or more gives every PC
// colour its own terminal colour, 8 gives the bright foregrounds as bold, fewer than 8
// (no colour) shows the regions' own colours (yellow, white, light gray or black text on black,
// blue or cyan) plain and marks only what differs from them: another text colour bold
// (dark gray dim, or underlined when the terminal has no dim, `has_dim` false), another
// background in reverse video.
TerminalColours terminal_colours(uint8_t pc_foreground, uint8_t pc_background, int colours,
                                 bool has_dim = true);

struct Glyph {
  char32_t ch = U' ';
  // ch is the letter of a curses alternate character set glyph (ACS), for terminals
  // that cannot show Unicode.
  bool alternate = false;
};

// With `unicode`, the character's Unicode code point; otherwise the nearest ACS glyph
// or ASCII character ("?" when there is none).
Glyph glyph_of(uint8_t ch, bool unicode);

}  // namespace rx
