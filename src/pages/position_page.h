#pragma once
// The position and channel status page of the left pane, and the start-up banner.
#include "pages/display.h"

namespace rx {

// Draws PositionStatus with `channel_rows` channel rows: 6 is the page of Ba (page
// identity 36), 8 the page of Ea (61).
void show_position_page(PageContext& context, int channel_rows);

}  // namespace rx
