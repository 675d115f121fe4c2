/*
 * Paints the frames of four fixed screen regions and writes the command prompt and the right
 * pane's titles into them. One table gives the windows and colours, and the functions share the
 * screen's current window, colours and cursor. Drawing a region can leave another window or other
 * colours current than selecting it does, so content is written after a select. A title overwrites
 * part of the pane's bottom rule, and its mark turns with a counter the caller keeps.
 */
#include "screen/regions.h"

namespace rx {

namespace {

constexpr uint8_t kVertical = 186;
constexpr uint8_t kHorizontal = 205;
constexpr uint8_t kJunction = 202;

struct RegionLayout {
  int draw_left, draw_top, draw_right, draw_bottom;
  int select_left, select_top, select_right, select_bottom;
  uint8_t fg, bg;
};

// Indexed by the value of ScreenRegion, so the rows must keep that order. The right pane is drawn
// through columns 40 to 80 but selected as 41 to 80: its 40 drawn characters end at screen column
// 79 and do not wrap in the 41-column window.
constexpr RegionLayout kRegions[4] = {
    {1, 1, 40, 19, 1, 1, 40, 19, kYellow, kBlue},
    {40, 1, 80, 19, 41, 1, 80, 19, kYellow, kBlue},
    {1, 19, 80, 21, 1, 19, 80, 21, kWhite, kCyan},
    {1, 22, 80, 24, 1, 22, 80, 24, kYellow, kBlue},
};

struct PageTitle {
  int column;
  const char* text;
  bool activity;
};

// Titles with the flag set end without a star because the activity mark supplies it: "* Track"
// becomes "* Track | *".
constexpr PageTitle kPageTitles[kPageTitleCount] = {
    {7, "* Visible Sats Status", true},
    {9, "* DOP Table Status", true},
    {11, "* Almanac Status *", false},
    {12, "* Almanac Data *", false},
    {11, "* Ephemeris Data *", false},
    {8, "* Satellite Range Data *", false},
    {7, "* Pseudorange Corr Data *", false},
    {11, "* Self Test Data *", false},
    {0, nullptr, false},
    {10, "* Extension Data", true},
    {10, "* Beacon Status", true},
    {10, "* Beacon Directory *", false},
    {10, "* Navigation Data *", false},
    {12, "* CC Logic 1", true},
    {12, "* CC Logic 2", true},
    {13, "* Sky Plot", true},
    {15, "* Track", true},
};

constexpr const char* kActivityMarks[4] = {" | *", " / *", " - *", " \\ *"};

}  // namespace

void draw_region(Screen& screen, ScreenRegion region) {
  const RegionLayout& r = kRegions[static_cast<int>(region)];
  screen.window(r.draw_left, r.draw_top, r.draw_right, r.draw_bottom);
  screen.text_color(r.fg);
  screen.text_background(r.bg);
  screen.hide_cursor();
  switch (region) {
    case ScreenRegion::left_pane:
      for (int row = 1; row <= 17; ++row) {
        screen.gotoxy(1, row);
        screen.repeat(' ', 38);
        screen.put_char(kVertical);
      }
      screen.gotoxy(1, 18);
      screen.repeat(kHorizontal, 38);
      screen.put_char(kJunction);
      break;
    case ScreenRegion::right_pane:
      for (int row = 1; row <= 17; ++row) {
        screen.gotoxy(1, row);
        screen.repeat(' ', 40);
      }
      screen.gotoxy(1, 18);
      screen.repeat(kHorizontal, 40);
      break;
    case ScreenRegion::command_area:
      for (int row = 1; row <= 2; ++row) {
        screen.gotoxy(1, row);
        screen.repeat(' ', 79);
      }
      screen.text_color(kYellow);
      screen.text_background(kBlue);
      screen.gotoxy(1, 3);
      // Ends at column 79, since a character in column 80 of this last row would wrap and scroll
      // the area.
      screen.repeat(kHorizontal, 79);
      break;
    case ScreenRegion::response_area:
      for (int row = 1; row <= 3; ++row) {
        screen.gotoxy(1, row);
        screen.repeat(' ', 79);
      }
      screen.gotoxy(1, 1);
      screen.write(kResponsePrefix);
      screen.show_cursor();
      // Returns early so that the cursor stays behind the prefix instead of moving to (1, 1).
      return;
  }
  screen.show_cursor();
  screen.gotoxy(1, 1);
}

void select_region(Screen& screen, ScreenRegion region) {
  const RegionLayout& r = kRegions[static_cast<int>(region)];
  screen.window(r.select_left, r.select_top, r.select_right, r.select_bottom);
  screen.text_color(r.fg);
  screen.text_background(r.bg);
  screen.gotoxy(1, 1);
}

void show_command_prompt(Screen& screen) {
  select_region(screen, ScreenRegion::command_area);
  screen.write("Enter Command: ");
  screen.hide_cursor();
  // The 15 characters of the prompt and 64 blanks make 79, so the row does not wrap and the line
  // end moves down just one row.
  screen.repeat(' ', 64);
  screen.write("\r\n");
  screen.repeat(' ', 79);
  screen.write("\r\n");
  screen.show_cursor();
  screen.gotoxy(kCommandColumn, 1);
}

// Without `redraw` the right pane must already be the selected window, because the title's column
// and row count from its corner.
void show_page_title(Screen& screen, TitleActivity& activity, int index, bool redraw) {
  if (redraw) {
    draw_region(screen, ScreenRegion::right_pane);
    select_region(screen, ScreenRegion::right_pane);
  }
  if (index < 0 || index >= kPageTitleCount || index == 8) return;
  const PageTitle& title = kPageTitles[index];
  screen.gotoxy(title.column, 18);
  screen.write(title.text);
  if (title.activity) {
    // The mark is written before the counter advances: a counter of 3 shows the backslash, then
    // returns to 0.
    screen.write(kActivityMarks[activity.counters[static_cast<size_t>(index)] & 3]);
    advance_page_title(activity, index);
  }
}

void advance_page_title(TitleActivity& activity, int index) {
  if (index < 0 || index >= kPageTitleCount || index == 8 || !kPageTitles[index].activity) return;
  uint8_t& counter = activity.counters[static_cast<size_t>(index)];
  counter = static_cast<uint8_t>(counter >= 3 ? 0 : counter + 1);
}

}  // namespace rx
