#pragma once
// The link unit's answers on screen: position pages in the left pane, every other
// answer as one text in the response line, and the state-plane zone names.
#include <array>
#include <cstdint>

#include "pages/display.h"

namespace rx {

// A zone name in its 23-character field, blank-filled, with a terminating NUL.
struct ZoneName {
  std::array<char, 24> text{};
  const char* c_str() const { return text.data(); }
};

// The name of state-plane zone index `zone` in coordinate system `system` (4 NAD27,
// 6 NAD83); "UNKNOWN" for another system, an index beyond the datum's table, or a code
// without a name.
ZoneName zone_name(uint8_t system, uint8_t zone);

// The position pages (left pane) and the event line (response line).
void show_unit_position_page(PageContext& context);                    // Rw
void show_short_position_page(PageContext& context, bool request);     // Pa (true), Rx
void show_extended_position_page(PageContext& context, bool request);  // Pb (true), Ry
void show_event_line(PageContext& context);                            // Rn

}  // namespace rx
