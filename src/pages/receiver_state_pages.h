#pragma once
// The receiver's own state: the self-test tables in the right pane, the identification
// text in the left pane, and the short announcements in the response line. None of them
// is gated by the display mode.
#include <cstdint>

#include "pages/display.h"

namespace rx {

// LXR6 self-test table of Ca; with `board_section` (the link unit's RA) the KTRB board
// rows follow. Clears the right pane unless it already shows the LXR6 table (49).
void show_self_test_page(PageContext& context, bool board_section);
// LXR8 self-test table of Fa; clears the right pane unless it shows that table (65).
void show_self_test_page_8(PageContext& context);
// The identification text of the stored Cj frame (message `index`), in a freshly
// cleared left pane; sets left_page to the index.
void show_identification_page(PageContext& context, int16_t index);
// Cf: "Receiver Set to Defaults".
void show_defaults_line(PageContext& context);
// Cg: idle or position fix; nothing behind "Response: " for any other mode.
void show_receiver_mode_line(PageContext& context);
// Ch: "Received Almanac Subframe %d Page %d" with the numbers of the latest subframe.
void show_almanac_subframe_line(PageContext& context);
// Ck: a spinner behind "DCR" at the right end of the response area's last row, turned
// one step per call by `dcr_activity_index` (0..3, zero at start).
void show_dcr_activity(PageContext& context, uint8_t& dcr_activity_index);

}  // namespace rx
