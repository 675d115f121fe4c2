// Waypoint, route, library and navigation answers.
#include "decode/navigation.h"

#include <algorithm>

#include "conversions/byte_reader.h"

namespace rx {

namespace {

// A name block: 2 bytes of number, 12 bytes of name. The name is kept with a NUL
// behind its 12 bytes; bytes that did not arrive are kept as NUL.
void read_name_block(ByteReader& r, uint16_t& number, StoredName& name) {
  // The number is taken before the name because each read moves the shared reader on; a block uses
  // 14 bytes, so consecutive calls walk through consecutive blocks.
  number = r.u16();
  const std::span<const uint8_t> bytes = r.bytes(kNameLength);
  // Clearing comes first because the copy below writes only as many characters as arrived. Without
  // it, a shorter name would keep the tail of the one stored before.
  name.fill('\0');
  std::transform(bytes.begin(), bytes.end(), name.begin(),
                 [](uint8_t b) { return static_cast<char>(b); });
}

}  // namespace

// Replaces the waypoint's own fields in wire order; other_number and other_name keep what a leg or
// insertion answer last put there.
void decode_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint) {
  ByteReader r(payload);
  // The skip keeps the later reads aligned: the waypoint number starts at payload offset 1.
  r.skip(1);  // not interpreted
  read_name_block(r, waypoint.wp_number, waypoint.wp_name);
  waypoint.stamp_month = r.u8();
  waypoint.stamp_day = r.u8();
  waypoint.stamp_year = r.u16();
  waypoint.stamp_hour = r.u8();
  waypoint.stamp_minute = r.u8();
  // One degree is 3,600,000 mas, so 180 degrees is 648,000,000 and fits the signed 32-bit count.
  waypoint.wp_latitude = r.s32();   // mas
  waypoint.wp_longitude = r.s32();  // mas
  waypoint.wp_height = r.s32();     // 0.01 m
  waypoint.wp_height_type = r.u8();
  waypoint.wp_datum = r.u8();
  waypoint.wp_range = r.u32();    // 0.01 m
  waypoint.wp_bearing = r.u16();  // 0.01 degree
  waypoint.wp_status = r.u8();
}

// Both ends share one record, and only numbers and names change: position, time stamp and status
// still belong to an earlier answer.
void decode_leg(std::span<const uint8_t> payload, WaypointRecord& waypoint) {
  ByteReader r(payload);
  read_name_block(r, waypoint.wp_number, waypoint.wp_name);        // start
  read_name_block(r, waypoint.other_number, waypoint.other_name);  // end
}

void decode_deleted_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint) {
  ByteReader r(payload);
  read_name_block(r, waypoint.wp_number, waypoint.wp_name);
}

void decode_route_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint,
                           RouteRecord& route) {
  ByteReader r(payload);
  read_name_block(r, waypoint.wp_number, waypoint.wp_name);
  read_name_block(r, route.route_number, route.route_name);
}

void decode_inserted_waypoint(std::span<const uint8_t> payload, WaypointRecord& waypoint,
                              RouteRecord& route) {
  ByteReader r(payload);
  read_name_block(r, waypoint.wp_number, waypoint.wp_name);
  // Shares its field with the status byte of decode_waypoint, so the meaning depends on which
  // answer was decoded last.
  waypoint.wp_status = r.u8();  // insertion order: non-zero = after
  read_name_block(r, waypoint.other_number, waypoint.other_name);  // reference
  read_name_block(r, route.route_number, route.route_name);
}

void decode_route(std::span<const uint8_t> payload, RouteRecord& route) {
  ByteReader r(payload);
  read_name_block(r, route.route_number, route.route_name);
  route.route_month = r.u8();
  route.route_day = r.u8();
  route.route_year = r.u16();
  route.route_hour = r.u8();
  route.route_minute = r.u8();
  // The array's size, not a count in the payload, sets how many blocks are read. The header takes
  // 14 + 6 = 20 bytes, so the point at index 2 starts at offset 20 + 2 * 14 = 48.
  for (RoutePoint& point : route.route_points) read_name_block(r, point.number, point.name);
}

// The time stamp and route_points are left as they were.
void decode_deleted_route(std::span<const uint8_t> payload, RouteRecord& route) {
  ByteReader r(payload);
  read_name_block(r, route.route_number, route.route_name);
}

void decode_library_status(std::span<const uint8_t> payload, LibraryStatus& library) {
  ByteReader r(payload);
  library.wp_capacity = r.u16();
  library.wp_used = r.u16();
  library.route_capacity = r.u16();
  library.route_used = r.u16();
  library.organization = r.u8();
  library.next_wp = r.u16();
  library.next_route = r.u16();
  library.nvm_state = r.u8();
}

void decode_full_navigation(std::span<const uint8_t> payload, NavigationData& navigation) {
  ByteReader r(payload);
  navigation.full_form = 1;
  // Unsigned, since 359.99 degrees travels as 35999, beyond a signed 16-bit value.
  navigation.cmg = r.u16();    // 0.01 degree
  navigation.dmg = r.s32();    // 0.01 m
  navigation.smg = r.s32();    // 0.01 m/s
  navigation.atd = r.s32();    // 0.01 m
  navigation.xte = r.s32();    // 0.01 m
  navigation.dtk = r.u16();    // 0.01 degree
  navigation.rng = r.u32();    // 0.01 m
  navigation.brg = r.u16();    // 0.01 degree
  navigation.cog = r.u16();    // 0.01 degree
  navigation.sog = r.s32();    // 0.01 m/s
  navigation.steer = r.s16();  // 0.01 degree
  navigation.wcv = r.s32();    // 0.01 m/s
  navigation.pca = r.s32();    // 0.01 m
  // Stored raw, so a reader has to test for -1 before treating it as a duration.
  navigation.ttg = r.s32();    // s; -1 = not available
}

void decode_navigation(std::span<const uint8_t> payload, NavigationData& navigation) {
  ByteReader r(payload);
  // Marks cmg, atd, dtk, wcv, pca and ttg as not part of this answer; they keep the values of the
  // last full form.
  navigation.full_form = 0;
  navigation.dmg = r.s32();    // 0.01 m
  navigation.smg = r.s32();    // 0.01 m/s
  navigation.xte = r.s32();    // 0.01 m
  navigation.rng = r.u32();    // 0.01 m
  navigation.brg = r.u16();    // 0.01 degree
  navigation.cog = r.u16();    // 0.01 degree
  navigation.sog = r.s32();    // 0.01 m/s
  navigation.steer = r.s16();  // 0.01 degree
}

}  // namespace rx
