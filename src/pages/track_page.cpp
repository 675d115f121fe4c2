#include "pages/track_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "conversions/geodesy.h"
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
constexpr int kCellAspect = 2;          // a cell is about twice as high as wide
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

void put(Grid& grid, const EastNorth& offset, double metres_per_column, uint8_t ch, uint8_t fg) {
  const long column = kCentreColumn + std::lround(offset.east / metres_per_column);
  const long row = kCentreRow - std::lround(offset.north / (metres_per_column * kCellAspect));
  if (column < 1 || column > kColumns || row < 1 || row > kPlotRows) return;
  grid[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = PlotText{ch, fg};
}

// Kilometres take over from metres for scales from 200 m and offsets from 10 km, so
// that the figures keep to a few digits.
constexpr double kKilometreScale = 200.0;
constexpr double kKilometreOffset = 10000.0;

// A length in the row's unit, with a decimal while it is short. A value that rounds to
// nothing is written as 0, never as "-0.0".
void format_length(char* out, size_t size, double value, bool sign) {
  const bool short_value = std::fabs(value) < 100.0;
  if (std::fabs(value) < (short_value ? 0.05 : 0.5)) value = 0.0;
  if (sign) {
    std::snprintf(out, size, short_value ? "%+.1f" : "%+.0f", value);
  } else {
    std::snprintf(out, size, short_value ? "%.1f" : "%.0f", value);
  }
}

// Joins the parts of a text row with `gap` blanks; `right`, when given, goes to the
// row's right end if it fits.
void compose(char* out, size_t size, const char* const* parts, int count, int gap,
             const char* right) {
  int used = 0;
  out[0] = '\0';
  for (int k = 0; k < count; ++k) {
    used += std::snprintf(out + used, size - static_cast<size_t>(used), "%*s%s", k == 0 ? 0 : gap,
                          "", parts[k]);
    if (used >= static_cast<int>(size)) return;
  }
  if (right != nullptr && used + 1 + static_cast<int>(std::strlen(right)) <= kColumns) {
    std::snprintf(out + used, size - static_cast<size_t>(used), "%*s", kColumns - used, right);
  }
}

// A row's parts with two blanks between them, or one when two do not fit.
void compose_row(char* out, size_t size, const char* const* parts, int count, const char* right) {
  compose(out, size, parts, count, 2, right);
  if (std::strlen(out) > static_cast<size_t>(kColumns)) compose(out, size, parts, count, 1, right);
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

  // East and north in the local frame about the fixes' mean taken in Earth-centred
  // coordinates: round a pole or across the 180-degree meridian the scatter keeps its
  // shape, where a grid of latitude and longitude would tear it apart.
  EcefMean sum;
  for (size_t i = 0; i < view.count; ++i) {
    const Fix& fix = fixes.at(i);
    sum.add(ecef_of(fix.latitude, fix.longitude, fix.height));
  }
  const LocalFrame frame(sum.mean());
  double widest_east = 0.0;
  double widest_north = 0.0;
  std::array<double, FixHistory::kCapacity> distances;
  for (size_t i = 0; i < view.count; ++i) {
    const Fix& fix = fixes.at(i);
    const Enu enu = frame.enu_of(ecef_of(fix.latitude, fix.longitude, fix.height));
    EastNorth& offset = view.offsets[i];
    offset = {enu.east, enu.north};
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
    const Enu r = frame.enu_of(ecef_of(fixes.reference.ref_latitude, fixes.reference.ref_longitude,
                                       fixes.reference.ref_height));
    view.reference = {r.east, r.north};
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

  char text[160];
  if (view.count == 0) {
    write_row(screen, kPlotRows + 1, "No fixes yet");
    write_row(screen, kPlotRows + 2, "");
  } else {
    const EastNorth& newest = view.offsets[view.count - 1];
    const bool offset_km =
        std::max(std::fabs(newest.east), std::fabs(newest.north)) >= kKilometreOffset;
    const double offset_unit = offset_km ? 1000.0 : 1.0;
    const char* offset_name = offset_km ? "km" : "m";
    char east[32], north[32];
    format_length(east, sizeof east, newest.east / offset_unit, true);
    format_length(north, sizeof north, newest.north / offset_unit, true);
    char east_part[48], north_part[48], count[32];
    std::snprintf(east_part, sizeof east_part, "X %s %s E", east, offset_name);
    std::snprintf(north_part, sizeof north_part, "%s %s N", north, offset_name);
    std::snprintf(count, sizeof count, "%zu %s", view.count, view.count == 1 ? "fix" : "fixes");
    const char* offset_parts[] = {east_part, north_part};
    compose_row(text, sizeof text, offset_parts, 2, count);
    write_row(screen, kPlotRows + 1, text);

    const bool scale_km = view.metres_per_column >= kKilometreScale;
    const double scale_unit = scale_km ? 1000.0 : 1.0;
    const char* scale_name = scale_km ? "km" : "m";
    char scale_value[32], cep50_part[48], cep95_part[48], value[32];
    std::snprintf(scale_value, sizeof scale_value, "%g %s", view.metres_per_column / scale_unit,
                  scale_name);
    // On a metre scale the radii are in metres, as the scale says. On a kilometre scale
    // each radius carries its unit: metres while the fixes keep within a kilometre of
    // their mean but a few, kilometres beyond.
    const bool cep_metres = scale_km && view.errors.cep95 < 1000.0;
    const auto cep_text = [&](const char* name, double metres, char* out, size_t size) {
      if (cep_metres && metres >= 10.0) {
        std::snprintf(value, sizeof value, "%.0f", metres);
      } else {
        format_length(value, sizeof value, metres / (cep_metres ? 1.0 : scale_unit), false);
      }
      std::snprintf(out, size, "%s %s%s", name, value,
                    !scale_km ? "" : (cep_metres ? " m" : " km"));
    };
    cep_text("CEP50", view.errors.cep50, cep50_part, sizeof cep50_part);
    cep_text("CEP95", view.errors.cep95, cep95_part, sizeof cep95_part);
    // The scale said in full while the row has room, shorter when the radii are long.
    char scale_part[48];
    for (const char* per : {" per column", "/column", "/col"}) {
      std::snprintf(scale_part, sizeof scale_part, "%s%s", scale_value, per);
      const char* scale_parts[] = {scale_part, cep50_part, cep95_part};
      compose_row(text, sizeof text, scale_parts, 3, nullptr);
      if (std::strlen(text) <= static_cast<size_t>(kColumns)) break;
    }
    write_row(screen, kPlotRows + 2, text);
  }
  end_right_page(context, kTrackTitle);
}

}  // namespace rx
