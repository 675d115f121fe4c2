#pragma once
// The four fixed screen regions, the command prompt, the response line and the
// right-pane titles.
#include <array>
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace rx {

enum class ScreenRegion { left_pane = 0, right_pane = 1, command_area = 2, response_area = 3 };

// Clears a region to its colours and draws its frame lines.
void draw_region(Screen& screen, ScreenRegion region);
// Makes the region's window current with its colours; cursor to (1, 1).
void select_region(Screen& screen, ScreenRegion region);
// Redraws "Enter Command: " and blanks the rest of the command lines; the caller sets
// its cursor bookkeeping to column 16 of row 1.
void show_command_prompt(Screen& screen);
// The response line's first words; the area is written through its ResponseWriter
// (screen/response_writer.h).
inline constexpr std::string_view kResponsePrefix = "Response: ";
// The activity mark of each right-pane title (0..3): it turns one step each time its
// title is shown, whatever page or key showed it. Zero at start.
inline constexpr int kPageTitleCount = 17;
struct TitleActivity {
  std::array<uint8_t, kPageTitleCount> counters{};
};

// Writes title `index` (0..16) of the right pane on its row 18, with its activity
// mark; with `redraw` the right pane is drawn and selected first. Index 8 and any index
// outside the table have no title: with `redraw` the pane is only cleared.
void show_page_title(Screen& screen, TitleActivity& activity, int index, bool redraw);
// Advances the activity mark of title `index` as show_page_title does, drawing nothing.
void advance_page_title(TitleActivity& activity, int index);

inline constexpr int kCommandColumn = 16;  // after "Enter Command: "

}  // namespace rx
