#pragma once
// The track page: the last fixes of the fix history as a plan view of the right pane,
// north up, east right, centred on their mean, with the scale, the newest fix's offset
// and the circular error radii.
#include <array>
#include <cstdint>

#include "conversions/plot_geometry.h"
#include "model/fix_history.h"
#include "pages/display.h"

namespace rx {

inline constexpr int16_t kTrackPage = 201;  // right_page of the track page: not a message
inline constexpr int kTrackTitle = 16;      // "* Track"

// Draws the fix history (mode::track).
void show_track_page(PageContext& context);
// After a fix: the track page, when it is the page shown.
inline void update_track_page(PageContext& context) {
  if (context.display.display_mode == mode::track) show_track_page(context);
}

// What the page shows of a fix history: every fix as metres east and north of the
// fixes' mean, the scale that fits them into `half_columns` columns and `half_rows`
// rows either side of the centre (a row as high as two columns), and the radii
// holding 50% and 95% of them.
struct TrackView {
  size_t count = 0;
  std::array<EastNorth, FixHistory::kCapacity> offsets{};  // oldest first
  double metres_per_column = 0.0;
  CircularErrors errors;
  bool has_reference = false;
  EastNorth reference;  // the reference point's offset, when set
};
void make_track_view(const FixHistory& fixes, int half_columns, int half_rows, TrackView& view);

}  // namespace rx
