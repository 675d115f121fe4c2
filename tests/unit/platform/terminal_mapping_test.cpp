// Keys to PC key codes, and PC cells to terminal colours and glyphs.
#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_style.h"
#include "platform/key_map.h"
#include "platform/text_cell.h"

namespace rx {
namespace {

// Checks how typed keys become PC key codes, and how PC screen cells become terminal colours and
// glyphs. The decoder tests write typing down as a list of Key values; decode() runs the list
// through a fresh PcKeyDecoder and collects the codes, so each table row compares one whole list.
// The sequence test reads function_key_sequences() into a map and follows each entry on to its
// scan code. The colour and glyph tests call terminal_colours() and glyph_of() directly. No curses
// screen is opened here; only the KEY_ constants are used.
struct Key {
  int value;
  // Needed because the two number ranges overlap: 260 is KEY_LEFT as a key code, but the character
  // U+0104 otherwise.
  bool is_key_code = false;
};
Key code(int value) {
  return Key{value, true};
}
// The terminal has nothing more for the moment.
constexpr Key kPause{-1};

// Feeds a sequence as plain characters, the way it arrives when ncurses has not turned it into a
// key code.
std::vector<Key> chars(std::string_view text) {
  std::vector<Key> keys;
  // The cast keeps a byte above 0x7F positive where char is signed; decode() would take a negative
  // value for a pause.
  for (char c : text) keys.push_back(Key{static_cast<unsigned char>(c)});
  return keys;
}

// A negative value becomes input_paused(), any other value feed(). The codes are gathered in one
// list, so a row fixes their order but not which key released them.
std::vector<int> decode(const std::vector<Key>& keys) {
  PcKeyDecoder decoder;
  std::vector<int> codes;
  for (const Key& key : keys) {
    if (key.value < 0) {
      decoder.input_paused();
    } else {
      decoder.feed(key.value, key.is_key_code);
    }
    // One key can give no code, one or two, so the decoder is drained after each step. Zero is a
    // real code, the first half of a special key, so only a negative result ends the loop.
    for (int c; (c = decoder.next()) >= 0;) codes.push_back(c);
  }
  EXPECT_TRUE(decoder.empty());
  return codes;
}

TEST(PcKeyDecoder, GivesAsciiEnterBackspaceAndFunctionKeysAsZeroThenScanCode) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<int> expected;
  };
  // ncurses counts twelve function keys to each modifier: Shift starts at KEY_F(13), Ctrl at 25,
  // Alt at 49. Shift+F10 is therefore KEY_F(22), and its scan code is 0x54 + 9 = 0x5D. An Esc
  // waits for what follows: with a digit it turns into a function key and 27 is not given, but
  // after a pause the 27 is given and the digit still makes the function key. A special key drops
  // the waiting Esc, so the 1 after KEY_LEFT stays a digit.
  const Case cases[] = {
      {"printable ASCII as is", {{' '}, {'a'}, {'Z'}, {'@'}, {'~'}}, {32, 'a', 'Z', '@', 126}},
      {"Enter", {{'\r'}, {'\n'}, code(KEY_ENTER)}, {13, 13, 13}},
      {"Backspace", {{8}, {127}, code(KEY_BACKSPACE)}, {8, 8, 8}},
      {"F1 and F10", {code(KEY_F(1)), code(KEY_F(10))}, {0, 0x3B, 0, 0x44}},
      {"Shift+F1, Shift+F10", {code(KEY_F(13)), code(KEY_F(22))}, {0, 0x54, 0, 0x5D}},
      {"Ctrl+F1, Ctrl+F10", {code(KEY_F(25)), code(KEY_F(34))}, {0, 0x5E, 0, 0x67}},
      {"Alt+F1, Alt+F10", {code(KEY_F(49)), code(KEY_F(58))}, {0, 0x68, 0, 0x71}},
      {"Esc digit as F1..F10",
       {{27}, {'1'}, {27}, {'9'}, {27}, {'0'}},
       {0, 0x3B, 0, 0x43, 0, 0x44}},
      {"Esc then a letter: Esc and the letter", {{27}, {'x'}}, {27, 'x'}},
      {"Esc Esc 2: Esc and F2", {{27}, {27}, {'2'}}, {27, 0, 0x3C}},
      {"Esc, a pause, 1: Esc and F1", {{27}, kPause, {'1'}}, {27, 0, 0x3B}},
      {"Esc then a special key cancels the Esc", {{27}, code(KEY_LEFT), {'1'}}, {0, 0x4B, '1'}},
      {"a digit alone is a digit", {{'1'}, {'0'}}, {'1', '0'}},
      {"Esc that nothing follows is the Esc key", {{27}, kPause, {'a'}}, {27, 'a'}},
      {"a pause alone gives nothing", {kPause, {'a'}, kPause}, {'a'}},
      {"ignored: F11, F12, Ctrl+Shift+F1, resize",
       {code(KEY_F(11)), code(KEY_F(12)), code(KEY_F(37)), code(KEY_RESIZE)},
       {}},
      {"Tab and Ctrl-U as themselves", {{9}, {21}}, {9, 21}},
      {"ignored: other Ctrl letters, non-ASCII characters",
       {{1}, {26}, {0xE9}, {0x2550}, {'k'}},
       {'k'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.keys), c.expected) << c.name;
}

// Cursor and editing keys give distinct PC scan codes, whether ncurses knows them or they
// arrive as a sequence it does not know; no other sequence leaves text behind.
TEST(PcKeyDecoder, CursorKeysGiveTheirScanCodesAndUnknownSequencesNothing) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<int> expected;
  };
  // The modifier parameter of a cursor key has no effect on the result: ESC [ 1 ; 5 D is Left,
  // just as ESC [ D is. An unknown sequence is swallowed up to and including its final character,
  // so ESC [ 200 ~ x leaves only the x. A pause or a control character abandons a sequence, and
  // the D after it is then ordinary text, not Left.
  const Case cases[] = {
      {"ncurses arrow keys",
       {code(KEY_UP), code(KEY_DOWN), code(KEY_LEFT), code(KEY_RIGHT)},
       {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
      {"ncurses Home, End, Insert, Delete, Page Up, Page Down",
       {code(KEY_HOME), code(KEY_END), code(KEY_IC), code(KEY_DC), code(KEY_PPAGE),
        code(KEY_NPAGE)},
       {0, 0x47, 0, 0x4F, 0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
      {"arrows in normal cursor mode",
       chars("\033[D\033[C\033[A\033[B"),
       {0, 0x4B, 0, 0x4D, 0, 0x48, 0, 0x50}},
      {"arrows in application mode", chars("\033OD\033OA"), {0, 0x4B, 0, 0x48}},
      {"modified arrows", chars("\033[1;5D\033[1;2C\033O5A"), {0, 0x4B, 0, 0x4D, 0, 0x48}},
      {"Home and End in their forms",
       chars("\033[H\033OF\033[1~\033[4~\033[7~\033[8~"),
       {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
      {"Insert, Delete, Page Up, Page Down",
       chars("\033[2~\033[3~\033[5~\033[6;5~"),
       {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
      {"unknown sequences vanish whole",
       chars("\033[200~x\033[?1;2cy\033[Mz\033[99~"),
       {'x', 'y', 'z'}},
      {"a sequence cut short is dropped", {{27}, {'['}, kPause, {'D'}}, {'D'}},
      {"a control character ends a sequence", chars("\033[1\tD"), {'D'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.keys), c.expected) << c.name;
}

TEST(FunctionKeySequences, XtermModifiedKeysGiveTheirPcScanCodes) {
  // Keyed by the sequence, so that emplace() fails on a second definition of the same one.
  std::map<std::string, int> by_sequence;
  for (const KeySequence& key : function_key_sequences()) {
    // substr(1) in the message leaves out the leading Esc, which could act on the terminal that
    // shows the failure.
    EXPECT_TRUE(by_sequence.emplace(key.sequence, key.key_code).second)
        << "sequence defined twice: " << key.sequence.substr(1);
  }
  struct Case {
    const char* sequence;
    uint8_t scan;
  };
  // The digit after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl. The numbers before ~
  // skip 16, so 15 is F5 and 17 is F6: ESC [ 15 ; 5 ~ is Ctrl+F5, 0x5E + 4 = 0x62.
  const Case cases[] = {
      {"\033OP", 0x3B},    {"\033OS", 0x3E},     {"\033[15~", 0x3F},   {"\033[21~", 0x44},
      {"\033[1;2P", 0x54}, {"\033[1;2S", 0x57},  {"\033[15;2~", 0x58}, {"\033[21;2~", 0x5D},
      {"\033[1;5P", 0x5E}, {"\033[15;5~", 0x62}, {"\033[17;5~", 0x63}, {"\033[21;5~", 0x67},
      {"\033[1;3Q", 0x69}, {"\033[18;3~", 0x6E}, {"\033[21;3~", 0x71}, {"\033O2P", 0x54},
      {"\033[11~", 0x3B},  {"\033[20;2~", 0x5C},
  };
  for (const Case& c : cases) {
    auto found = by_sequence.find(c.sequence);
    // Must stop the test, since the iterator is dereferenced next.
    ASSERT_NE(found, by_sequence.end()) << std::string(c.sequence).substr(1);
    EXPECT_EQ(scan_code_of_function_key(found->second - KEY_F0), c.scan)
        << std::string(c.sequence).substr(1);
  }
  // Every defined sequence gives one of the forty PC function keys.
  std::set<int> scans;
  for (const auto& [sequence, key_code] : by_sequence) {
    const uint8_t scan = scan_code_of_function_key(key_code - KEY_F0);
    EXPECT_NE(scan, 0) << sequence.substr(1);
    scans.insert(scan);
  }
  // Ten keys, each plain or with Shift, Ctrl or Alt. A set is counted because sequences may share
  // a key: ESC O P and ESC [ 11 ~ both give 0x3B.
  EXPECT_EQ(scans.size(), 40u);
}

TEST(TerminalColours, PcPaletteToTheNearestTerminalColours) {
  // PC order: black blue green cyan red magenta brown lightgray, then the bright half.
  // ANSI order: black red green yellow blue magenta cyan white, then the bright half.
  const short ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Between the two orders the red and blue bits change places and the bright bit stays: light
  // blue, 9, becomes 12.
  for (uint8_t pc = 0; pc < 16; ++pc) {
    const TerminalColours full = terminal_colours(pc, kBlue, 256);
    EXPECT_EQ(full.foreground, ansi[pc]) << int(pc);
    EXPECT_EQ(full.background, 4);
    EXPECT_FALSE(full.bold);

    // With eight colours the bright bit cannot be part of the colour. The foreground shows it as
    // bold and the background loses it: light red on light red, 12, becomes bold 1 on 1.
    const TerminalColours eight = terminal_colours(pc, pc, 8);
    EXPECT_EQ(eight.foreground, ansi[pc] & 7) << int(pc);
    EXPECT_EQ(eight.background, ansi[pc] & 7) << int(pc);
    EXPECT_EQ(eight.bold, pc >= 8) << int(pc);
  }
  // Yellow and brown differ only in the bright bit, 11 against 3, so on eight colours bold alone
  // tells them apart.
  EXPECT_EQ(terminal_colours(kYellow, kBlack, 16).foreground, 11);
  EXPECT_EQ(terminal_colours(kBrown, kBlack, 16).foreground, 3);
  const TerminalColours yellow_on_eight = terminal_colours(kYellow, kRed, 8);
  EXPECT_EQ(yellow_on_eight.foreground, 3);
  EXPECT_TRUE(yellow_on_eight.bold);
  EXPECT_EQ(yellow_on_eight.background, 1);

  // Without colours the regions' own colours are plain, so that labels, values and
  // frames read alike; only what another colour marks stands out.
  struct Mono {
    uint8_t fg, bg;
    bool bold, reverse, dim;
  };
  // The pair decides, not the foreground alone: yellow is plain on blue but reversed on red.
  const Mono mono[] = {
      {kYellow, kBlue, false, false, false},  // the panes
      {kWhite, kCyan, false, false, false},   // the command lines
      {kWhite, kBlack, false, false, false},  // the cleared screen
      {kLightGray, kBlack, false, false, false},
      {kLightRed, kBlue, true, false, false},  // a marked value
      {kLightGreen, kBlue, true, false, false},
      {kDarkGray, kBlue, false, false, true},    // something dimmed
      {kBlack, kLightGray, false, true, false},  // a bar
      {kYellow, kRed, false, true, false},
  };
  for (const Mono& m : mono) {
    const TerminalColours c = terminal_colours(m.fg, m.bg, 0);
    EXPECT_EQ(c.bold, m.bold) << int(m.fg) << " on " << int(m.bg);
    EXPECT_EQ(c.reverse, m.reverse) << int(m.fg) << " on " << int(m.bg);
    EXPECT_EQ(c.dim, m.dim) << int(m.fg) << " on " << int(m.bg);
    EXPECT_FALSE(c.underline);
    // A terminal without dim (a VT100) underlines instead, and changes nothing else.
    const TerminalColours no_dim = terminal_colours(m.fg, m.bg, 0, false);
    EXPECT_FALSE(no_dim.dim);
    EXPECT_EQ(no_dim.underline, m.dim) << int(m.fg) << " on " << int(m.bg);
    EXPECT_EQ(no_dim.bold, m.bold);
    EXPECT_EQ(no_dim.reverse, m.reverse);
  }
}

TEST(Glyphs, FrameCharactersAsBoxDrawingOrTheAlternateCharacterSet) {
  struct Case {
    uint8_t ch;
    char32_t unicode;
    char32_t fallback;
    bool alternate;
  };
  // The fallback letters name line pieces in the VT100 graphics set, which has single lines only,
  // so 186 and 179 both become x. Control characters turn into blanks in both modes, and 0xE9,
  // which has no counterpart there, becomes a question mark.
  const Case cases[] = {
      {186, U'\u2551', U'x', true},  // the panes' vertical frame
      {205, U'\u2550', U'q', true},  // the horizontal frame
      {202, U'\u2569', U'v', true},  // where they meet
      {201, U'\u2554', U'l', true}, {188, U'\u255D', U'j', true},   {179, U'\u2502', U'x', true},
      {218, U'\u250C', U'l', true}, {206, U'\u256C', U'n', true},   {248, U'\u00B0', U'f', true},
      {'A', U'A', U'A', false},     {'~', U'~', U'~', false},       {0x07, U' ', U' ', false},
      {0x7F, U' ', U' ', false},    {0xE9, U'\u0398', U'?', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyph_of(c.ch, true).ch, c.unicode) << int(c.ch);
    // A Unicode glyph never asks for the alternate set; only the fallback letters need it, or q
    // would show as a letter.
    EXPECT_FALSE(glyph_of(c.ch, true).alternate) << int(c.ch);
    EXPECT_EQ(glyph_of(c.ch, false).ch, c.fallback) << int(c.ch);
    EXPECT_EQ(glyph_of(c.ch, false).alternate, c.alternate) << int(c.ch);
  }
}

}  // namespace
}  // namespace rx
