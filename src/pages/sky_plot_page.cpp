#include "pages/sky_plot_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "conversions/plot_geometry.h"
#include "pages/page_frame.h"
#include "platform/text_cell.h"

namespace rx {

namespace {

// The plot in the pane's 39 drawn columns and 17 rows: the horizon 7 rows and 14
// columns from the zenith, the compass letters just outside it, the counts on the
// last row.
constexpr int kColumns = 39;
constexpr int kRows = 17;
constexpr int kCentreColumn = 20;
constexpr int kCentreRow = 9;
constexpr int kRadiusRows = 7;
constexpr int kCellAspect = 2;  // a cell is about twice as high as wide

constexpr uint8_t kRingDot = 250;  // middle dot
constexpr uint8_t kRingColour = kLightGray;
constexpr uint8_t kLabelColour = kYellow;  // the pane's own colours
constexpr uint8_t kPaneBackground = kBlue;

struct PlotCellText {
  uint8_t ch = ' ';
  uint8_t fg = kLabelColour;
  uint8_t bg = kPaneBackground;
  bool satellite = false;
};

using Grid = std::array<std::array<PlotCellText, kColumns>, kRows>;

void put(Grid& grid, int column, int row, uint8_t ch, uint8_t fg) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  grid[row - 1][column - 1] = PlotCellText{ch, fg, kPaneBackground, false};
}

// A ring of elevation `elevation` degrees, traced finely enough that it has no gaps.
void draw_ring(Grid& grid, double elevation) {
  constexpr int kSteps = 240;
  for (int k = 0; k < kSteps; ++k) {
    const double azimuth = 360.0 * k / kSteps;
    const PlotCell cell = sky_plot_cell(azimuth, elevation, kCentreColumn, kCentreRow, kRadiusRows);
    put(grid, static_cast<int>(std::lround(cell.column)), cell.row, kRingDot, kRingColour);
  }
}

// Healthy green, unhealthy on red, removed dim. Without colours the terminal shows
// these as bold, reverse video and dim (underlined where it has no dim), so that each
// state looks different there too and none like the plain rings and labels.
struct HealthLook {
  uint8_t fg;
  uint8_t bg;
};
HealthLook health_look(uint8_t health) {
  if (health == 0) return {kLightGreen, kPaneBackground};
  if (health == 2) return {kWhite, kRed};
  return {kDarkGray, kPaneBackground};  // removed
}

// An entry is drawn when it is a place above the horizon; one below it is counted as
// such; one that is no place in the sky at all (no satellite, an elevation past the
// zenith, an azimuth past a full turn) is left off and counted apart.
enum class Placement { drawn, below_horizon, not_a_place };
Placement placement_of(const VisibleSatellite& s) {
  if (s.svid == 0 || s.elevation > 90 || s.elevation < -90 || s.azimuth > 360) {
    return Placement::not_a_place;
  }
  return s.elevation < 0 ? Placement::below_horizon : Placement::drawn;
}

// A label fits where neither it nor the cell on either side of it holds another
// satellite, so that two SVIDs never run together into one number.
bool label_fits(const Grid& grid, int column, int row, int length) {
  if (row < 1 || row > kRows || column < 1 || column + length - 1 > kColumns) return false;
  for (int c = std::max(1, column - 1); c <= std::min(kColumns, column + length); ++c) {
    if (grid[row - 1][c - 1].satellite) return false;
  }
  return true;
}

// The SVID centred on its point; when another satellite holds those cells, the
// nearest free place beside it (a satellite may end up a cell off rather than hidden).
void draw_satellite(Grid& grid, const VisibleSatellite& s) {
  char text[4];
  const int length = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(s.svid));
  const PlotCell cell =
      sky_plot_cell(s.azimuth, s.elevation, kCentreColumn, kCentreRow, kRadiusRows);
  const int start = static_cast<int>(std::lround(cell.column - (length - 1) / 2.0));
  constexpr int kShifts[][2] = {{0, 0},  {1, 0}, {-1, 0},  {2, 0},  {-2, 0}, {0, -1}, {0, 1},
                                {1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {3, 0},  {-3, 0}};
  int column = start;
  int row = cell.row;
  for (const auto& shift : kShifts) {
    if (label_fits(grid, start + shift[0], cell.row + shift[1], length)) {
      column = start + shift[0];
      row = cell.row + shift[1];
      break;
    }
  }
  const HealthLook look = health_look(s.health);
  for (int k = 0; k < length; ++k) {
    if (column + k < 1 || column + k > kColumns || row < 1 || row > kRows) continue;
    grid[row - 1][column - 1 + k] =
        PlotCellText{static_cast<uint8_t>(text[k]), look.fg, look.bg, true};
  }
}

void put_text(Grid& grid, int column, int row, const char* text) {
  for (int k = 0; text[k] != '\0'; ++k) {
    put(grid, column + k, row, static_cast<uint8_t>(text[k]), kLabelColour);
  }
}

// `text` ending in the last column.
void put_text_right(Grid& grid, int row, const char* text) {
  put_text(grid, kColumns + 1 - static_cast<int>(std::strlen(text)), row, text);
}

// The top row: which list the plot shows, left of the N, and the time it is for,
// right of it. The receiver's own list is that of the moment; an alert planning answer
// is a prediction for the date and time (and place) it was asked for.
void put_list_heading(Grid& grid, const Model& model, SkySource source) {
  char text[32];
  if (source == SkySource::selection) {
    const SatelliteSelectionInfo& s = model.selection;
    put_text(grid, 1, 1, "Prediction");
    // As the alert planning page writes it; a date or time out of its ranges is said to
    // be so rather than run into the N.
    const bool valid = s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31 &&
                       s.year <= 9999 && s.hour < 24 && s.minutes < 60;
    if (valid) {
      std::snprintf(text, sizeof text, "%u/%u/%u %2u:%02u", s.month, s.day, s.year, s.hour,
                    s.minutes);
      put_text_right(grid, 1, text);
    } else {
      put_text_right(grid, 1, "date not valid");
    }
    return;
  }
  const SatelliteVisibility& v = model.visibility;
  if (!v.received) {
    put_text(grid, 1, 1, "No list yet");
    return;
  }
  put_text(grid, 1, 1, "Live list");
  if (v.time.known) {
    std::snprintf(text, sizeof text, "at %02u:%02u:%02u", v.time.hour, v.time.minutes,
                  v.time.seconds);
    put_text_right(grid, 1, text);
  } else {
    put_text_right(grid, 1, "time not known");
  }
}

}  // namespace

