#include "pages/alert_pages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "link/message_table.h"
#include "screen/regions.h"

namespace rx {

namespace {

// Both views fill the rows they do not need; 39 blanks stay clear of the pane's edge.
constexpr const char* kBlankRow = "                                       \r\n";
// A text reaching the pane's 40th column would wrap and push every later row down.
constexpr size_t kRowWidth = 39;
constexpr size_t kVisibleRows = 12;

using SelectionLayout = SelectionColumns;

constexpr SelectionLayout kEightChannelLayout{
    "               SVIDs\r\n", "      Ch1 Ch2 Ch3 Ch4 Ch5 Ch6 Ch7 Ch8\r\n\r\n", false};

// One selection row: the DOP, then the first `places` SVIDs. Built in place and cut at
// the pane's last column, so that a DOP of 1000.0 or more (whose eight-channel row would
// end exactly on the edge with a blank) cannot wrap.
void write_selection_row(Screen& screen, const DopCombination& row, size_t places,
                         bool wide_columns) {
  std::array<char, 96> text{};
  size_t used = 0;
  const auto append = [&](int written) {
    if (written > 0) used = std::min(used + static_cast<size_t>(written), text.size() - 1);
  };
  const double dop = row.xdop * 0.1;
  append(wide_columns ? std::snprintf(text.data(), text.size(), "%4.1f   ", dop)
                      : std::snprintf(text.data(), text.size(), "%4.1f  ", dop));
  for (size_t k = 0; k < places; ++k) {
    char* end = text.data() + used;
    const size_t room = text.size() - used;
    append(wide_columns ? std::snprintf(end, room, "%4d ", row.svids[k])
                        : std::snprintf(end, room, "%3d ", row.svids[k]));
  }
  screen.write(std::string_view(text.data(), std::min(used, kRowWidth)));
  screen.write("\r\n");
}

void draw_selection_view(Screen& screen, const SatelliteSelectionInfo& info, size_t places,
                         const SelectionLayout& layout) {
  screen.write("   SATELLITE SELECTION INFORMATION\r\n\r\n");
  if (const char* name = dop_code_name(info.dop_code)) {
    screen.write(name);
    screen.write(" ");
  }
  screen.write(layout.svid_heading);
  screen.write(layout.channel_heading);
  // Rows without a DOP are left out; all but one of their lines are blanked.
  int zero_rows = 0;
  for (const DopCombination& row : info.combinations) {
    if (row.xdop == 0) {
      ++zero_rows;
      continue;
    }
    write_selection_row(screen, row, places, layout.wide_columns);
  }
  for (int k = 1; k < zero_rows; ++k) screen.write(kBlankRow);
}

void draw_visibility_view(Screen& screen, const SatelliteSelectionInfo& info) {
  screen.printf("Date = %d/%d/%d  ", info.month, info.day, info.year);
  screen.printf("Time = %2d:%02d\r\n", info.hour, info.minutes);
  screen.write("   SATELLITE VISIBILITY INFORMATION\r\n\r\n");
  screen.printf("Number of sats visible: %d\r\n", info.count);
  screen.write("SVID Doppler Elevation Azimuth Health \r\n");
  // The list holds twelve satellites; a larger count never reaches past them.
  const size_t shown = std::min<size_t>(info.count, kVisibleRows);
  for (size_t k = 0; k < shown; ++k) {
    const VisibleSatellite& s = info.satellites[k];
    screen.printf("%3d%9d%8d%8d", s.svid, s.doppler, s.elevation, s.azimuth);
    screen.write(alert_health_text(s.health));
    screen.write("\r\n");
  }
  for (size_t k = shown; k < kVisibleRows; ++k) screen.write(kBlankRow);
}

}  // namespace

void show_alert_planning_page(PageContext& context, int channels) {
  const bool eight = channels == 8;
  Screen& screen = context.screen;
  // This page always starts from a clear pane.
  context.display.right_page = eight ? msg::Fd : msg::Cd;
  draw_region(screen, ScreenRegion::right_pane);
  select_region(screen, ScreenRegion::right_pane);
  screen.hide_cursor();

  const SatelliteSelectionInfo& info = context.model.selection;
  if (context.show_selection_sub_page) {
    if (eight) {
      draw_selection_view(screen, info, 8, kEightChannelLayout);
    } else {
      draw_selection_view(screen, info, 6, context.layout.six_channel_selection);
    }
  } else {
    draw_visibility_view(screen, info);
  }

  screen.gotoxy(8, 18);
  screen.write("* Alert Planning Data *");
  screen.show_cursor();
}

}  // namespace rx
