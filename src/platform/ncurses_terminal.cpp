// The user's terminal through ncursesw: the 80 x 25 screen image at the top left, and
// the keys as PC key codes.
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/cell_style.h"
#include "platform/key_map.h"
#include "platform/terminal.h"
#include "platform/text_wrap.h"

namespace rx {

namespace {

// Draws a fixed-size grid of character cells on a curses screen and turns what the user types into
// key codes. A rendered image is compared with the copy of the one drawn last, so only changed
// cells are drawn again; a resize or a resume discards that comparison and repaints from the copy.
// Keys are read without waiting and pass through a decoder, and a resize arrives on that same
// path. While suspended or after shutdown, drawing and reading do nothing. One pointer to the live
// terminal lets the exit and terminate handlers give the screen back.
class NcursesTerminal;

// The terminal that the exit and std::terminate handlers restore. A handler can reach
// nothing else, so this one pointer is kept here.
NcursesTerminal* restore_at_exit = nullptr;
// The handler that was installed before ours; it still runs once the terminal is restored.
std::terminate_handler previous_terminate = nullptr;

void restore_terminal_at_exit();
[[noreturn]] void terminate_with_terminal_restored();

class NcursesTerminal final : public Terminal {
 public:
  NcursesTerminal() {
    // Must come before newterm: curses takes the character encoding from the locale.
    std::setlocale(LC_ALL, "");
    // Unlike initscr, newterm returns null on failure instead of ending the program, so the
    // message below can be printed.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      const char* term = std::getenv("TERM");
      std::fprintf(stderr, "%s: cannot use this terminal (TERM=%s)\n",
                   program_invocation_short_name, term != nullptr ? term : "");
      std::exit(1);
    }
    set_term(screen_);
    // The screen is drawn cell by cell at fixed places: a terminal that cannot move its
    // cursor (TERM=dumb, say) would show nothing at all.
    const char* cursor_address = tigetstr(const_cast<char*>("cup"));
    // tigetstr returns null for a capability that is absent and -1 for a name that is no string
    // capability.
    if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
      // The exit handler is not registered yet, so curses must be ended by hand before the message
      // is printed.
      endwin();
      delscreen(screen_);
      const char* term = std::getenv("TERM");
      std::fprintf(stderr,
                   "%s: this terminal (TERM=%s) cannot move its cursor; %s needs a terminal "
                   "of at least %d x %d that can, such as xterm\n",
                   program_invocation_short_name, term != nullptr ? term : "",
                   program_invocation_short_name, kScreenWidth, kScreenHeight);
      std::exit(1);
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // get_wch then returns ERR at once when no input waits, which is what ends the loop in
    // fetch_keys.
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Milliseconds to wait after an Escape for the rest of a key sequence; a long wait would make
    // the Escape key itself sluggish.
    set_escdelay(25);
    for (const KeySequence& key : function_key_sequences()) {
      define_key(key.sequence.c_str(), key.key_code);
    }
    if (has_colors() && start_color() == OK) colours_ = COLORS;
    has_dim_ = (termattrs() & A_DIM) != 0;
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    restore_at_exit = this;
    static bool handlers_installed = false;
    // Registered once per process: the handlers go through restore_at_exit, so they serve a
    // terminal made later too.
    if (!handlers_installed) {
      handlers_installed = true;
      std::atexit(restore_terminal_at_exit);
      previous_terminate = std::set_terminate(terminate_with_terminal_restored);
    }
  }

  ~NcursesTerminal() override {
    // The screen must be ended before delscreen frees it.
    shutdown();
    if (restore_at_exit == this) restore_at_exit = nullptr;
    delscreen(screen_);
  }

  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void render(const ScreenImage& image) override {
    if (ended_ || suspended_) return;
    show(image.cells, image.cursor_column, image.cursor_row, image.cursor_visible);
  }

  bool key_waiting() override {
    fetch_keys();
    return !keys_.empty();
  }

  int read_key() override {
    fetch_keys();
    return keys_.next();
  }

  int input_fd() const override { return STDIN_FILENO; }

