/*
 * Maps a PC colour pair to curses colours and attributes, and a code page 437 byte to a drawable
 * glyph. Both functions are stateless: terminal_colours() has three levels chosen by the colour
 * count, and glyph_of() without Unicode tries ASCII, then an ACS letter, then a question mark.
 */
#include "platform/cell_style.h"

#include "platform/text_cell.h"

namespace rx {

namespace {

// PC palette order (blue before red) to the ANSI order of terminal colours.
constexpr short kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// ACS letters of the box drawing characters 179..218.
constexpr char kAcsBoxDrawing[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// Code 196 reads index 17 of the table, 'q', the horizontal line; 0 means no ACS glyph.
char acs_letter(uint8_t ch) {
  if (ch >= 179 && ch <= 218) return kAcsBoxDrawing[ch - 179];
  switch (ch) {
    case 176:
    case 177:
    case 178:
      return 'a';  // shades as the checker board
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
      return '0';  // blocks
    case 227:
      return '{';  // pi
    case 241:
      return 'g';  // plus-minus
    case 242:
      return 'z';  // greater or equal
    case 243:
      return 'y';  // less or equal
    case 248:
      return 'f';  // degree
    case 249:
    case 250:
    case 254:
      return '~';  // bullets
    default:
      return 0;
  }
}

}  // namespace

TerminalColours terminal_colours(uint8_t pc_foreground, uint8_t pc_background, int colours,
                                 bool has_dim) {
  const short foreground = kAnsiOfPc[pc_foreground & 0x0F];
  const short background = kAnsiOfPc[pc_background & 0x0F];
  TerminalColours result;
  if (colours >= 16) {
    result.foreground = foreground;
    result.background = background;
  } else if (colours >= 8) {
    // PC colour 14 maps to 11, which becomes 3 with bold; a bright background only loses its
    // brightness.
    result.foreground = static_cast<short>(foreground & 7);
    result.background = static_cast<short>(background & 7);
    result.bold = foreground >= 8;
  } else {
    // The colour numbers keep their defaults here; dark gray sets either dim or underline, never
    // bold.
    const uint8_t fg = pc_foreground & 0x0F;
    const uint8_t bg = pc_background & 0x0F;
    const bool plain_text = fg == kYellow || fg == kWhite || fg == kLightGray || fg == kBlack;
    const bool dimmed = fg == kDarkGray;
    result.dim = dimmed && has_dim;
    result.underline = dimmed && !has_dim;
    result.bold = !plain_text && !dimmed;
    result.reverse = bg != kBlack && bg != kBlue && bg != kCyan;
  }
  return result;
}

Glyph glyph_of(uint8_t ch, bool unicode) {
  if (unicode) return Glyph{cp437_to_unicode(ch), false};
  if (ch >= 32 && ch <= 126) return Glyph{ch, false};
  // Control codes and 127 become blanks, as a terminal may act on them instead of drawing.
  if (ch < 128) return Glyph{U' ', false};
  const char letter = acs_letter(ch);
  if (letter != 0) return Glyph{static_cast<char32_t>(letter), true};
  return Glyph{U'?', false};
}

}  // namespace rx
