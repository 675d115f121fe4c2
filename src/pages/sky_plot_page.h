#pragma once
// The sky plot: the visible satellites drawn at their azimuth and elevation in a polar
// plot of the right pane, north up and east right, round on a terminal whose cells are
// twice as high as wide.
#include <cstdint>

#include "pages/display.h"

namespace rx {

inline constexpr int16_t kSkyPlotPage = 200;  // right_page of the sky plot: not a message
inline constexpr int kSkyPlotTitle = 15;      // "* Sky Plot"

// The visible list the plot shows: that of Bb, or that of the alert planning answer
// (Cd, Fd).
enum class SkySource { visibility, selection };

// Draws the visible list of `source` as the sky plot (mode::sky_plot).
void show_sky_plot_page(PageContext& context, SkySource source);

// Where a point of the sky lands in the pane: the cell of its azimuth and elevation
// (degrees) in a plot whose horizon ring has `radius_rows` rows from the centre cell
// (`centre_column`, `centre_row`) and twice as many columns. `column` is fractional, so
// that a label of two cells can be centred on it; `row` is the row the point rounds to.
struct PlotCell {
  double column = 0.0;
  int row = 0;
};
PlotCell sky_plot_cell(double azimuth_degrees, double elevation_degrees, int centre_column,
                       int centre_row, int radius_rows);

}  // namespace rx
