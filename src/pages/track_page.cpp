#include "pages/track_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "pages/page_frame.h"
#include "platform/text_cell.h"

namespace rx {

namespace {

// The plot takes the pane's 39 drawn columns and its first 15 rows; the newest fix's
// offset and the fix count go on row 16, the scale and the error radii on row 17.
constexpr int kColumns = 39;
constexpr int kPlotRows = 15;
constexpr int kCentreColumn = 20;
constexpr int kCentreRow = 8;
constexpr int kHalfColumns = 19;
constexpr int kHalfRows = 7;
constexpr int kCellAspect = 2;  // a cell is about twice as high as wide
constexpr double kSmallestScale = 0.1;  // metres per column

constexpr uint8_t kFixColour = kYellow;  // the pane's own text colour
constexpr uint8_t kCentreColour = kLightGray;
constexpr uint8_t kNewestColour = kLightCyan;
constexpr uint8_t kReferenceColour = kLightMagenta;

struct PlotText {
  uint8_t ch = ' ';
  uint8_t fg = kFixColour;
};
using Grid = std::array<std::array<PlotText, kColumns>, kPlotRows>;

void put(Grid& grid, const EastNorth& offset, double metres_per_column, uint8_t ch,
         uint8_t fg) {
  const long column = kCentreColumn + std::lround(offset.east / metres_per_column);
  const long row =
      kCentreRow - std::lround(offset.north / (metres_per_column * kCellAspect));
  if (column < 1 || column > kColumns || row < 1 || row > kPlotRows) return;
  grid[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = PlotText{ch, fg};
}

// A length in metres with a decimal while it is short.
int format_metres(char* out, size_t size, double metres, bool sign) {
  const bool short_value = std::fabs(metres) < 1000.0;
  if (sign) return std::snprintf(out, size, short_value ? "%+.1f" : "%+.0f", metres);
  return std::snprintf(out, size, short_value ? "%.1f" : "%.0f", metres);
}

// One text row of the pane: `text` cut at the drawn width and padded with blanks.
void write_row(Screen& screen, int row, const char* text) {
  screen.gotoxy(1, row);
  int k = 0;
  for (; k < kColumns && text[k] != '\0'; ++k) screen.put_char(static_cast<uint8_t>(text[k]));
  for (; k < kColumns; ++k) screen.put_char(' ');
}

}  // namespace

void make_track_view(const FixHistory& fixes, int half_columns, int half_rows, TrackView& view) {
  view.count = std::min<size_t>(fixes.count, FixHistory::kCapacity);
  view.metres_per_column = kSmallestScale;
  view.errors = {};
  view.has_reference = false;
  if (view.count == 0) return;

  // Offsets from the oldest fix first, then from their mean: the tangent plane of a
  // point among the fixes keeps the sums small.
  const Fix& origin = fixes.at(0);
  EastNorth sum;
  for (size_t i = 0; i < view.count; ++i) {
    const Fix& fix = fixes.at(i);
    view.offsets[i] =
        east_north_metres(fix.latitude, fix.longitude, origin.latitude, origin.longitude);
    sum.east += view.offsets[i].east;
    sum.north += view.offsets[i].north;
  }
  const EastNorth mean{sum.east / static_cast<double>(view.count),
                       sum.north / static_cast<double>(view.count)};
  double widest_east = 0.0;
  double widest_north = 0.0;
  std::array<double, FixHistory::kCapacity> distances;
  for (size_t i = 0; i < view.count; ++i) {
    EastNorth& offset = view.offsets[i];
    offset.east -= mean.east;
    offset.north -= mean.north;
    widest_east = std::max(widest_east, std::fabs(offset.east));
    widest_north = std::max(widest_north, std::fabs(offset.north));
    distances[i] = std::hypot(offset.east, offset.north);
  }
  const double needed = std::max(widest_east / half_columns,
                                 widest_north / (static_cast<double>(half_rows) * kCellAspect));
  view.metres_per_column = round_scale(needed, kSmallestScale);
  view.errors = circular_errors(std::span<double>(distances.data(), view.count));

  if (reference_is_set(fixes.reference)) {
    view.has_reference = true;
    const EastNorth r = east_north_metres(fixes.reference.ref_latitude,
                                          fixes.reference.ref_longitude, origin.latitude,
                                          origin.longitude);
    view.reference = {r.east - mean.east, r.north - mean.north};
  }
}

void show_track_page(PageContext& context) {
  begin_right_page(context, kTrackPage);
  Screen& screen = context.screen;
  TrackView view;
  make_track_view(context.model.fixes, kHalfColumns, kHalfRows, view);

  Grid grid{};
  if (view.count > 0) {
    const double scale = view.metres_per_column;
    grid[kCentreRow - 1][kCentreColumn - 1] = PlotText{'+', kCentreColour};
    for (size_t i = 0; i + 1 < view.count; ++i) put(grid, view.offsets[i], scale, '.', kFixColour);
    if (view.has_reference) put(grid, view.reference, scale, 'R', kReferenceColour);
    put(grid, view.offsets[view.count - 1], scale, 'X', kNewestColour);
  }
  for (int row = 1; row <= kPlotRows; ++row) {
    screen.gotoxy(1, row);
    for (const PlotText& cell : grid[row - 1]) {
      screen.text_color(cell.fg);
      screen.put_char(cell.ch);
    }
  }
  select_region(screen, ScreenRegion::right_pane);

  char text[96];
  if (view.count == 0) {
    write_row(screen, kPlotRows + 1, "No fixes yet");
    write_row(screen, kPlotRows + 2, "");
  } else {
    const EastNorth& newest = view.offsets[view.count - 1];
    char east[16], north[16], cep50[16], cep95[16], scale[16];
    format_metres(east, sizeof east, newest.east, true);
    format_metres(north, sizeof north, newest.north, true);
    format_metres(cep50, sizeof cep50, view.errors.cep50, false);
    format_metres(cep95, sizeof cep95, view.errors.cep95, false);
    std::snprintf(scale, sizeof scale, view.metres_per_column >= 1.0 ? "%.0f" : "%.1f",
                  view.metres_per_column);
    std::snprintf(text, sizeof text, "X %s m E  %s m N", east, north);
    char count[16];
    const int count_length = std::snprintf(count, sizeof count, "%zu fixes", view.count);
    const int used = static_cast<int>(std::strlen(text));
    if (used + 1 + count_length <= kColumns) {
      std::snprintf(text + used, sizeof text - static_cast<size_t>(used), "%*s",
                    kColumns - used, count);
    }
    write_row(screen, kPlotRows + 1, text);
    std::snprintf(text, sizeof text, "%s m per column  CEP50 %s  CEP95 %s", scale, cep50, cep95);
    write_row(screen, kPlotRows + 2, text);
  }
  end_right_page(context, kTrackTitle);
}

}  // namespace rx
