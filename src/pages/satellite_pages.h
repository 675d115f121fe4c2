#pragma once
// The right-pane pages of what the receiver sees: the visible satellites list and the
// DOP table of candidate satellite combinations.
#include "pages/display.h"

namespace rx {

// Draws SatelliteVisibility: the page of Bb in display mode 0 (page identity 37).
void show_visible_satellites_page(PageContext& context);
// Draws DopTable with `satellites_per_combination` SVID places per row: 6 is the page of
// Bc (page identity 38), 8 the page of Ec (62); both in display mode 1.
void show_dop_table_page(PageContext& context, int satellites_per_combination);

}  // namespace rx
