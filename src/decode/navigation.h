#pragma once
// Decoders of the waypoint, route and navigation messages. Each takes the payload of a
// valid frame (frame offset 4 up to, not including, the checksum) and overwrites only
// the fields its message carries.
#include <cstdint>
#include <span>

#include "model/navigation_records.h"

namespace rx {

// Wa: a waypoint's full description.
void decode_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint);
// Wc: the leg's start and end waypoints.
void decode_leg(std::span<const uint8_t> payload, WaypointRecord& waypoint);
// Wd: the deleted waypoint.
void decode_deleted_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint);
// Wf (added to a route) and Wh (removed from a route): the waypoint and the route.
void decode_route_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint,
                           RouteRecord& route);
// Wg: the inserted waypoint, the order, the reference waypoint and the route.
void decode_inserted_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint,
                              RouteRecord& route);
// Wi: a route with its time stamp and 25 waypoints.
void decode_route(std::span<const uint8_t> payload, RouteRecord& route);
// Wk: the deleted route.
void decode_deleted_route(std::span<const uint8_t> payload, RouteRecord& route);
// Wx: the library's capacity, use and state.
void decode_library_status(std::span<const uint8_t> payload, LibraryStatus& library);
// Wy: navigation data, long form.
void decode_full_navigation(std::span<const uint8_t> payload, NavigationData& navigation);
// Wz: navigation data, short form; the long form's own fields keep their values.
void decode_navigation(std::span<const uint8_t> payload, NavigationData& navigation);

}  // namespace rx
