#pragma once
// The operator's last values of the waypoint, route and navigation commands.
#include <array>
#include <cstdint>

namespace rx {

// The unit of every waypoint and route payload: a number and 12 bytes of name.
struct NameBlock {
  uint16_t number = 0;
  std::array<uint8_t, 12> name{};
};

struct NavigationSettings {
  NameBlock waypoint_block;        // first waypoint of a command
  NameBlock other_waypoint_block;  // leg end point, insertion reference
  NameBlock route_block;
  uint8_t insert_order = 0;          // 0 = before, 1 = after, FF = any other letter
  int32_t waypoint_latitude = 0;     // milliarcseconds
  int32_t waypoint_longitude = 0;    // milliarcseconds
  int32_t waypoint_height = 0;       // 0.01 m
  uint8_t waypoint_height_type = 0;  // 0 = GPS, 1 = MSL, FF = any other letter
  uint8_t waypoint_datum = 0;
  uint32_t waypoint_range = 0;       // 0.01 m
  uint16_t waypoint_bearing = 0;     // 0.01 degree
  uint8_t full_navigation_rate = 0;  // rate byte of Wy
  uint8_t navigation_rate = 0;       // rate byte of Wz
};

}  // namespace rx
