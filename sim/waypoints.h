#pragma once
// The simulated receiver's waypoint library: named waypoints, routes of waypoints and
// the active leg, kept across a reset to defaults as in non-volatile memory, and the
// navigation data toward the leg's end.
#include <array>
#include <cstdint>
#include <span>

#include "sim/navigation.h"
#include "sim/requests.h"

namespace rx::sim {

inline constexpr int kWaypointCapacity = 100;
inline constexpr int kRouteCapacity = 10;
inline constexpr int kRoutePoints = 25;
inline constexpr int kNameLength = 12;
// The number of "no such entry": an answer that carries it did nothing.
inline constexpr uint16_t kNoEntry = 0xFFFF;

using EntryName = std::array<uint8_t, kNameLength>;

struct Stamp {
  uint8_t month = 0, day = 0, hour = 0, minute = 0;
  uint16_t year = 0;
};

struct Waypoint {
  uint16_t number = 0;  // 1.. ; 0 = a free slot
  EntryName name{};
  int32_t latitude_mas = 0;
  int32_t longitude_mas = 0;
  int32_t height_cm = 0;
  uint8_t height_type = 0;  // 0 GPS, 1 mean sea level
  uint8_t datum = kWgs84DatumNumber;
  Stamp stamp;
};

struct Route {
  uint16_t number = 0;  // 0 = a free slot
  EntryName name{};
  Stamp stamp;
  std::array<uint16_t, kRoutePoints> points{};  // waypoint numbers
  int count = 0;
};

// The active leg runs from a waypoint, or from where the receiver was when the leg was
// set (start kNoEntry), to a waypoint.
struct Leg {
  bool active = false;
  uint16_t start = kNoEntry;
  uint16_t end = kNoEntry;
  Geodetic from;  // where a leg without a start waypoint begins
};

struct WaypointLibrary {
  std::array<Waypoint, kWaypointCapacity> waypoints{};
  std::array<Route, kRouteCapacity> routes{};
  uint16_t next_waypoint = 1;
  uint16_t next_route = 1;
  Leg leg;
  bool stamped = false;  // the entries loaded at the factory have their time stamp
};

// A few waypoints around the track (named in lower case, as the console sends names),
// the route "tour" through them and the leg from "harbour" to "tower".
WaypointLibrary factory_library();
// Gives the factory entries the time at which the receiver first heard the console.
void stamp_library(WaypointLibrary& library, const CivilTime& local);

// Carries out a W-family request of `row` and builds its answer into `out`; returns the
// frame length. The listing requests (Wb, Wj) answer with their identifier alone, after
// the entries that build_waypoint_entry and build_route_entry give.
uint16_t run_library_request(WaypointLibrary& library, int row, std::span<const uint8_t> payload,
                             const Epoch& epoch, std::span<uint8_t> out);
// Wa of the waypoint in a slot, or 0 for a free slot.
uint16_t build_waypoint_entry(const WaypointLibrary& library, int slot, const Epoch& epoch,
                              std::span<uint8_t> out);
// Wi of the route in a slot, or 0 for a free slot.
uint16_t build_route_entry(const WaypointLibrary& library, int slot, std::span<uint8_t> out);

// Navigation values toward the active leg's end (distances in metres, speeds in m/s,
// angles in degrees).
struct NavigationValues {
  double dmg = 0, smg = 0, xte = 0, rng = 0, brg = 0, cog = 0, sog = 0, steer = 0;
  double cmg = 0, atd = 0, dtk = 0, wcv = 0, pca = 0;
  int32_t ttg_s = -1;  // -1: not closing on the waypoint
};
NavigationValues navigation_values(const WaypointLibrary& library, const Epoch& epoch);

// Wy (full) and Wz (short).
uint16_t build_navigation(const WaypointLibrary& library, const Epoch& epoch, bool full,
                          std::span<uint8_t> out);

}  // namespace rx::sim