PlotCell sky_plot_cell(double azimuth_degrees, double elevation_degrees, int centre_column,
                       int centre_row, int radius_rows) {
  const DiscPoint p = sky_disc_point(azimuth_degrees, elevation_degrees);
  PlotCell cell;
  cell.column = centre_column + p.x * radius_rows * kCellAspect;
  cell.row = centre_row - static_cast<int>(std::lround(p.y * radius_rows));
  return cell;
}

void show_sky_plot_page(PageContext& context, SkySource source) {
  begin_right_page(context, kSkyPlotPage);
  Screen& screen = context.screen;
  const Model& model = context.model;
  const bool selection = source == SkySource::selection;
  const auto& satellites = selection ? model.selection.satellites : model.visibility.satellites;
  const size_t count = std::min<size_t>(selection ? model.selection.count : model.visibility.count,
                                        satellites.size());

  Grid grid{};
  draw_ring(grid, 60.0);
  draw_ring(grid, 30.0);
  draw_ring(grid, 0.0);
  put(grid, kCentreColumn, kCentreRow, '+', kRingColour);
  put(grid, kCentreColumn, kCentreRow - kRadiusRows - 1, 'N', kLabelColour);
  put(grid, kCentreColumn, kCentreRow + kRadiusRows + 1, 'S', kLabelColour);
  put(grid, kCentreColumn + kRadiusRows * kCellAspect + 2, kCentreRow, 'E', kLabelColour);
  put(grid, kCentreColumn - kRadiusRows * kCellAspect - 2, kCentreRow, 'W', kLabelColour);
  put_list_heading(grid, model, source);

  int drawn = 0;
  int below_horizon = 0;
  int not_a_place = 0;
  for (size_t k = 0; k < count; ++k) {
    switch (placement_of(satellites[k])) {
      case Placement::drawn:
        draw_satellite(grid, satellites[k]);
        ++drawn;
        break;
      case Placement::below_horizon:
        ++below_horizon;
        break;
      case Placement::not_a_place:
        ++not_a_place;
        break;
    }
  }
  char text[32];
  if (!selection && !model.visibility.received) {
    put_text(grid, 1, kRows, " Waiting for Bb");
  } else {
    std::snprintf(text, sizeof text, "%2d below horizon", below_horizon);
    put_text(grid, 1, kRows, text);
    std::snprintf(text, sizeof text, "%2d in view", drawn);
    put_text_right(grid, kRows, text);
  }
  if (not_a_place > 0) {
    // Above "in view", clear of the horizon ring's lowest row.
    std::snprintf(text, sizeof text, "%d bad %s", not_a_place,
                  not_a_place == 1 ? "entry" : "entries");
    put_text_right(grid, kRows - 1, text);
  }

  for (int row = 1; row <= kRows; ++row) {
    screen.gotoxy(1, row);
    for (const PlotCellText& cell : grid[row - 1]) {
      screen.text_color(cell.fg);
      screen.text_background(cell.bg);
      screen.put_char(cell.ch);
    }
  }
  // Back to the pane's own colours for the title.
  select_region(screen, ScreenRegion::right_pane);
  end_right_page(context, kSkyPlotTitle);
}

}  // namespace rx
