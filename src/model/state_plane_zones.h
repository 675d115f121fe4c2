#pragma once
// The state-plane zones of the link unit's coordinate systems: the zone index the unit
// reports, and the zone's name, for the pages and the exports alike.
#include <cstdint>

namespace rx {

inline constexpr uint8_t kStatePlaneNad27 = 4;  // coordinate system SPCS27 (NAD27)
inline constexpr uint8_t kStatePlaneNad83 = 6;  // coordinate system SPCS83 (NAD83)

// The name of zone index `zone` in coordinate system `system` (4 NAD27, 6 NAD83), or
// nullptr for another system, an index beyond the datum's table, or a code without a
// name.
const char* state_plane_zone_name(uint8_t system, uint8_t zone);

}  // namespace rx
