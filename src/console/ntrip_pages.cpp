/*
 * Draws one page of the right pane from a list of caster streams and the receiver's position,
 * keeping no state between calls. Each stream takes one row, with its distance worked out from
 * Earth-centred coordinates, and a list too long for the pane ends in a count of the rest.
 */
#include "console/ntrip_pages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "conversions/geodesy.h"
#include "screen/regions.h"

namespace rx {
namespace {

constexpr int kFirstRow = 3;
constexpr int kLastRow = 17;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

}  // namespace

void draw_source_table(const std::vector<NtripSource>& sources, const PositionStatus& position,
                       Screen& screen) {
  draw_region(screen, ScreenRegion::right_pane);
  select_region(screen, ScreenRegion::right_pane);
  screen.hide_cursor();
  screen.gotoxy(1, 1);
  screen.write("MOUNT     FORMAT      LAT     LON    KM");
  // Latitude and longitude both exactly zero count as no position yet; the KM column then keeps
  // its dashes.
  const bool located = position.latitude != 0 || position.longitude != 0;
  const Ecef here = ecef_of(position.latitude, position.longitude, position.height);
  int row = kFirstRow;
  if (sources.empty()) {
    screen.gotoxy(1, row);
    screen.write("No source table from the caster yet");
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    screen.gotoxy(1, row);
    // Rows 3 to 17 hold 15 lines. With 15 sources the last one still gets row 17; with 16, row 17
    // is reached at i = 14 and reads "... and 2 more", counting the source whose place it takes.
    if (row == kLastRow && i + 1 < sources.size()) {
      char more[40];
      std::snprintf(more, sizeof more, "... and %zu more", sources.size() - i);
      screen.write(more);
      break;
    }
    const NtripSource& s = sources[i];
    char text[64];
    char km[16] = "    --";
    if (s.has_position && located) {
      // The station is given the receiver's own height, so a height difference adds nothing. The
      // result is the straight line through the Earth, not the way along its surface.
      const Ecef there = ecef_of(s.latitude_deg * kRadiansPerDegree,
                                 s.longitude_deg * kRadiansPerDegree, position.height);
      const double d = std::sqrt((there.x - here.x) * (there.x - here.x) +
                                 (there.y - here.y) * (there.y - here.y) +
                                 (there.z - here.z) * (there.z - here.z)) /
                       1000.0;
      // The cap keeps the number within its six columns.
      std::snprintf(km, sizeof km, "%6.0f", std::fmin(d, 99999.0));
    }
    if (s.has_position) {
      std::snprintf(text, sizeof text, "%-9.9s %-8.8s %6.2f %7.2f%s", s.mountpoint.c_str(),
                    s.format.c_str(), s.latitude_deg, s.longitude_deg, km);
    } else {
      // The dashes fill the same widths as the two numbers above, so KM stays in line; a full row
      // is 39 characters.
      std::snprintf(text, sizeof text, "%-9.9s %-8.8s     --      --%s", s.mountpoint.c_str(),
                    s.format.c_str(), km);
    }
    screen.write(std::string_view(text).substr(0, 40));
    ++row;
  }
  const std::string_view title = "* NTRIP Source Table *";
  screen.gotoxy(static_cast<int>((40 - title.size()) / 2), 18);
  screen.write(title);
  screen.show_cursor();
}

}  // namespace rx