  bool hung_up() override {
    if (ended_ || suspended_) return false;
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    // Hang-up and error are reported without being asked for; the zero time-out makes this a mere
    // look.
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  void suspend() override {
    if (ended_ || suspended_) return;
    // Saves the terminal modes that resume puts back with reset_prog_mode.
    def_prog_mode();
    endwin();
    suspended_ = true;
  }

  void resume() override {
    if (ended_ || !suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    // Whatever ran meanwhile has drawn over the screen: draw the last image again.
    const bool had_image = drawn_valid_;
    drawn_valid_ = false;
    if (had_image) {
      // A copy, because show writes drawn_ while it reads the cells it is given.
      const CellGrid last = drawn_;
      show(last, cursor_column_, cursor_row_, cursor_visible_);
    } else {
      refresh();
    }
  }

  void shutdown() override {
    if (ended_) return;
    // Set first, so that a later call from the destructor or the exit handler does nothing. A
    // suspended terminal has already been through endwin.
    ended_ = true;
    if (!suspended_) {
      curs_set(1);
      endwin();
    }
  }

 private:
  // Draws the cells that differ from those drawn last (all of them after a resize or a
  // resume) and places the cursor.
  void show(const CellGrid& cells, int column, int row, bool visible) {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows < kScreenHeight || columns < kScreenWidth) {
      show_size_notice(rows, columns);
      // The image is kept though not drawn, so that it can appear as soon as the terminal has been
      // enlarged, without a new render.
      drawn_ = cells;
      cursor_column_ = column;
      cursor_row_ = row;
      cursor_visible_ = visible;
      return;
    }
    bool changed = false;
    if (!drawn_valid_ || too_small_) {
      too_small_ = false;
      drawn_valid_ = false;
      clear();  // the next refresh repaints the whole terminal
      changed = true;
    }
    for (int r = 0; r < kScreenHeight; ++r) {
      for (int c = 0; c < kScreenWidth; ++c) {
        const Cell& cell = cells[r][c];
        if (drawn_valid_ && cell == drawn_[r][c]) continue;
        draw_cell(r, c, cell);
        drawn_[r][c] = cell;
        changed = true;
      }
    }
    drawn_valid_ = true;

    // The image counts the cursor from 1 and curses from 0: column 80 becomes 79 in the move
    // below.
    column = std::clamp(column, 1, kScreenWidth);
    row = std::clamp(row, 1, kScreenHeight);
    if (visible != cursor_shown_) {
      curs_set(visible ? 1 : 0);
      cursor_shown_ = visible;
      changed = true;
    }
    // Drawing cells moves the curses cursor, so it is put back after any change, even when its own
    // place is the same.
    if (changed || column != cursor_column_ || row != cursor_row_) {
      move(row - 1, column - 1);
      changed = true;
    }
    cursor_column_ = column;
    cursor_row_ = row;
    cursor_visible_ = visible;
    if (changed) refresh();
  }

  void draw_cell(int row, int column, const Cell& cell) {
    const TerminalColours colours = terminal_colours(cell.fg, cell.bg, colours_, has_dim_);
    attr_t attributes = A_NORMAL;
    if (colours.bold) attributes |= A_BOLD;
    if (colours.reverse) attributes |= A_REVERSE;
    if (colours.dim) attributes |= A_DIM;
    if (colours.underline) attributes |= A_UNDERLINE;
    const Glyph glyph = glyph_of(cell.ch, unicode_);
    if (glyph.alternate) attributes |= A_ALTCHARSET;
    const wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
    cchar_t styled{};
    setcchar(&styled, text, attributes, pair_of(colours), nullptr);
    // The bottom-right cell reports ERR (the cursor cannot move past it) but is drawn.
    mvadd_wch(row, column, &styled);
  }

  // Colour pairs are made as combinations first appear.
  short pair_of(const TerminalColours& colours) {
    if (colours_ < 8) return 0;
    // One slot for each foreground and background, both 0 to 15: foreground 7 on background 1 is 7
    // * 16 + 1 = 113. A slot of 0 means no pair yet; when no more can be made, the cell gets pair
    // 0, the terminal's default colours.
    const size_t key = static_cast<size_t>(colours.foreground * 16 + colours.background);
    if (pairs_[key] == 0 && next_pair_ < COLOR_PAIRS) {
      if (init_pair(next_pair_, colours.foreground, colours.background) == OK) {
        pairs_[key] = next_pair_++;
      }
    }
    return pairs_[key];
  }

  void show_size_notice(int rows, int columns) {
    // The notice for this size is already up; a render at the same size need not draw it again.
    if (too_small_ && rows == notice_rows_ && columns == notice_columns_) return;
    too_small_ = true;
    notice_rows_ = rows;
    notice_columns_ = columns;
    char text[160];
    std::snprintf(text, sizeof text, "%s needs a terminal of at least %d x %d; this one is %d x %d",
                  program_invocation_short_name, kScreenWidth, kScreenHeight, columns, rows);
    erase();
    int line = 0;
    for (const std::string& piece : wrap_words(text, static_cast<size_t>(columns))) {
      if (line >= rows) break;
      mvaddnstr(line++, 0, piece.c_str(), columns);
    }
    curs_set(0);
    cursor_shown_ = false;
    refresh();
  }

  void fetch_keys() {
    if (ended_ || suspended_) return;
    // One input may not complete a key, so reading goes on until the decoder has a key or the
    // input runs dry.
    while (keys_.empty()) {
      wint_t value = 0;
      const int kind = get_wch(&value);
      if (kind == ERR) {
        keys_.input_paused();
        return;
      }
      if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
        // The terminal's contents are uncertain after a resize, so the last image is drawn in
        // full, or the size notice if it no longer fits.
        drawn_valid_ = false;
        const CellGrid last = drawn_;
        show(last, cursor_column_, cursor_row_, cursor_visible_);
        continue;
      }
      // The flag is needed because the numbers overlap: 259 is KEY_UP as a key code but a letter
      // (U+0103) as a character.
      keys_.feed(static_cast<int>(value), kind == KEY_CODE_YES);
    }
  }

  SCREEN* screen_ = nullptr;
  int colours_ = 0;
  bool has_dim_ = true;
  bool unicode_ = true;
  std::array<short, 256> pairs_{};
  short next_pair_ = 1;

  CellGrid drawn_{};
  // True while drawn_ can be compared cell by cell with a new image; false forces a full repaint.
  bool drawn_valid_ = false;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool cursor_visible_ = true;
  // What the terminal was last told, while cursor_visible_ is what the image asks for; they can
  // differ while the size notice hides the cursor.
  bool cursor_shown_ = true;

  bool too_small_ = false;
  int notice_rows_ = 0;
  int notice_columns_ = 0;
  bool suspended_ = false;
  bool ended_ = false;
  PcKeyDecoder keys_;
};

void restore_terminal_at_exit() {
  if (restore_at_exit != nullptr) restore_at_exit->shutdown();
}

void terminate_with_terminal_restored() {
  // Done first, so that what the previous handler prints lands on the normal screen. The abort
  // covers a handler that returns.
  restore_terminal_at_exit();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

std::unique_ptr<Terminal> make_ncurses_terminal() {
  return std::make_unique<NcursesTerminal>();
}

}  // namespace rx
