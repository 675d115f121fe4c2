#pragma once
// A console's worth of page state for the page tests: the model, the display state and
// a screen with the four regions drawn as at start-up.
#include <string>

#include "console/edition.h"
#include "conversions/conversions.h"
#include "model/model.h"
#include "pages/display.h"
#include "screen/regions.h"
#include "screen/response_writer.h"
#include "screen/screen.h"

namespace rx::testing {

struct PageFixture {
  // The pages as one of the two programs draws them.
  explicit PageFixture(bool six_channel_build = false)
      : layout(six_channel_build ? six_channel_edition().pages : full_edition().pages) {
    draw_region(screen, ScreenRegion::left_pane);
    draw_region(screen, ScreenRegion::right_pane);
    draw_region(screen, ScreenRegion::command_area);
    draw_region(screen, ScreenRegion::response_area);
  }

  Model model;
  DisplayState display;
  Screen screen;
  ResponseWriter response{screen};
  TitleActivity titles;
  PageLayout layout;
  PageContext context{model, display, screen, response, titles, layout};
};

// An angle given as the operator writes it, degrees carrying the sign.
inline double dms_radians(int degrees, int minutes, double seconds) {
  return mas_to_radians(
      dms_to_mas(static_cast<int16_t>(degrees), static_cast<uint8_t>(minutes), seconds));
}

// The right pane's part of a screen row (columns 41..80), trailing blanks removed.
inline std::string pane_text(const Screen& screen, int row) {
  std::string text = screen.row_bytes(row).substr(40);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows 22..24 of the screen with trailing blanks removed, one "\n" after each.
inline std::string response_rows(const Screen& screen) {
  std::string out;
  for (int row = 22; row <= 24; ++row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "\n";
  }
  return out;
}

// How far the text of each response row reaches on the screen, read back as a writer's
// extent is not.
inline ResponseExtent extent_on_screen(const Screen& screen) {
  ResponseExtent extent;
  for (int row = 0; row < ResponseExtent::kRows; ++row) {
    const std::string text = screen.row_bytes(22 + row);
    const size_t last = text.find_last_not_of(' ');
    extent.row_end[static_cast<size_t>(row)] =
        static_cast<uint8_t>(last == std::string::npos ? 0 : last + 1);
  }
  return extent;
}

// The right pane's title on its bottom border, from the pane's column `from` (0 the
// border's first column) to where the border goes on.
inline std::string right_pane_title(const Screen& screen, size_t from) {
  std::string text = screen.row_bytes(18).substr(39 + from);
  return text.substr(0, text.find('\xCD'));
}

// A mark left on the screen by an earlier page, in a cell the page under test never
// writes unless it clears the pane.
struct CellMark {
  int column;
  int row;
  void leave(Screen& screen) const {
    screen.window(1, 1, 80, 25);
    screen.gotoxy(column, row);
    screen.put_char('#');
  }
  bool present(const Screen& screen) const { return screen.cell(column, row).ch == '#'; }
};

}  // namespace rx::testing
