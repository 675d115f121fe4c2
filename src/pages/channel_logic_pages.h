#pragma once
// Engineering diagnostics of the tracking loops and the oscillator: the two channel
// control logic pages (right pane, display modes 13 and 14) and the factory test and
// satellite offset answers (response line).
#include "pages/display.h"

namespace rx {

// Tc: the receiver settings, then state, mode, offset and Doppler estimate of channels
// 1 to 6. Clears the right pane unless it already shows this page (109).
void show_cc_logic_page_1(PageContext& context);
// Td: the receiver settings, then the detail of two channels side by side. Clears the
// right pane unless it already shows this page (110).
void show_cc_logic_page_2(PageContext& context);
// The settings block shared by both pages, six lines at the current position; a code
// outside its table leaves its line out.
void show_cc_settings_block(Screen& screen, const ChannelControlLogic& logic);
// Ta: frequency offset, warp word and step size on the three rows of the response area.
void show_factory_test_line(PageContext& context);
// Tb: channel, SVID and offset; only the heading while the answer names no channel.
void show_satellite_offset_line(PageContext& context);

}  // namespace rx
