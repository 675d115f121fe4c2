#pragma once
// Records of the waypoint, route and navigation messages.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

// Names travel as 12 characters; they are kept with a terminating NUL.
inline constexpr size_t kNameLength = 12;
using StoredName = std::array<char, kNameLength + 1>;

inline constexpr size_t kRoutePoints = 25;

struct WaypointRecord {
  uint16_t wp_number = 0;
  StoredName wp_name{};
  uint8_t stamp_month = 0;
  uint8_t stamp_day = 0;
  uint16_t stamp_year = 0;
  uint8_t stamp_hour = 0;
  uint8_t stamp_minute = 0;
  int32_t wp_latitude = 0;     // milliarcseconds
  int32_t wp_longitude = 0;    // milliarcseconds
  int32_t wp_height = 0;       // 0.01 m
  uint8_t wp_height_type = 0;  // 0 = GPS height, other = MSL
  uint8_t wp_datum = 0;
  uint32_t wp_range = 0;    // 0.01 m
  uint16_t wp_bearing = 0;  // 0.01 degree
  // Status byte of Wa; the insertion order of Wg (non-zero = after, 0 = before).
  uint8_t wp_status = 0;
  // The second waypoint of an operation: a leg's end, an insertion's reference.
  uint16_t other_number = 0;
  StoredName other_name{};
  bool operator==(const WaypointRecord&) const = default;
};

struct RoutePoint {
  uint16_t number = 0;
  StoredName name{};
  bool operator==(const RoutePoint&) const = default;
};

struct RouteRecord {
  uint16_t route_number = 0;
  StoredName route_name{};
  uint8_t route_month = 0;
  uint8_t route_day = 0;
  uint16_t route_year = 0;
  uint8_t route_hour = 0;
  uint8_t route_minute = 0;
  std::array<RoutePoint, kRoutePoints> route_points{};
  bool operator==(const RouteRecord&) const = default;
};

struct LibraryStatus {
  uint16_t wp_capacity = 0;
  uint16_t wp_used = 0;
  uint16_t route_capacity = 0;
  uint16_t route_used = 0;
  uint16_t next_wp = 0;
  uint16_t next_route = 0;
  uint8_t organization = 0;  // 0 = by number, other = by name
  uint8_t nvm_state = 0;     // 0 = normal, other = interrupted
  bool operator==(const LibraryStatus&) const = default;
};

// Distances in 0.01 m, speeds in 0.01 m/s, angles in 0.01 degree.
struct NavigationData {
  uint8_t full_form = 0;  // 1 after Wy, 0 after Wz
  int32_t dmg = 0;        // distance made good
  int32_t smg = 0;        // speed made good
  int32_t xte = 0;        // cross-track error
  uint32_t rng = 0;       // range to the waypoint
  uint16_t brg = 0;       // bearing to the waypoint
  uint16_t cog = 0;       // course over ground
  int32_t sog = 0;        // speed over ground
  int16_t steer = 0;
  // Carried by Wy only.
  uint16_t cmg = 0;  // course made good
  int32_t atd = 0;   // along-track distance
  uint16_t dtk = 0;  // desired track
  int32_t wcv = 0;   // waypoint closure velocity
  int32_t pca = 0;   // point of closest approach
  int32_t ttg = 0;   // time to go, whole seconds; -1 = not available
  bool operator==(const NavigationData&) const = default;
};

}  // namespace rx
