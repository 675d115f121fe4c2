#pragma once
// Records of the waypoint, route and navigation messages.
#include <array>
#include <cstdint>

namespace rx {

struct WaypointRecord {
  bool operator==(const WaypointRecord&) const = default;
};
struct RouteRecord {
  bool operator==(const RouteRecord&) const = default;
};
struct LibraryStatus {
  bool operator==(const LibraryStatus&) const = default;
};
struct NavigationData {
  bool operator==(const NavigationData&) const = default;
};

}  // namespace rx
