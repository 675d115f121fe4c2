#include "pages/sky_plot_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
constexpr uint8_t kLabelColour = kYellow;  // the pane's own text colour

struct PlotCellText {
  uint8_t ch = ' ';
  uint8_t fg = kLabelColour;
  bool satellite = false;
};

using Grid = std::array<std::array<PlotCellText, kColumns>, kRows>;

void put(Grid& grid, int column, int row, uint8_t ch, uint8_t fg) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  grid[row - 1][column - 1] = PlotCellText{ch, fg, false};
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

uint8_t health_colour(uint8_t health) {
  if (health == 0) return kLightGreen;
  if (health == 2) return kLightRed;
  return kDarkGray;  // removed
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
  const double elevation = std::min<double>(s.elevation, 90.0);
  const PlotCell cell = sky_plot_cell(s.azimuth, elevation, kCentreColumn, kCentreRow, kRadiusRows);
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
  const uint8_t fg = health_colour(s.health);
  for (int k = 0; k < length; ++k) {
    if (column + k < 1 || column + k > kColumns || row < 1 || row > kRows) continue;
    grid[row - 1][column - 1 + k] = PlotCellText{static_cast<uint8_t>(text[k]), fg, true};
  }
}

void put_text(Grid& grid, int column, int row, const char* text) {
  for (int k = 0; text[k] != '\0'; ++k) {
    put(grid, column + k, row, static_cast<uint8_t>(text[k]), kLabelColour);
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

  int below_horizon = 0;
  for (size_t k = 0; k < count; ++k) {
    if (satellites[k].elevation < 0) {
      ++below_horizon;
    } else {
      draw_satellite(grid, satellites[k]);
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%2d below horizon", below_horizon);
  put_text(grid, 1, kRows, text);
  std::snprintf(text, sizeof text, "%2zu in view", count);
  put_text(grid, kColumns - 9, kRows, text);

  for (int row = 1; row <= kRows; ++row) {
    screen.gotoxy(1, row);
    for (const PlotCellText& cell : grid[row - 1]) {
      screen.text_color(cell.fg);
      screen.put_char(cell.ch);
    }
  }
  // Back to the pane's own colours for the title.
  select_region(screen, ScreenRegion::right_pane);
  end_right_page(context, kSkyPlotTitle);
}

}  // namespace rx
