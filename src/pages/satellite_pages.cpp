#include "pages/satellite_pages.h"

#include <algorithm>
#include <cstddef>

#include "link/message_table.h"
#include "pages/page_frame.h"

namespace rx {

namespace {

constexpr int kVisibleTitle = 0;  // "* Visible Sats Status"
constexpr int kDopTitle = 1;      // "* DOP Table Status"

// Both pages fill the rows their list does not need, so a shorter list overwrites a
// longer one without clearing the pane.
constexpr const char* kBlankRow = "                                       \r\n";  // 39 blanks

const char* health_text(uint8_t health) {
  if (health == 0) return "       OK    \r\n";
  if (health == 2) return "    UNHEALTHY\r\n";
  return "     REMOVED \r\n";
}

void write_visible_row(Screen& screen, const VisibleSatellite& s) {
  screen.printf("%4d", s.svid);
  screen.printf("%9d", s.doppler);
  screen.printf("%6d", s.elevation);
  screen.printf("%7d", s.azimuth);
  screen.write(health_text(s.health));
}

// The selection line: best-of-4 or the N of N-in-view. The number is padded to the
// widest value, so that N = 5 after N = 12 does not leave the 2 standing.
void write_selection_line(Screen& screen, uint8_t selection, bool fixed_counts) {
  const bool best_of_4 = selection == 4;
  if (fixed_counts) {
    // The older program knew only 6-channel receivers and showed fixed counts.
    screen.write(best_of_4 ? "Best-of-4:   4\r\n" : "N-in-View:   6\r\n");
    return;
  }
  screen.printf("%s   %-3d\r\n", best_of_4 ? "Best-of-4:" : "N-in-View:", selection);
}

void write_combination_row(Screen& screen, int number, const DopCombination& combination,
                           size_t places) {
  screen.printf("%3d ", number);
  screen.printf("%7.1f", combination.xdop * 0.1);
  screen.write("   ");
  for (size_t k = 0; k < places; ++k) {
    const uint8_t svid = combination.svids[k];
    if (svid == 0) {
      screen.write("   ");
    } else {
      screen.printf("%2d ", svid);
    }
  }
  screen.write("\r\n");
}

}  // namespace

void show_visible_satellites_page(PageContext& context) {
  begin_right_page(context, msg::Bb);
  Screen& screen = context.screen;
  const SatelliteVisibility& v = context.model.visibility;

  screen.printf(" Num of visible sats %2d\r\n", v.count);
  screen.write("\r\n");
  screen.write(" SVID    DOPL  ELEV  AZIMUTH   STATUS\r\n");
  screen.write("\r\n");
  // The list holds twelve satellites; a larger count never reaches past them.
  const size_t shown = std::min<size_t>(v.count, v.satellites.size());
  for (size_t k = 0; k < shown; ++k) write_visible_row(screen, v.satellites[k]);
  for (size_t k = shown; k < v.satellites.size(); ++k) screen.write(kBlankRow);

  end_right_page(context, kVisibleTitle);
}

void show_dop_table_page(PageContext& context, int satellites_per_combination) {
  const bool eight = satellites_per_combination == 8;
  begin_right_page(context, eight ? msg::Ec : msg::Bc);
  Screen& screen = context.screen;
  const DopTable& t = context.model.dop_table;

  screen.write("\r\n");
  screen.write("DOP type: ");
  if (const char* name = dop_code_name(t.dop_code)) {
    screen.write(name);
    screen.write("\r\n");
  }
  screen.printf("Number of valid combinations:%3d\r\n", t.valid_count);
  write_selection_line(screen, t.selection, context.layout.fixed_selection_counts);
  screen.write("\r\nVALID\r\nCOMB   xDOP   SVID COMBINATIONS\r\n");
  // Nine combination rows at most, whatever the valid count says.
  const size_t places = eight ? 8 : 6;
  const size_t shown = std::min<size_t>(t.valid_count, t.combinations.size());
  for (size_t k = 0; k < shown; ++k) {
    write_combination_row(screen, static_cast<int>(k + 1), t.combinations[k], places);
  }
  for (size_t k = shown; k < t.combinations.size(); ++k) screen.write(kBlankRow);

  end_right_page(context, kDopTitle);
}

}  // namespace rx
